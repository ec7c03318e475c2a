/*
 * Turns Draft records into compact JSON and reads them back from inbox file bytes.
 */
#include "common/draft.hpp"

namespace quorvel {

std::string serialize_draft(const Draft& draft) { return json::to_compact_record(draft); }

Result<Draft> parse_draft(std::string_view bytes) {
  return json::decode_record_text<Draft>(bytes, json::Source::FileBytes);
}

}  // namespace quorvel
