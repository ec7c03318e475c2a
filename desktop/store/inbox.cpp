#include "desktop/store/inbox.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include "desktop/store/articles.hpp"

namespace quorvel {
namespace fs = std::filesystem;

namespace {

Result<fs::path> inbox_dir() {
  QV_TRY(fs::path data, data_dir());
  fs::path inbox = data / kInboxFolderName;
  std::error_code ec;
  fs::create_directories(inbox, ec);
  if (ec) return fail(ec.message());
  return inbox;
}

// The extension is what follows the name's last dot; a name whose only dot is
// its first character has none.
bool has_json_extension(const std::string& name) {
  auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  return name.compare(dot + 1, std::string::npos, "json") == 0;
}

// The whole file, or nothing when it cannot be read (a folder, no access).
// Plain stdio: iostreams throw on a folder, which must only skip the entry.
std::optional<std::string> read_whole(const fs::path& file) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"), std::fclose);
  if (!in) return std::nullopt;
  std::string bytes;
  char buf[8192];
  std::size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, in.get())) > 0) bytes.append(buf, got);
  if (std::ferror(in.get())) return std::nullopt;
  return bytes;
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool hyphenated(std::string_view s) {
  if (s.size() != 36) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen_place ? s[i] != '-' : !is_hex(s[i])) return false;
  }
  return true;
}

ArticleInput article_input_of(const Draft& d) {
  ArticleInput in;
  in.name = d.title;
  in.platform = d.platform;
  in.sourceUrl = d.link;
  in.notes = d.note;
  in.status = "Im Bestand";
  in.askingPriceCents = d.priceCents;
  return in;
}

}  // namespace

Result<std::vector<ListedDraft>> list_draft_files() {
  QV_TRY(fs::path inbox, inbox_dir());
  std::error_code ec;
  fs::directory_iterator it(inbox, ec);
  if (ec) return fail(ec.message());
  std::vector<ListedDraft> out;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return fail(ec.message());
    const fs::path& file = it->path();
    if (!has_json_extension(file.filename().string())) continue;
    auto bytes = read_whole(file);
    if (!bytes) continue;
    auto draft = parse_draft(*bytes);
    if (!draft.ok()) continue;
    out.push_back(ListedDraft{std::move(draft).value(), file});
  }
  if (ec) return fail(ec.message());
  std::stable_sort(out.begin(), out.end(), [](const ListedDraft& a, const ListedDraft& b) {
    return a.draft.receivedAt > b.draft.receivedAt;
  });
  return out;
}

Result<std::vector<Draft>> list_drafts() {
  QV_TRY(auto listed, list_draft_files());
  std::vector<Draft> out;
  out.reserve(listed.size());
  for (auto& l : listed) out.push_back(std::move(l.draft));
  return out;
}

bool reads_as_uuid(std::string_view id) {
  if (id.size() == 32) return std::all_of(id.begin(), id.end(), is_hex);
  if (id.size() == 38 && id.front() == '{' && id.back() == '}') return hyphenated(id.substr(1, 36));
  if (id.size() == 45 && id.substr(0, 9) == "urn:uuid:") return hyphenated(id.substr(9));
  return hyphenated(id);
}

Status discard_draft(std::string_view id) {
  if (!reads_as_uuid(id)) return fail(kInvalidDraftIdText);
  QV_TRY(fs::path data, data_dir());
  fs::path file = data / kInboxFolderName / (std::string(id) + ".json");
  // unlink, not fs::remove: only a file is a draft, and an empty folder of
  // that name must be refused with the system's text rather than deleted.
  if (::unlink(file.c_str()) != 0) return fail(std::generic_category().message(errno));
  return {};
}

Result<Article> save_draft(AppState& state, std::string_view id) {
  QV_TRY(auto listed, list_draft_files());
  auto found = std::find_if(listed.begin(), listed.end(), [&](const ListedDraft& l) { return l.draft.id == id; });
  if (found == listed.end()) return fail(kDraftNotFoundText);
  Article article;
  {
    QV_TRY(DbGuard db, lock_db(state));
    // Checked before anything is stored: a draft that could never be deleted
    // afterwards would otherwise turn every retry into one more article.
    if (!reads_as_uuid(id)) return fail(kInvalidDraftIdText);
    QV_TRY(Article stored, insert_article_atomically(*db, article_input_of(found->draft), false));
    article = std::move(stored);
  }
  // The file the draft was listed from, whatever its name: deleting by id
  // would miss a draft whose file is named otherwise.
  std::error_code ec;
  if (!fs::remove(found->file, ec)) {
    if (!ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
    return fail(ec.message());
  }
  return article;
}

}  // namespace quorvel
