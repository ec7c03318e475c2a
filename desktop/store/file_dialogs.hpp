// The native file-dialog facility as the store's commands see it: open one
// file, save a file, pick a folder. Cancelling is a normal outcome (nullopt);
// a failure of the facility itself is its message text. The shell supplies the
// GTK implementation; tests and the command-line driver supply scripted ones.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/result.hpp"

namespace quorvel {

struct FileFilter {
  std::string name;       // e.g. "Quorvel Backup"
  std::string extension;  // without the dot, e.g. "json"
};

using DialogChoice = Result<std::optional<std::filesystem::path>>;

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // One existing file, offering the filter.
  virtual DialogChoice open_file(const FileFilter& filter) = 0;
  // A target file, offering the filter and the default name, starting in
  // `start_folder` when one is given.
  virtual DialogChoice save_file(const FileFilter& filter, const std::string& default_name,
                                 const std::optional<std::filesystem::path>& start_folder) = 0;
  virtual DialogChoice pick_folder() = 0;
};

}  // namespace quorvel
