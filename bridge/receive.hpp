// One message from the browser: read its frame, check it, store it as a draft
// in the inbox and answer with the draft's identifier.
#pragma once

#include <cstdint>

#include "common/draft.hpp"
#include "common/result.hpp"

namespace quorvel::bridge {

// Largest message Chrome may hand us; the length prefix must lie in 1..this.
inline constexpr std::uint32_t kMaxMessageBytes = kMaxDraftMessageBytes;
inline constexpr const char* kTooLargeText = "Nachricht zu groß";

// Reads one framed message from in_fd and answers on out_fd. On failure the
// text to report; nothing has been written to out_fd then, except when the
// answer itself could not be written completely.
Status receive_draft(int in_fd, int out_fd);

}  // namespace quorvel::bridge
