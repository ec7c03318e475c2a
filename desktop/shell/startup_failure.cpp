// Reporting a failed start on standard error and, where possible, in a dialog.
#include "desktop/shell/startup_failure.hpp"

#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>

#include "desktop/shell/app_config.hpp"

namespace quorvel::shell {

void stop_program(const std::string& message, bool show_dialog) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  if (show_dialog) {
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE,
                                               "%s konnte nicht gestartet werden.", config::kProductName);
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), config::kProductName);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
  }
  // The window and web processes end with us; nothing is left to save.
  _exit(kStartupFailureExitCode);
}

}  // namespace quorvel::shell
