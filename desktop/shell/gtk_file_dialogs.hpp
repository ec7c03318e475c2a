// The file-dialog facility with GTK's native file chooser (the desktop
// portal's dialog where one runs). Each dialog is modal to the main window and
// runs a nested main loop on the main thread; the command channel holds back
// other calls until the command that opened it has answered.
#pragma once

#include <gtk/gtk.h>

#include "desktop/store/file_dialogs.hpp"

namespace quorvel::shell {

class GtkFileDialogs : public FileDialogs {
 public:
  void set_parent(GtkWindow* parent) { parent_ = parent; }

  DialogChoice open_file(const FileFilter& filter) override;
  DialogChoice save_file(const FileFilter& filter, const std::string& default_name,
                         const std::optional<std::filesystem::path>& start_folder) override;
  DialogChoice pick_folder() override;

 private:
  GtkWindow* parent_ = nullptr;
};

}  // namespace quorvel::shell
