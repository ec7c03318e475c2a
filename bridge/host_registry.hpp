// Chrome's per-user list of native messaging hosts, in the form each platform
// keeps it: on Windows a registry key per host whose default value names the
// manifest; on Linux a file per host in Chrome's "NativeMessagingHosts"
// folder, here a symbolic link to the manifest.
#pragma once

#include <filesystem>
#include <string_view>

#include "common/result.hpp"

namespace quorvel::bridge {

// Points Chrome's entry for `host` at `manifest` (an absolute path), creating
// the entry or replacing what it pointed at. Fails with the system's text.
Status set_host_entry(std::string_view host, const std::filesystem::path& manifest);

// Removes Chrome's entry for `host` if there is one. Never fails.
void remove_host_entry(std::string_view host);

// The full path of the running program file.
Result<std::filesystem::path> running_program_path();

}  // namespace quorvel::bridge
