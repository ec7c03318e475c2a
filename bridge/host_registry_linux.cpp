// Chrome-family browsers on Linux find a native messaging host through a file
// named after the host in "NativeMessagingHosts" under their per-user
// configuration folder: Google Chrome in "google-chrome", Chromium (the one a
// distribution ships) in "chromium". Each entry here is a symbolic link to the
// manifest, so that the manifest itself stays in the program's own folder, as
// the registry value does on Windows.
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

struct Browser {
  const char* name;    // as the user knows it, for messages
  const char* folder;  // its folder in the configuration folder
};

constexpr Browser kBrowsers[] = {
    {"Google Chrome", "google-chrome"},
    {"Chromium", "chromium"},
};

const char* non_empty_env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

// ${XDG_CONFIG_HOME:-$HOME/.config}
Result<fs::path> config_folder() {
  if (const char* v = non_empty_env("XDG_CONFIG_HOME")) return fs::path(v);
  if (const char* h = non_empty_env("HOME")) return fs::path(h) / ".config";
  return fail("HOME fehlt");
}

fs::path hosts_folder(const fs::path& config, const Browser& b) {
  return config / b.folder / "NativeMessagingHosts";
}

std::string entry_name(std::string_view host) { return std::string(host) + ".json"; }

Status set_entry_in(const fs::path& folder, std::string_view host, const fs::path& manifest) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fail(ec.message());

  // A new link under a name of its own, renamed over the entry: the browser
  // sees either the old entry or the new one, and a second registration
  // replaces the first without a gap.
  const std::string name = entry_name(host);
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

}  // namespace

Status set_host_entry(std::string_view host, const fs::path& manifest) {
  QV_TRY(fs::path config, config_folder());
  // Every browser gets its chance; the message names each one left without
  // an entry, so that the user knows which one to look at.
  std::string failures;
  for (const Browser& b : kBrowsers) {
    Status s = set_entry_in(hosts_folder(config, b), host, manifest);
    if (s) continue;
    if (!failures.empty()) failures += "; ";
    failures += std::string(b.name) + ": " + s.error();
  }
  if (!failures.empty()) return fail(failures);
  return {};
}

void remove_host_entry(std::string_view host) {
  auto config = config_folder();
  if (!config) return;
  for (const Browser& b : kBrowsers) ::unlink((hosts_folder(*config, b) / entry_name(host)).c_str());
}

Result<fs::path> running_program_path() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fail(ec.message());
  return p;
}

}  // namespace quorvel::bridge
