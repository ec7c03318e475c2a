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
