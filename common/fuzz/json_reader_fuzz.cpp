// libFuzzer target for the JSON reader: it must never crash, and whatever it
// accepts must re-encode and re-read to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/draft.hpp"
#include "common/json_value.hpp"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (auto source : {json::Source::FileBytes, json::Source::StoredText}) {
    auto value = json::parse_value(text, source);
    if (value.ok()) {
      std::string once = json::to_compact(*value);
      auto again = json::parse_value(once, source);
      if (!again.ok() || json::to_compact(*again) != once) std::abort();
    }
  }
  // A record decoder over the same bytes: accepted drafts round-trip too.
  auto draft = parse_draft(text);
  if (draft.ok()) {
    std::string once = serialize_draft(*draft);
    auto again = parse_draft(once);
    if (!again.ok() || serialize_draft(*again) != once) std::abort();
  }
  return 0;
}
