// Benchmark of the stored-article text: decoding it straight into an Article
// and encoding it again, measured in the same run against two general JSON
// libraries reading the same texts into their own trees (nlohmann's parse and
// dump, simdjson's DOM parse). The texts are a few thousand generated articles
// with German text, escapes and large amounts, as serialize_article writes them.
// Before measuring, every text must decode and encode back to the same bytes;
// otherwise the program exits with 1, so a brief run in the test suite checks
// the bench itself, never its speed.
//
// Measured on the development machine (8 cores shared with other work, load
// 12 to 30, RelWithDebInfo, median of 5 repetitions; 3000 texts, 1.83 MB):
//   DecodeArticle 3.9 ms, EncodeArticle 4.3 ms, OurValueTree 9.8 ms,
//   NlohmannParse 18.4 ms, NlohmannDump 11.9 ms, SimdjsonDomParse 1.2 ms.
//   nlohmann parse / DecodeArticle 4.8 (3.5 to 5.3 between runs under load),
//   simdjson DOM / DecodeArticle 0.31, nlohmann dump / EncodeArticle 2.7.
// Instructions per text under callgrind, which the load does not sway: ours
// 6,350 against nlohmann's 36,200 (5.7 times); before the changes below ours
// took 8,075 (4.5 times) and the wall-clock ratio sat between 3.6 and 4.3.
// Choices made by measurement: the reader finds the end of a plain run in a
// string eight bytes at a time (the byte-by-byte scan was the largest cost);
// stored text no longer leaves that fast path at non-ASCII bytes; integers of
// up to 18/19 digits are summed during the scan instead of by from_chars; the
// member lookup tries the member after the last one found first; members are
// read through a table of per-member readers; the decoded record is read in
// place inside its Result instead of being moved into it. simdjson is given
// texts padded beforehand and one reused parser, its best case.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <simdjson.h>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_value.hpp"
#include "desktop/records/records.hpp"

namespace quorvel::bench {
namespace {

constexpr std::size_t kArticles = 3000;

// ---------------------------------------------------------------- generated articles

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : rng_(seed) {}

