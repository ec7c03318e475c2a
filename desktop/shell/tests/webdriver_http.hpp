// The plain HTTP side of talking to WebKitWebDriver on the loopback address,
// shared by the window tests and the window benchmark: one request with a JSON
// body, starting the driver on a free local port, and a text as a JSON string
// literal.
#pragma once

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <thread>

#include "common/json_writer.hpp"

namespace quorvel::webdriver {

struct HttpAnswer {
  long status = 0;  // 0 when no answer came
  std::string body;
};

inline std::size_t collect_body(char* data, std::size_t size, std::size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

// One request; the body is sent only with POST.
inline HttpAnswer http(const std::string& method, const std::string& url, const std::string& body = "",
                       long timeout_s = 30) {
  HttpAnswer answer;
  CURL* c = curl_easy_init();
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
  if (method == "POST") curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, timeout_s);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &collect_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer.body);
  if (curl_easy_perform(c) == CURLE_OK) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(c);
  return answer;
}

// A port on the loopback address that was free a moment ago.
inline int free_port() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(s);
  return ntohs(addr.sin_port);
}

struct Driver {
  pid_t pid = -1;    // the driver's process; the caller ends it
  std::string base;  // its address, "http://127.0.0.1:<port>"
  bool up = false;   // true once it answered its status within ten seconds
};

// Starts WebKitWebDriver on a free loopback port and waits until it answers.
inline Driver start_driver() {
  Driver d;
  int port = free_port();
  d.base = "http://127.0.0.1:" + std::to_string(port);
  d.pid = ::fork();
  if (d.pid == 0) {
    std::string arg = "--port=" + std::to_string(port);
    ::execlp("WebKitWebDriver", "WebKitWebDriver", arg.c_str(), nullptr);
    ::_exit(127);
  }
  for (int i = 0; i < 100 && !d.up; ++i) {
    d.up = http("GET", d.base + "/status", "", 2).status == 200;
    if (!d.up) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return d;
}

inline std::string json_text(std::string_view s) {
  std::string out;
  json::append_escaped(out, s);
  return out;
}

}  // namespace quorvel::webdriver
