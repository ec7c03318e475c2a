// The host manifest that tells Chrome which program answers the extension's
// messages, and which extension may start it.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::bridge {

inline constexpr std::string_view kHostName = "de.kontavista.bridge";
inline constexpr std::string_view kAllowedOrigin = "chrome-extension://kdhapmfoglbnjeiacmkpfohlgebnadjc/";

// The manifest as pretty JSON (nine lines, no final line break) naming
// `program_path`, which must be UTF-8 text.
std::string manifest_json(std::string_view program_path);

}  // namespace quorvel::bridge