  Article article() {
    Article a;
    a.id = uuid();
    ArticleInput& in = a.input;
    in.name = pick(kNouns) + " " + pick(kAdjectives) + (chance(5) ? " \"Vintage\"" : "") + (chance(8) ? " – Größe " + std::to_string(34 + below(16)) : "");
    in.category = pick(kCategories);
    in.platform = pick(kPlatforms);
    in.sourceUrl = chance(2) ? "https://www.example.org/artikel/" + std::to_string(below(10'000'000)) + "?ref=quorvel&größe=m" : "";
    in.sku = chance(3) ? "SKU-" + std::to_string(below(100'000)) : "";
    in.notes = notes();
    in.status = pick(kStatuses);
    in.purchasedAt = chance(4) ? "" : date();
    in.listedAt = chance(3) ? "" : date();
    in.askingPriceCents = amount();
    in.purchasePriceCents = amount();
    in.purchaseShippingCents = static_cast<std::int64_t>(below(1'000));
    in.preparationCents = static_cast<std::int64_t>(below(5'000));
    in.packagingCents = static_cast<std::int64_t>(below(300));
    in.otherCostsCents = chance(20) ? -static_cast<std::int64_t>(below(1'000'000)) : amount();
    a.createdAt = timestamp();
    a.updatedAt = chance(2) ? a.createdAt : timestamp();
    a.example = chance(10);
    return a;
  }

 private:
  static inline const std::vector<std::string> kNouns = {
      "Wollmantel", "Lederjacke", "Kinderwagen", "Kaffeemühle", "Schallplatte", "Porzellanvase", "Strickpullover",
      "Wanderschuhe", "Küchenwaage", "Bücherregal", "Fahrradhelm", "Spieluhr", "Jugendstil-Lampe", "Bügeleisen"};
  static inline const std::vector<std::string> kAdjectives = {
      "marineblau", "gebraucht, sehr gut", "wie neu", "mit Gebrauchsspuren", "ungeöffnet", "handgefertigt",
      "aus Omas Nachlass", "größenverstellbar", "für Bastler", "original verpackt"};
  static inline const std::vector<std::string> kCategories = {"Kleidung", "Möbel", "Elektronik", "Bücher",
                                                             "Spielzeug", "Küche & Haushalt", "", "Sammlerstücke"};
  static inline const std::vector<std::string> kPlatforms = {"Vinted", "eBay Kleinanzeigen", "eBay", "Etsy", "",
                                                            "Flohmarkt", "Momox"};
  static inline const std::vector<std::string> kStatuses = {"Entwurf",   "Eingekauft", "In Vorbereitung", "Online",
                                                           "Reserviert", "Verkauft",   "Versendet",       "Abgeschlossen",
                                                           "Retoure",    "Archiviert"};
  static inline const std::vector<std::string> kNoteLines = {
      "Kleiner Fleck am Ärmel, kaum sichtbar.",
      "Versand nur versichert – Käufer zahlt Porto.",
      "Preis verhandelbar: ab 20 € möglich → nachfragen",
      "Maße: 45×30 cm\tGewicht: 1,2 kg",
      "Pfad C:\\Lager\\Regal 3\\Kiste \"B\"",
      "Zustand laut Verkäuferin „neuwertig“",
      "Steuer-Nr. fehlt\x1f (Kopie aus altem Export)",
      "Straße, Größe, Übergröße, Öko – alles geprüft.",
      "",
  };

  std::uint64_t below(std::uint64_t n) { return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(rng_); }
  bool chance(std::uint64_t one_in) { return below(one_in) == 0; }
  const std::string& pick(const std::vector<std::string>& from) { return from[below(from.size())]; }

  std::string uuid() {
    static constexpr char hex[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 32; ++i) {
      if (i == 8 || i == 12 || i == 16 || i == 20) s.push_back('-');
      s.push_back(hex[below(16)]);
    }
    return s;
  }

  std::string date() {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", 2020 + static_cast<int>(below(7)), 1 + static_cast<int>(below(12)),
                  1 + static_cast<int>(below(28)));
    return buf;
  }

  std::string timestamp() {
    char buf[96];
    static constexpr const char* fractions[] = {"", ".250", ".123456", ".123456789"};
    std::snprintf(buf, sizeof buf, "%sT%02d:%02d:%02d%s+00:00", date().c_str(), static_cast<int>(below(24)),
                  static_cast<int>(below(60)), static_cast<int>(below(60)), fractions[below(4)]);
    return buf;
  }

  // Mostly everyday prices, some at the store's ceiling and a few at the edge
  // of the integer range, which the decoder takes as they are.
  std::int64_t amount() {
    switch (below(10)) {
      case 0: return 100'000'000'000;
      case 1: return 9'223'372'036'854'775'807 - static_cast<std::int64_t>(below(1000));
      default: return static_cast<std::int64_t>(below(500'000));
    }
  }

  std::string notes() {
    std::string s;
    std::uint64_t lines = below(5);
    for (std::uint64_t i = 0; i < lines; ++i) {
      if (i) s += '\n';
      s += pick(kNoteLines);
    }
    return s;
  }

  std::mt19937_64 rng_;
};

struct Corpus {
  std::vector<Article> articles;
  std::vector<std::string> texts;
  std::vector<simdjson::padded_string> padded;
  std::vector<nlohmann::json> trees;
  std::size_t bytes = 0;
};

const Corpus& corpus() {
  static const Corpus c = [] {
    Corpus c;
    Generator gen(20260102);
    for (std::size_t i = 0; i < kArticles; ++i) {
      c.articles.push_back(gen.article());
      c.texts.push_back(serialize_article(c.articles.back()));
      c.padded.emplace_back(c.texts.back());
      c.trees.push_back(nlohmann::json::parse(c.texts.back()));
      c.bytes += c.texts.back().size();
    }
    return c;
  }();
  return c;
}

// Every text decodes and encodes back to the same bytes; returns the number of
// texts that do not.
std::size_t round_trip_faults() {
  std::size_t faults = 0;
  for (const std::string& text : corpus().texts) {
    auto back = parse_article_json(text);
    if (!back.ok()) {
      std::fprintf(stderr, "not read back: %s\n  %s\n", back.error().c_str(), text.c_str());
      ++faults;
    } else if (serialize_article(*back) != text) {
      std::fprintf(stderr, "written differently: %s\n", text.c_str());
      ++faults;
    }
  }
  return faults;
}

void count(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * corpus().texts.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus().bytes));
}

// ---------------------------------------------------------------- benchmarks

void DecodeArticle(benchmark::State& state) {
  const Corpus& c = corpus();
  for (auto _ : state) {
    for (const std::string& text : c.texts) {
      auto a = parse_article_json(text);
      if (!a.ok()) state.SkipWithError(a.error().c_str());
      benchmark::DoNotOptimize(a);
    }
  }
  count(state);
}

void EncodeArticle(benchmark::State& state) {
  const Corpus& c = corpus();
  for (auto _ : state) {
    for (const Article& a : c.articles) {
      std::string text = serialize_article(a);
      benchmark::DoNotOptimize(text);
    }
  }
  count(state);
}

// Our own generic tree (the command arguments' reader), for comparison with
// the libraries' trees on equal terms.
void OurValueTree(benchmark::State& state) {
  const Corpus& c = corpus();
  for (auto _ : state) {
    for (const std::string& text : c.texts) {
      auto v = json::parse_value(text, json::Source::StoredText);
      benchmark::DoNotOptimize(v);
    }
  }
  count(state);
}

void NlohmannParse(benchmark::State& state) {
  const Corpus& c = corpus();
  for (auto _ : state) {
    for (const std::string& text : c.texts) {
      nlohmann::json tree = nlohmann::json::parse(text);
      benchmark::DoNotOptimize(tree);
    }
  }
  count(state);
}

void NlohmannDump(benchmark::State& state) {
  const Corpus& c = corpus();
  for (auto _ : state) {
    for (const nlohmann::json& tree : c.trees) {
      std::string text = tree.dump();
      benchmark::DoNotOptimize(text);
    }
  }
  count(state);
}

// simdjson at its best: one parser reused, the texts padded beforehand.
void SimdjsonDomParse(benchmark::State& state) {
  const Corpus& c = corpus();
  simdjson::dom::parser parser;
  for (auto _ : state) {
    for (const simdjson::padded_string& text : c.padded) {
      simdjson::dom::element doc;
      if (parser.parse(text).get(doc) != simdjson::SUCCESS) state.SkipWithError("simdjson refused a text");
      benchmark::DoNotOptimize(doc);
    }
  }
  count(state);
}

BENCHMARK(DecodeArticle);
BENCHMARK(EncodeArticle);
BENCHMARK(OurValueTree);
BENCHMARK(NlohmannParse);
BENCHMARK(NlohmannDump);
BENCHMARK(SimdjsonDomParse);

// ---------------------------------------------------------------- ratio table

// Prints as usual and keeps the CPU time per run of each benchmark; with
// --benchmark_repetitions the ratios use the median of the repetitions.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  CollectingReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string& name = run.run_name.function_name;
      if (run.run_type == Run::RT_Iteration) cpu_[name].push_back(run.GetAdjustedCPUTime());
      else if (run.aggregate_name == "median") cpu_[name] = {run.GetAdjustedCPUTime()};
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void print_ratios() const {
    std::printf("\n%-40s %8s\n", "CPU time ratio (theirs / ours)", "times");
    row("nlohmann parse / DecodeArticle", "NlohmannParse", "DecodeArticle");
    row("simdjson DOM parse / DecodeArticle", "SimdjsonDomParse", "DecodeArticle");
    row("nlohmann parse / OurValueTree", "NlohmannParse", "OurValueTree");
    row("nlohmann dump / EncodeArticle", "NlohmannDump", "EncodeArticle");
  }

 private:
  double median(const std::string& name) const {
    auto it = cpu_.find(name);
    if (it == cpu_.end()) return 0;
    std::vector<double> times = it->second;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
  }

  void row(const char* label, const std::string& theirs, const std::string& ours) const {
    double t = median(theirs), o = median(ours);
    if (t > 0 && o > 0) std::printf("%-40s %8.2f\n", label, t / o);
  }

  std::map<std::string, std::vector<double>> cpu_;
};

}  // namespace
}  // namespace quorvel::bench

int main(int argc, char** argv) {
  using namespace quorvel::bench;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::printf("%zu article texts, %zu bytes\n", corpus().texts.size(), corpus().bytes);
  if (std::size_t faults = round_trip_faults()) {
    std::fprintf(stderr, "%zu texts do not round-trip\n", faults);
    return 1;
  }
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios();
  benchmark::Shutdown();
  return 0;
}
