// Program start in its fixed order: builder, file dialogs, setup step and
// command handler, the context built on an 8 MiB thread, the application, the
// window, the setup step, then the page's commands.
#include "desktop/shell/lib.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <span>
#include <string>

#include "desktop/commands/dispatch.hpp"
#include "desktop/shell/app_config.hpp"
#include "desktop/shell/assets.hpp"
#include "desktop/shell/build_variant.hpp"
#include "desktop/shell/startup_failure.hpp"
#include "desktop/shell/updater/install.hpp"
#include "desktop/shell/webkit_view.hpp"
#include "desktop/store/allocator.hpp"
#include "desktop/store/database.hpp"

namespace quorvel::shell {
namespace {

constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

// What is fixed at build time, gathered once before the application is built.
struct AppContext {
  std::span<const EmbeddedAsset> assets;
  update::UpdaterSettings updater;
};

AppContext build_context() {
  AppContext context;
  context.assets = embedded_assets();
  context.updater.endpoint = config::kUpdateEndpoint;
  context.updater.public_key = config::kUpdatePublicKey;
  context.updater.current_version = config::kVersion;
  context.updater.platform = config::kUpdatePlatform;
  context.updater.max_package_bytes = config::kMaxPackageBytes;
  Result<std::filesystem::path> program = update::current_program_file();
  if (program) context.updater.program = *program;
  return context;
}

struct ContextJob {
  std::optional<AppContext> context;
  bool failed = false;
};

void* context_thread(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  try {
    job->context = build_context();
  } catch (const std::exception&) {
    job->failed = true;
  }
  return nullptr;
}

// WebKit opens a remote inspector when one of these names an address: a
// listener through which any client can run script in the page, and so call
// every command. The shipped program drops them before GTK or WebKit start, so
// neither it nor its web processes, which inherit its environment, ever see
// them. The test build keeps them: WebKitWebDriver reaches the program it
// starts through such a server.
constexpr const char* kRemoteInspectorVariables[] = {"WEBKIT_INSPECTOR_SERVER", "WEBKIT_INSPECTOR_HTTP_SERVER"};

void drop_remote_inspector_variables() {
  if constexpr (!kWebDriverBuild) {
    for (const char* name : kRemoteInspectorVariables) ::unsetenv(name);
  }
}

// A failed start is also shown in a dialog, except in the WebDriver test build,
// where nobody could close it.
constexpr bool kStartFailureDialog = !kWebDriverBuild;

class ShellApp : public App {
 public:
  explicit ShellApp(AppContext context)
      : context_(std::move(context)),
        channel_(&commands::dispatch_command, &dialogs_),
        updates_(UpdateCommands::Hooks{
            .post = [](std::function<void()> task) { post_to_main(std::move(task)); },
            .emit_event =
                [this](const std::string& detail) {
                  if (window_) window_->emit_update_event(detail);
                },
            .restart = [this] { schedule_restart(); },
        }) {
    channel_.add_facility(&updates_);
  }

  const update::UpdaterSettings& updater_settings() const override { return context_.updater; }

  Status register_updater(update::Updater updater) override {
    if (updater.settings().program.empty()) return fail("Programmdatei nicht auffindbar");
    updates_.register_updater(std::move(updater));
    return {};
  }

  void manage(std::unique_ptr<AppState> state) override {
    state_ = std::move(state);
    channel_.register_state(state_.get());
  }

  // The event loop has started: window first, then the setup step, then the
  // channel opens for the page's calls.
  void activate(GtkApplication* gtk_app) {
    if (window_) {
      gtk_window_present(window_->window());
      return;
    }
    Result<std::unique_ptr<MainWindow>> window =
        MainWindow::create(gtk_app, ViewOptions{context_.assets, &channel_});
    if (!window) stop_program("Failed to setup app: " + window.error(), kStartFailureDialog);
    window_ = std::move(*window);
    dialogs_.set_parent(window_->window());

    Status setup = setup_app(*this);
    if (!setup) stop_program("Failed to setup app: error encountered during setup hook: " + setup.error(),
                             kStartFailureDialog);
    channel_.open();
  }

 private:
  static void post_to_main(std::function<void()> task) {
    auto* boxed = new std::function<void()>(std::move(task));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

  // Lets the install's answer reach the page before the process is replaced.
  void schedule_restart() {
    g_timeout_add(
        300,
        [](gpointer data) -> gboolean {
          auto* self = static_cast<ShellApp*>(data);
          Status restarted = update::restart_program(self->context_.updater.program);
          std::fprintf(stderr, "%s\n", restarted.error().c_str());
          return G_SOURCE_REMOVE;
        },
        this);
  }

  AppContext context_;
  GtkFileDialogs dialogs_;
  CommandChannel channel_;
  UpdateCommands updates_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<AppState> state_;
};

}  // namespace

Status setup_app(App& app) {
  QV_TRY(update::Updater updater, update::Updater::create(app.updater_settings()));
  QV_CHECK(app.register_updater(std::move(updater)));
  QV_TRY(sqlite::Connection connection, open_database());
  app.manage(std::make_unique<AppState>(std::move(connection)));
  return {};
}

int run() {
  // First, while the process has no other thread.
  drop_remote_inspector_variables();
  keep_freed_memory();
  // The fixed context is built on its own thread with a large stack, then joined.
  ContextJob job;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kContextThreadStack);
  pthread_t thread;
  int created = pthread_create(&thread, &attributes, &context_thread, &job);
  pthread_attr_destroy(&attributes);
  if (created != 0) stop_program("unable to create thread with 8MiB stack", false);
  pthread_setname_np(thread, "app-context");
  pthread_join(thread, nullptr);
  if (job.failed || !job.context) {
    std::fprintf(stderr, "the generated application context failed during creation\n");
    return kStartupFailureExitCode;
  }

  if (!gtk_init_check(nullptr, nullptr))
    stop_program("Quorvel konnte nicht gestartet werden: keine grafische Anzeige verfügbar", false);

  // Not a unique application: a second start opens its own window, as a plain
  // program would.
  GtkApplication* gtk_app = gtk_application_new(config::kIdentifier, G_APPLICATION_NON_UNIQUE);
  if (gtk_app == nullptr) stop_program("Quorvel konnte nicht gestartet werden: GtkApplication", kStartFailureDialog);
  gtk_window_set_default_icon_name(config::kIdentifier);

  ShellApp shell(std::move(*job.context));
  g_signal_connect(gtk_app, "activate", G_CALLBACK(+[](GtkApplication* a, gpointer data) {
                     static_cast<ShellApp*>(data)->activate(a);
                   }),
                   &shell);
  char name[] = "kontavista";
  char* argv[] = {name, nullptr};
  int status = g_application_run(G_APPLICATION(gtk_app), 1, argv);
  g_object_unref(gtk_app);
  return status;
}

}  // namespace quorvel::shell
