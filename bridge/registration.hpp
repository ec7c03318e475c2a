// `--register` and `--unregister`: installing and removing the bridge as the
// native messaging host of the current user's Chrome-family browsers.
#pragma once

#include "common/result.hpp"

namespace quorvel::bridge {

// Writes the manifest naming this program file into <root>/Kontavista/bridge
// and points each browser's entry for the host at it. Fails with the system's
// text, or "LOCALAPPDATA fehlt" when the root is unknown (then nothing is
// written); a browser whose entry failed is named in the text, and the other
// browsers' entries are made all the same.
Status register_host();

// Removes the browsers' entries, then the manifest if the root is known. Ignores
// every failure: removing what is not there is no fault.
void unregister_host();

}  // namespace quorvel::bridge
