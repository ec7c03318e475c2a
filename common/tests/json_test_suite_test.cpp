// The reader against a widely used peer suite of JSON parsing cases, each read
// as a whole text from file bytes. The file name says what must happen: "y_"
// cases are read, "n_" cases are refused with one of the reader's fault texts
// and its position, and "i_" cases may go either way but must end in an answer.
#include <gtest/gtest.h>

#include "common/tests/json_test_suite_cases.hpp"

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

using testing::SuiteCase;

TEST(JsonTestSuite, ReadsEveryAcceptedCaseAndRefusesEveryRejectedOneWithAPosition) {
  const fs::path dir = QUORVEL_JSON_TEST_SUITE_DIR;
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no test suite at " << dir;
  const std::vector<SuiteCase> cases = testing::load_json_suite(dir);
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
