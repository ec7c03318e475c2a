// Chrome on Linux finds a native messaging host through a file named after the
// host in "NativeMessagingHosts" under its per-user configuration folder. The
// entry here is a symbolic link to the manifest, so that the manifest itself
// stays in the program's own folder, as the registry value does on Windows.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "bridge/host_registry.hpp"
#include "bridge/io.hpp"
#include "common/ids.hpp"

namespace quorvel::bridge {
namespace {

namespace fs = std::filesystem;

const char* non_empty_env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

// ${XDG_CONFIG_HOME:-$HOME/.config}/google-chrome/NativeMessagingHosts
Result<fs::path> hosts_folder() {
  fs::path config;
  if (const char* v = non_empty_env("XDG_CONFIG_HOME")) config = v;
  else if (const char* h = non_empty_env("HOME")) config = fs::path(h) / ".config";
  else return fail("HOME fehlt");
  return config / "google-chrome" / "NativeMessagingHosts";
}

}  // namespace

Status set_host_entry(std::string_view host, const fs::path& manifest) {
  QV_TRY(fs::path folder, hosts_folder());
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fail(ec.message());

  // A new link under a name of its own, renamed over the entry: Chrome sees
  // either the old entry or the new one, and a second registration replaces
  // the first without a gap.
  const std::string name = std::string(host) + ".json";
  const fs::path entry = folder / name;
  const fs::path temp = folder / ("." + name + "." + new_id() + ".tmp");
  if (::symlink(manifest.c_str(), temp.c_str()) != 0) return fail(system_text(errno));
  if (std::rename(temp.c_str(), entry.c_str()) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    return fail(system_text(err));
  }
  return {};
}

void remove_host_entry(std::string_view host) {
  auto folder = hosts_folder();
  if (!folder) return;
  ::unlink((*folder / (std::string(host) + ".json")).c_str());
}

Result<fs::path> running_program_path() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fail(ec.message());
  return p;
}

}  // namespace quorvel::bridge
