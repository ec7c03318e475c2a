// The reader against a widely used peer suite of JSON parsing cases, each read
// as a whole text from file bytes. The file name says what must happen: "y_"
// cases are read, "n_" cases are refused with one of the reader's fault texts
// and its position, and "i_" cases may go either way but must end in an answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "common/json_value.hpp"

namespace quorvel::json {
namespace {

namespace fs = std::filesystem;

struct SuiteCase {
  std::string name;
  std::string bytes;
};

std::vector<SuiteCase> load_suite(const fs::path& dir) {
  std::vector<SuiteCase> cases;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    cases.push_back({entry.path().filename().string(),
                     std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
  }
  std::sort(cases.begin(), cases.end(), [](const SuiteCase& a, const SuiteCase& b) { return a.name < b.name; });
  return cases;
}

TEST(JsonTestSuite, ReadsEveryAcceptedCaseAndRefusesEveryRejectedOneWithAPosition) {
  const fs::path dir = QUORVEL_JSON_TEST_SUITE_DIR;
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no test suite at " << dir;
  const std::vector<SuiteCase> cases = load_suite(dir);
  ASSERT_FALSE(cases.empty()) << "no cases in " << dir;

  const std::regex positioned(".+ at line [1-9][0-9]* column [0-9]+");
  for (const SuiteCase& c : cases) {
    Result<Value> v = parse_value(c.bytes, Source::FileBytes);
    if (c.name.starts_with("y_")) {
      EXPECT_TRUE(v.ok()) << c.name << " was refused: " << v.error();
    } else if (c.name.starts_with("n_")) {
      if (v.ok()) ADD_FAILURE() << c.name << " was accepted";
      else EXPECT_TRUE(std::regex_match(v.error(), positioned)) << c.name << " fault without position: " << v.error();
    }
    // "i_" cases: coming back with an answer at all is what is asked.
  }
}

}  // namespace
}  // namespace quorvel::json
