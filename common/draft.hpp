// The inbox file of a browser draft: the whole contract between the draft
// bridge, which writes it, and the desktop program, which lists and deletes it.
// Both programs take the record from here so that the form cannot drift apart.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/json_record.hpp"
#include "common/result.hpp"

namespace quorvel {

// The largest message the bridge takes from the browser: the length prefix
// must lie in 1..this.
inline constexpr std::uint32_t kMaxDraftMessageBytes = 32'768;

// The largest inbox file the desktop program reads; anything larger was not
// written by the bridge and is passed over unread. The bridge writes the five
// values of one message, and each takes no more bytes in the file than in the
// message: the JSON reader refuses raw control bytes in strings, so every
// byte that the writer escapes arrived escaped at least as long (a short
// escape such as \n is written short again, every other one as \u00XX). Add
// the identifier, the time stamp, a price of at most 12 digits and the seven
// member names, under 200 bytes together, and a draft file stays below the
// message limit plus 1 KiB.
inline constexpr std::uintmax_t kMaxDraftFileBytes = kMaxDraftMessageBytes + 1024;

struct Draft {
  std::string id;
  std::string title;
  std::int64_t priceCents = 0;
  std::string link;
  std::string platform;
  std::string note;
  std::string receivedAt;
};

// Compact JSON, the seven members in order, no final line break.
std::string serialize_draft(const Draft& draft);
// The bytes of one inbox file (tested for UTF-8), object or array form.
Result<Draft> parse_draft(std::string_view bytes);

}  // namespace quorvel

template <>
struct quorvel::json::Schema<quorvel::Draft> {
  static constexpr std::string_view name = "Draft";
  static constexpr auto fields = std::make_tuple(
      field("id", &Draft::id), field("title", &Draft::title), field("priceCents", &Draft::priceCents),
      field("link", &Draft::link), field("platform", &Draft::platform), field("note", &Draft::note),
      field("receivedAt", &Draft::receivedAt));
};
