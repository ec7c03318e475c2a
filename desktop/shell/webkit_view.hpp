// The window "main" with its web view: the page served from the embedded
// assets under the application's own scheme, the command channel as a script
// message handler with reply, navigation kept inside the application, and the
// hook through which WebDriver drives the window (compiled into the test build
// only, see build_variant.hpp).
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <span>
#include <string>

#include "common/result.hpp"
#include "desktop/shell/assets.hpp"
#include "desktop/shell/channel.hpp"

namespace quorvel::shell {

struct ViewOptions {
  std::span<const EmbeddedAsset> assets;
  CommandChannel* channel = nullptr;
};

class MainWindow {
 public:
  // Creates and shows the window; it starts loading "index.html".
  static Result<std::unique_ptr<MainWindow>> create(GtkApplication* app, ViewOptions options);
  ~MainWindow();

  GtkWindow* window() const;
  // Dispatches the window event "quorvel-update" with `detail_json` in the page.
  void emit_update_event(const std::string& detail_json);

  struct Impl;

 private:
  explicit MainWindow(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorvel::shell
