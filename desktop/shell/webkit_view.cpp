// WebKitGTK glue of the window "main". Everything that decides (which file a
// path is, which call goes where) lives in GTK-free units; this file only
// connects them to WebKit's signals.
#include "desktop/shell/webkit_view.hpp"

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <string>
#include <string_view>

#include "desktop/shell/app_config.hpp"
#include "desktop/shell/gobject_ptr.hpp"

namespace quorvel::shell {

struct MainWindow::Impl {
  ViewOptions options;
  GtkWidget* window = nullptr;  // owned by GTK's toplevel list
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content = nullptr;
};

namespace {

bool is_app_uri(std::string_view uri) {
  std::string prefix = std::string(config::kAppOrigin) + "/";
  return uri.starts_with(prefix);
}

void serve_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* impl = static_cast<MainWindow::Impl*>(data);
  AssetResponse answer = serve_asset(impl->options.assets, webkit_uri_scheme_request_get_uri(request));

  gsize size = answer.body.size();
  GBytes* bytes = g_bytes_new(answer.body.data(), size);
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), answer.reason.c_str());
  webkit_uri_scheme_response_set_content_type(response.get(), answer.mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// The page's call: {cmd, args}. The promise resolves with the result's JSON
// text, which the page parses once, or rejects with the error text (WebKit
// hands it to the page as an Error whose message is exactly that text). A
// string crosses into the page's process as one block; a script value built
// from the JSON would be serialised member by member, seconds for a large book.
// As ASCII, the text takes one byte per character in both processes.
gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer data) {
  auto* impl = static_cast<MainWindow::Impl*>(data);
  webkit_script_message_reply_ref(reply);
  auto held_reply = std::shared_ptr<WebKitScriptMessageReply>(reply, &webkit_script_message_reply_unref);
  auto context = std::shared_ptr<JSCContext>(JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))), &g_object_unref);

  Respond respond = [held_reply, context](ChannelReply answer) {
    if (!answer.ok) {
      webkit_script_message_reply_return_error_message(held_reply.get(), answer.text.c_str());
      return;
    }
    // The bytes go to JSC without a copy: GBytes takes over the answer's text.
    auto* text = new std::string(ascii_json(std::move(answer.text)));
    GBytes* bytes = g_bytes_new_with_free_func(text->data(), text->size(),
                                               [](gpointer held) { delete static_cast<std::string*>(held); }, text);
    GObjectPtr<JSCValue> result(jsc_value_new_string_from_bytes(context.get(), bytes));
    g_bytes_unref(bytes);
    webkit_script_message_reply_return_value(held_reply.get(), result.get());
  };

  // Only the application's own page talks to the core.
  const char* page = webkit_web_view_get_uri(impl->view);
  if (page == nullptr || !is_app_uri(page)) {
    respond({false, "Nicht erlaubt."});
    return TRUE;
  }
  bool bytes_payload = false;
  if (jsc_value_is_object(value)) {
    GObjectPtr<JSCValue> args(jsc_value_object_get_property(value, "args"));
    bytes_payload = args && (jsc_value_is_array_buffer(args.get()) || jsc_value_is_typed_array(args.get()));
  }
  char* json = jsc_value_to_json(value, 0);
  impl->options.channel->submit(json != nullptr ? json : "", bytes_payload, std::move(respond));
  g_free(json);
  return TRUE;
}

// The page stays the application's page: web links open in the user's browser
// through GIO (no shell involved), every other target is refused.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string_view target = uri != nullptr ? uri : "";

  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_app_uri(target)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  bool web = target.starts_with("https://") || target.starts_with("http://");
  bool asked = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
               webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  if (web && asked) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
      g_warning("Link konnte nicht geöffnet werden: %s", error->message);
      g_error_free(error);
    }
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

#ifdef QUORVEL_WEBDRIVER_HOOK
WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<MainWindow::Impl*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, config::kProductName);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), data);
}
#endif

}  // namespace

MainWindow::MainWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MainWindow::~MainWindow() = default;

GtkWindow* MainWindow::window() const { return GTK_WINDOW(impl_->window); }

Result<std::unique_ptr<MainWindow>> MainWindow::create(GtkApplication* app, ViewOptions options) {
  auto impl = std::make_unique<Impl>();
  impl->options = options;
  Impl* raw = impl.get();

  WebKitWebContext* context = webkit_web_context_get_default();
  if (context == nullptr) return fail("WebKit-Kontext nicht verfügbar");
  webkit_web_context_register_uri_scheme(context, config::kAppScheme, &serve_scheme_request, raw, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, config::kAppScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, config::kAppScheme);
#ifdef QUORVEL_WEBDRIVER_HOOK
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), raw);
#endif

  impl->content = webkit_user_content_manager_new();
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(impl->content, "quorvel", nullptr)) {
    g_object_unref(impl->content);
    return fail("Befehlskanal konnte nicht eingerichtet werden");
  }
  g_signal_connect(impl->content, "script-message-with-reply-received::quorvel", G_CALLBACK(on_script_message), raw);

#ifdef QUORVEL_WEBDRIVER_HOOK
  impl->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            impl->content, "is-controlled-by-automation", TRUE, nullptr));
#else
  impl->view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", impl->content, nullptr));
#endif
  g_object_unref(impl->content);  // the view holds it now
  if (impl->view == nullptr) return fail("Web-Ansicht konnte nicht erstellt werden");
  g_signal_connect(impl->view, "decide-policy", G_CALLBACK(on_decide_policy), raw);

  impl->window = gtk_application_window_new(app);
  gtk_widget_set_name(impl->window, config::kWindowLabel);
  gtk_window_set_title(GTK_WINDOW(impl->window), config::kWindowTitle);
  gtk_window_set_default_size(GTK_WINDOW(impl->window), config::kWindowWidth, config::kWindowHeight);
  GdkGeometry limits{};
  limits.min_width = config::kMinWindowWidth;
  limits.min_height = config::kMinWindowHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(impl->window), nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_window_set_icon_name(GTK_WINDOW(impl->window), config::kIdentifier);
  gtk_container_add(GTK_CONTAINER(impl->window), GTK_WIDGET(impl->view));

  webkit_web_view_load_uri(impl->view, config::kStartPage);
  gtk_widget_show_all(impl->window);
  gtk_window_present(GTK_WINDOW(impl->window));
  return std::unique_ptr<MainWindow>(new MainWindow(std::move(impl)));
}

void MainWindow::emit_update_event(const std::string& detail_json) {
  std::string script = "window.dispatchEvent(new CustomEvent(\"quorvel-update\",{detail:" + detail_json + "}));";
  webkit_web_view_evaluate_javascript(impl_->view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

}  // namespace quorvel::shell
