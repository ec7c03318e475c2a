// `--register` and `--unregister`: installing and removing the bridge as
// Chrome's native messaging host for the current user.
#pragma once

#include "common/result.hpp"

namespace quorvel::bridge {

// Writes the manifest naming this program file into <root>/Kontavista/bridge
// and points Chrome's entry for the host at it. Fails with the system's text,
// or "LOCALAPPDATA fehlt" when the root is unknown (then nothing is written).
Status register_host();

// Removes Chrome's entry, then the manifest if the root is known. Ignores
// every failure: removing what is not there is no fault.
void unregister_host();

}  // namespace quorvel::bridge
