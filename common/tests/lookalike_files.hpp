// Test support for the sweeps of stale temporary files: entries that a sweep
// must leave alone, planted beside the temporary files it is to remove.
// Header-only, for the tests of both programs.
#pragma once

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/ids.hpp"

namespace quorvel::testing {

using PlantedEntries = std::vector<std::pair<std::filesystem::path, std::filesystem::file_type>>;

// Plants into `folder` what a sweep of temporary files named
// "<prefix><identifier>.tmp" must not remove: files whose names are much like
// such a name but are not one (an upper-case or version-1 identifier, another
// ending), a file of each of `other_names`, and a link to `elsewhere`, a folder
// and a fifo under names of exactly that form. Answers each entry with its
// type, to be compared after the sweep.
inline PlantedEntries plant_lookalikes(const std::filesystem::path& folder, const std::string& prefix,
                                       const std::vector<std::string>& other_names,
                                       const std::filesystem::path& elsewhere) {
  namespace fs = std::filesystem;
  const std::string id = new_id();
  std::string upper = id;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string version_one = id;
  version_one[14] = '1';
  std::vector<std::string> files = {prefix + upper + ".tmp", prefix + version_one + ".tmp",
                                    prefix + id + ".tmp.alt", prefix + id + ".TMP"};
  files.insert(files.end(), other_names.begin(), other_names.end());

  PlantedEntries planted;
  auto note = [&](const fs::path& p) { planted.emplace_back(p, fs::symlink_status(p).type()); };
  for (const std::string& name : files) {
    std::ofstream(folder / name) << "fremd";
    note(folder / name);
  }
  const fs::path link = folder / (prefix + new_id() + ".tmp");
  fs::create_symlink(elsewhere, link);
  note(link);
  const fs::path dir = folder / (prefix + new_id() + ".tmp");
  fs::create_directory(dir);
  note(dir);
  const fs::path fifo = folder / (prefix + new_id() + ".tmp");
  if (::mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
  note(fifo);
  return planted;
}

}  // namespace quorvel::testing
