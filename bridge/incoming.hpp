// The message that the browser extension sends: the record `Incoming`, its
// strict decoder and the checks of its values. Kept apart from the I/O so the
// rules can be read (and tested) on their own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/json_record.hpp"
#include "common/result.hpp"

namespace quorvel::bridge {

struct Incoming {
  std::string title;
  std::int64_t priceCents = 0;
  std::string link;
  std::string platform;
  std::string note;
};

inline constexpr const char* kInvalidDraftText = "Ungültige Entwurfsdaten";
inline constexpr const char* kBadLinkText = "Link muss mit http:// oder https:// beginnen";

// The message bytes as one JSON text (tested for UTF-8), object or array form.
// Unlike every other record, an undeclared member is refused: the extension is
// ours, so an unknown name means a mismatched version, not a newer writer.
Result<Incoming> parse_incoming(std::string_view bytes);

// The value limits, then the beginning of the link; the first broken rule's
// message. Lengths are byte counts of the text as received.
Status check_incoming(const Incoming& message);

}  // namespace quorvel::bridge

template <>
struct quorvel::json::Schema<quorvel::bridge::Incoming> {
  using Incoming = quorvel::bridge::Incoming;
  static constexpr std::string_view name = "Incoming";
  static constexpr bool deny_unknown = true;
  static constexpr auto fields = std::make_tuple(
      field("title", &Incoming::title), field("priceCents", &Incoming::priceCents), field("link", &Incoming::link),
      field("platform", &Incoming::platform), field("note", &Incoming::note));
};
