// The cases of the peer suite of JSON parsing tests, read from the shared
// vectors folder: name ("y_...", "n_...", "i_...") and raw bytes, in name order.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quorvel::testing {

struct SuiteCase {
  std::string name;
  std::string bytes;
};

inline std::vector<SuiteCase> load_json_suite(const std::filesystem::path& dir) {
  std::vector<SuiteCase> cases;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    cases.push_back({entry.path().filename().string(),
                     std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
  }
  std::sort(cases.begin(), cases.end(), [](const SuiteCase& a, const SuiteCase& b) { return a.name < b.name; });
  return cases;
}

}  // namespace quorvel::testing
