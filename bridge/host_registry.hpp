// The per-user lists of native messaging hosts that Chrome-family browsers
// read, in the form each platform keeps them: on Windows Chrome's registry key
// per host whose default value names the manifest; on Linux a file per host in
// the "NativeMessagingHosts" folder of Google Chrome and of Chromium, here a
// symbolic link to the manifest.
#pragma once

#include <filesystem>
#include <string_view>

#include "common/result.hpp"

namespace quorvel::bridge {

// Points every browser's entry for `host` at `manifest` (an absolute path),
// creating each entry or replacing what it pointed at. A browser whose entry
// cannot be made does not keep the others from theirs; the failure is one line
// naming each browser that failed with the system's text.
Status set_host_entry(std::string_view host, const std::filesystem::path& manifest);

// Removes every browser's entry for `host` where there is one. Never fails.
void remove_host_entry(std::string_view host);

// The full path of the running program file.
Result<std::filesystem::path> running_program_path();

}  // namespace quorvel::bridge
