// libcurl transfer for the updater.
#include "desktop/shell/updater/http_fetch.hpp"

#include <curl/curl.h>

#include <memory>

#include "desktop/shell/app_config.hpp"

namespace quorvel::update {
namespace {

// Shared by fetch and on_write through CURLOPT_WRITEDATA; it lives on fetch's stack for the whole
// curl_easy_perform call.
struct Transfer {
  CURL* curl = nullptr;
  const FetchOptions* options = nullptr;
  std::string body;
  bool started = false;
  bool too_large = false;
};

// Runs once, from the first chunk or after a successful transfer. A length curl cannot report
// (getinfo fails or gives -1) is passed on as nullopt.
void announce_start(Transfer& t) {
  if (t.started) return;
  t.started = true;
  if (!t.options->on_started) return;
  curl_off_t length = -1;
  if (curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
    t.options->on_started(static_cast<std::uint64_t>(length));
  else
    t.options->on_started(std::nullopt);
}

// The cap is checked before appending. With max_bytes 100, a body of 90 and a chunk of 20, 110
// exceeds 100, so the transfer stops. curl then reports a write error, and too_large tells fetch
// the cause was the size.
std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  std::size_t n = size * count;
  if (t.options->max_bytes != 0 && t.body.size() + n > t.options->max_bytes) {
    t.too_large = true;
    return 0;  // makes curl abort the transfer
  }
  announce_start(t);
  t.body.append(data, n);
  if (t.options->on_chunk) t.options->on_chunk(n);
  return n;
}

// Initialised once through a function-local static; a failed init is remembered and not retried.
bool curl_ready() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

}  // namespace

Result<std::string> fetch(const std::string& url, const FetchOptions& options) {
  if (!curl_ready()) return fail("Netzwerkzugriff nicht verfügbar");
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return fail("Netzwerkzugriff nicht verfügbar");

  Transfer t;
  t.curl = curl.get();
  t.options = &options;
  char error[CURL_ERROR_SIZE] = {};
  std::string agent = std::string(shell::config::kProductName) + "/" + shell::config::kVersion;

  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Only HTTPS, on the first request and on every redirect; certificates and
  // host names are always checked.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options.ca_file.c_str());
  // Follows at most 5 redirects; each of them is limited to HTTPS.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  // An HTTP status of 400 or above makes the transfer fail, so an error page is never returned as
  // a body.
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  // Keeps curl from using signals for its time-outs, since fetch runs on worker threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, agent.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &on_write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  // Lets curl refuse up front when the server announces a length above the cap; the write callback
  // still catches bodies whose length was not announced.
  if (options.max_bytes != 0)
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_bytes));
  if (options.timeout.count() > 0) {
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout.count()));
  } else {
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(kConnectLimit.count()));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytesPerSecond);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(kLowSpeedWindow.count()));
  }

  CURLcode code = curl_easy_perform(c);
  // Both cap paths, the announced size and the counted bytes, give the same text.
  if (t.too_large || code == CURLE_FILESIZE_EXCEEDED) return fail("Download zu groß: " + url);
  if (code != CURLE_OK)
    return fail("Download fehlgeschlagen (" + url + "): " + (error[0] != '\0' ? error : curl_easy_strerror(code)));
  announce_start(t);  // an empty body still gets its start
  return std::move(t.body);
}

}  // namespace quorvel::update
