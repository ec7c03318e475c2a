/*
 * Decodes the extension's message through the strict JSON record decoder, then checks its values
 * against fixed byte limits and the link's scheme; nothing here touches files or streams.
 */
#include "bridge/incoming.hpp"

#include <cstdint>

#include "common/text.hpp"

namespace quorvel::bridge {
namespace {

constexpr std::size_t kMaxTitleBytes = 160;
// In cents; a price of -1 becomes 2^64-1 in the cast below and fails this bound.
constexpr std::uint64_t kMaxPriceCents = 100'000'000'000;
constexpr std::size_t kMaxLinkBytes = 2'000;
constexpr std::size_t kMaxPlatformBytes = 80;
constexpr std::size_t kMaxNoteBytes = 4'000;

bool has_prefix(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

}  // namespace

Result<Incoming> parse_incoming(std::string_view bytes) {
  return json::decode_record_text<Incoming>(bytes, json::Source::FileBytes);
}

Status check_incoming(const Incoming& m) {
  // One test for all limits; a negative price wraps to a huge unsigned number.
  bool within = !trim_unicode_space(m.title).empty() && m.title.size() <= kMaxTitleBytes &&
                static_cast<std::uint64_t>(m.priceCents) <= kMaxPriceCents && m.link.size() <= kMaxLinkBytes &&
                m.platform.size() <= kMaxPlatformBytes && m.note.size() <= kMaxNoteBytes;
  if (!within) return fail(kInvalidDraftText);
  if (!m.link.empty() && !has_prefix(m.link, "https://") && !has_prefix(m.link, "http://")) return fail(kBadLinkText);
  return {};
}

}  // namespace quorvel::bridge
