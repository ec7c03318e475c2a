// The peer suite of JSON parsing cases read the way the program meets foreign
// JSON: each case is the value of a member that the backup file's record passes
// over, at the start of an otherwise valid backup file. "y_" cases must leave
// the backup readable, "n_" cases must reject it with one of the reader's fault
// texts and its position, "i_" cases may go either way but must end in an answer.
#include <gtest/gtest.h>

#include "common/tests/json_test_suite_cases.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "desktop/records/records.hpp"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

using testing::SuiteCase;

std::string backup_around(const std::string& value) {
  return R"({"x":)" + value +
         R"(,"formatVersion":2,"exportedAt":"","articles":[],"sales":[],"history":[],)"
         R"("settings":{"onboarded":false,"usageType":"","platforms":[],"dashboardModules":[],)"
         R"("backupFolder":"","lastUpdateCheck":""}})";
}

TEST(JsonTestSuiteInABackup, PassesOverEveryAcceptedCaseAndRejectsTheFileForEveryRejectedOne) {
  const fs::path dir = QUORVEL_JSON_TEST_SUITE_DIR;
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no test suite at " << dir;
  const std::vector<SuiteCase> cases = testing::load_json_suite(dir);
  ASSERT_FALSE(cases.empty()) << "no cases in " << dir;

  const std::regex positioned(".+ at line [1-9][0-9]* column [0-9]+");
  for (const SuiteCase& c : cases) {
    Result<Snapshot> snap = parse_snapshot(backup_around(c.bytes));
    if (c.name.starts_with("y_")) {
      if (!snap.ok()) ADD_FAILURE() << c.name << " was refused: " << snap.error();
      else EXPECT_EQ(snap->formatVersion, 2u) << c.name << " hid the members after it";
    } else if (c.name.starts_with("n_")) {
      if (snap.ok()) ADD_FAILURE() << c.name << " was accepted";
      else EXPECT_TRUE(std::regex_match(snap.error(), positioned)) << c.name << " fault without position: " << snap.error();
    }
    // "i_" cases: coming back with an answer at all is what is asked.
  }
}

}  // namespace
}  // namespace quorvel
