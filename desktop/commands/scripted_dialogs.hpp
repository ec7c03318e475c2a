// A file-dialog facility that answers from a queue instead of asking a person:
// the command-line driver and the tests say beforehand what the next dialog
// returns. A dialog with nothing queued counts as cancelled.
#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "desktop/store/file_dialogs.hpp"

namespace quorvel {

class ScriptedFileDialogs final : public FileDialogs {
 public:
  // The next dialog answers `choice` (nullopt: the user cancels).
  void queue(std::optional<std::filesystem::path> choice) { answers_.push_back(std::move(choice)); }

  DialogChoice open_file(const FileFilter& filter) override {
    record("open", filter.name + " (" + filter.extension + ")");
    return next();
  }
  DialogChoice save_file(const FileFilter& filter, const std::string& default_name,
                         const std::optional<std::filesystem::path>& start_folder) override {
    record("save", filter.name + " (" + filter.extension + ") " + default_name +
                       (start_folder ? " in " + start_folder->string() : ""));
    return next();
  }
  DialogChoice pick_folder() override {
    record("folder", "");
    return next();
  }

  // What each dialog was asked, for tests: "save CSV Tabelle (csv) quorvel-export.csv".
  const std::vector<std::string>& asked() const { return asked_; }

 private:
  void record(const std::string& kind, const std::string& detail) {
    asked_.push_back(detail.empty() ? kind : kind + " " + detail);
  }
  DialogChoice next() {
    if (answers_.empty()) return std::optional<std::filesystem::path>();
    auto choice = std::move(answers_.front());
    answers_.pop_front();
    return choice;
  }

  std::deque<std::optional<std::filesystem::path>> answers_;
  std::vector<std::string> asked_;
};

}  // namespace quorvel
