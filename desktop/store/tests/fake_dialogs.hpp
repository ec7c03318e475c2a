// A file-dialog facility for the store's tests: each dialog answers the next
// scripted outcome (a path, a cancellation or a failure of the facility) and
// records what it was asked. An unscripted dialog counts as cancelled.
#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "desktop/store/file_dialogs.hpp"

namespace quorvel::testing {

class FakeDialogs final : public FileDialogs {
 public:
  struct Asked {
    std::string dialog;  // "open", "save" or "folder"
    FileFilter filter;
    std::string default_name;
    std::optional<std::filesystem::path> start_folder;
  };

  FakeDialogs& choose(std::filesystem::path path) { return script(std::optional<std::filesystem::path>(path)); }
  FakeDialogs& cancel() { return script(std::optional<std::filesystem::path>()); }
  FakeDialogs& fail_with(std::string text) { return script(fail(std::move(text))); }

  DialogChoice open_file(const FileFilter& filter) override {
    asked.push_back({"open", filter, "", std::nullopt});
    return next();
  }
  DialogChoice save_file(const FileFilter& filter, const std::string& default_name,
                         const std::optional<std::filesystem::path>& start_folder) override {
    asked.push_back({"save", filter, default_name, start_folder});
    return next();
  }
  DialogChoice pick_folder() override {
    asked.push_back({"folder", {}, "", std::nullopt});
    return next();
  }

  std::vector<Asked> asked;

 private:
  FakeDialogs& script(DialogChoice outcome) {
    outcomes_.push_back(std::move(outcome));
    return *this;
  }
  DialogChoice next() {
    if (outcomes_.empty()) return std::optional<std::filesystem::path>();
    DialogChoice outcome = std::move(outcomes_.front());
    outcomes_.pop_front();
    return outcome;
  }

  std::deque<DialogChoice> outcomes_;
};

}  // namespace quorvel::testing
