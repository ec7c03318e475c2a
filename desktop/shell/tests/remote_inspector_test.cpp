// The shipped program opens no remote inspector, whatever its environment
// says: started in a virtual display with WebKit's two inspector variables
// naming free loopback ports, neither it nor any of its child processes (the
// web and network processes) listens on them once its page is loading. The
// test build kontavista_automated keeps those variables for WebKitWebDriver;
// started with either one alone (WebKit opens only one inspector when both
// are set) it does listen, which shows that the check sees a listener where
// there is one, for each variable.
//
// Runs under xvfb-run; every wait has its own time-out.
#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace quorvel::shell {
namespace {

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A loopback port that nothing listens on right now.
int free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

bool accepts_connections(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool connected = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) ::close(fd);
  return connected;
}

// `root` and every process descended from it, by their parent links in /proc.
std::set<pid_t> process_tree(pid_t root) {
  std::map<pid_t, pid_t> parent_of;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = read(entry.path() / "stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    int ppid = 0;
    char state = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2)
      parent_of[static_cast<pid_t>(std::stoi(name))] = ppid;
  }
  std::set<pid_t> tree{root};
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, ppid] : parent_of)
      if (tree.contains(ppid) && tree.insert(pid).second) grew = true;
  }
  return tree;
}

bool alive(pid_t pid) { return fs::exists("/proc/" + std::to_string(pid) + "/stat"); }

std::string command_name(pid_t pid) {
  std::string comm = read("/proc/" + std::to_string(pid) + "/comm");
  if (!comm.empty() && comm.back() == '\n') comm.pop_back();
  return comm;
}

// Whether `port` is in the LISTEN state in the network namespace of `pid`
// (a sandboxed web process may have its own), over IPv4 and IPv6.
bool listens_in_namespace_of(pid_t pid, int port) {
  for (const char* table : {"tcp", "tcp6"}) {
    std::istringstream lines(read("/proc/" + std::to_string(pid) + "/net/" + table));
    std::string line;
    std::getline(lines, line);  // header
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      fields >> slot >> local >> remote >> state;
      const std::size_t colon = local.rfind(':');
      if (colon == std::string::npos) continue;
      if (std::stoi(local.substr(colon + 1), nullptr, 16) == port && state == "0A") return true;
    }
  }
  return false;
}

struct Observation {
  bool page_loading = false;        // setup done and a web process running
  std::set<std::string> processes;  // command names of the program's processes
  std::set<int> listening;          // the inspector ports anyone listened on
};

// Starts `program` with the inspector variables that are asked for naming
// the two ports, waits until its setup has opened the database and a web
// process loads the page, then watches both ports for three seconds, and
// stops the program and its children.
Observation observe(const char* program, int server_port, int http_port, bool set_server, bool set_http) {
  const fs::path data = fs::temp_directory_path() / ("quorvel-inspector-" + std::to_string(::getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  const fs::path log = data / "output.log";
  pid_t child = ::fork();
  if (child == 0) {
    ::setenv("LOCALAPPDATA", data.c_str(), 1);
    ::unsetenv("WEBKIT_INSPECTOR_SERVER");
    ::unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
    if (set_server) ::setenv("WEBKIT_INSPECTOR_SERVER", ("127.0.0.1:" + std::to_string(server_port)).c_str(), 1);
    if (set_http) ::setenv("WEBKIT_INSPECTOR_HTTP_SERVER", ("127.0.0.1:" + std::to_string(http_port)).c_str(), 1);
    if (std::freopen(log.c_str(), "w", stderr) == nullptr || std::freopen(log.c_str(), "a", stdout) == nullptr)
      ::_exit(126);
    ::execl(program, program, nullptr);
    ::_exit(127);
  }

  Observation seen;
  const fs::path database = data / "Kontavista" / "data" / "kontavista.db";
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!seen.page_loading && std::chrono::steady_clock::now() < deadline && alive(child)) {
    bool web_process = false;
    for (pid_t pid : process_tree(child)) web_process |= command_name(pid).starts_with("WebKitWebProces");
    seen.page_loading = web_process && fs::exists(database);
    if (!seen.page_loading) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  auto watch_until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (seen.page_loading && std::chrono::steady_clock::now() < watch_until) {
    for (pid_t pid : process_tree(child)) {
      seen.processes.insert(command_name(pid));
      for (int port : {server_port, http_port})
        if (listens_in_namespace_of(pid, port)) seen.listening.insert(port);
    }
    for (int port : {server_port, http_port})
      if (accepts_connections(port)) seen.listening.insert(port);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }

  // Stop the program; its web and network processes end with it, and any
  // that does not within five seconds is ended by its own id.
  std::set<pid_t> started = process_tree(child);
  ::kill(child, SIGTERM);
  int status = 0;
  for (int i = 0; i < 100 && ::waitpid(child, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (alive(child)) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  started.erase(child);
  for (int i = 0; i < 100; ++i) {
    bool any = false;
    for (pid_t pid : started) any |= alive(pid);
    if (!any) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  for (pid_t pid : started)
    if (alive(pid)) ::kill(pid, SIGKILL);
  if (!seen.page_loading) std::fprintf(stderr, "%s did not load its page:\n%s\n", program, read(log).c_str());
  fs::remove_all(data);
  return seen;
}

TEST(RemoteInspectorTest, TheShippedProgramListensOnNoInspectorPortTheEnvironmentNames) {
  struct Case {
    const char* name;
    const char* program;
    bool set_server, set_http;
    bool server_listens, http_listens;
  } cases[] = {
      {"shipped program, both variables", QUORVEL_SHIPPED_PROGRAM, true, true, false, false},
      {"shipped program, WEBKIT_INSPECTOR_SERVER", QUORVEL_SHIPPED_PROGRAM, true, false, false, false},
      {"test build, WEBKIT_INSPECTOR_SERVER", QUORVEL_AUTOMATED_PROGRAM, true, false, true, false},
      {"test build, WEBKIT_INSPECTOR_HTTP_SERVER", QUORVEL_AUTOMATED_PROGRAM, false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int server_port = free_port(), http_port = free_port();
    ASSERT_GT(server_port, 0);
    ASSERT_GT(http_port, 0);
    ASSERT_NE(server_port, http_port);
    Observation seen = observe(c.program, server_port, http_port, c.set_server, c.set_http);
    ASSERT_TRUE(seen.page_loading);
    EXPECT_TRUE(seen.processes.contains("WebKitWebProces")) << "no web process watched";
    std::set<int> expected;
    if (c.server_listens) expected.insert(server_port);
    if (c.http_listens) expected.insert(http_port);
    EXPECT_EQ(seen.listening, expected);
  }
}

}  // namespace
}  // namespace quorvel::shell
