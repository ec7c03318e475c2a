// GtkFileChooserNative behind the FileDialogs interface.
#include "desktop/shell/gtk_file_dialogs.hpp"

#include <cctype>

#include "desktop/shell/gobject_ptr.hpp"

namespace quorvel::shell {
namespace {

// Adds one filter whose single pattern matches the extension in any letter case; the filter is
// named by `filter.name` in the chooser.
void add_filter(GtkFileChooser* chooser, const FileFilter& filter) {
  GtkFileFilter* f = gtk_file_filter_new();
  gtk_file_filter_set_name(f, filter.name.c_str());
  // Native choosers match patterns case-sensitively; accept "BACKUP.JSON" too.
  std::string pattern = "*.";
  // Each letter becomes a bracket class of its lower and upper form, so the extension "json" gives
  // "*.[jJ][sS][oO][nN]"; other characters such as digits are copied unchanged.
  for (char c : filter.extension) {
    if (std::isalpha(static_cast<unsigned char>(c))) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      pattern += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  gtk_file_filter_add_pattern(f, pattern.c_str());
  gtk_file_chooser_add_filter(chooser, f);  // the chooser takes the floating reference
}

DialogChoice run_chooser(GtkFileChooserNative* native) {
  // Takes over the reference from gtk_file_chooser_native_new, so the dialog is released on every
  // return path below.
  GObjectPtr<GtkFileChooserNative> owned(native);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  gint response = gtk_native_dialog_run(GTK_NATIVE_DIALOG(native));
  // Cancel or close is an empty choice, not a failure, so the caller can tell "nothing chosen"
  // from an error.
  if (response != GTK_RESPONSE_ACCEPT) return std::optional<std::filesystem::path>();
  char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(native));
  // A choice with no local path, such as a remote location, is reported as a failure rather than
  // an empty choice.
  if (name == nullptr) return fail("Die gewählte Datei liegt nicht im lokalen Dateisystem.");
  std::filesystem::path chosen(name);
  // The string from gtk_file_chooser_get_filename is newly allocated; it is freed once copied into
  // the path.
  g_free(name);
  return std::optional<std::filesystem::path>(std::move(chosen));
}

}  // namespace

DialogChoice GtkFileDialogs::open_file(const FileFilter& filter) {
  GtkFileChooserNative* native =
      gtk_file_chooser_native_new("Datei öffnen", parent_, GTK_FILE_CHOOSER_ACTION_OPEN, "Öffnen", "Abbrechen");
  add_filter(GTK_FILE_CHOOSER(native), filter);
  return run_chooser(native);
}

DialogChoice GtkFileDialogs::save_file(const FileFilter& filter, const std::string& default_name,
                                       const std::optional<std::filesystem::path>& start_folder) {
  GtkFileChooserNative* native =
      gtk_file_chooser_native_new("Datei speichern", parent_, GTK_FILE_CHOOSER_ACTION_SAVE, "Speichern", "Abbrechen");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  add_filter(chooser, filter);
  // The chooser asks before replacing an existing file, so the command gets a path the user agreed
  // to overwrite.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  // Without a start folder the chooser keeps its own default folder.
  if (start_folder) gtk_file_chooser_set_current_folder(chooser, start_folder->c_str());
  gtk_file_chooser_set_current_name(chooser, default_name.c_str());
  return run_chooser(native);
}

// No filter is added: a folder choice has no file extension to match.
DialogChoice GtkFileDialogs::pick_folder() {
  GtkFileChooserNative* native = gtk_file_chooser_native_new("Ordner wählen", parent_,
                                                             GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "Wählen", "Abbrechen");
  return run_chooser(native);
}

}  // namespace quorvel::shell
