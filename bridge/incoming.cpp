#include "bridge/incoming.hpp"

#include <cstdint>

namespace quorvel::bridge {
namespace {

constexpr std::size_t kMaxTitleBytes = 160;
constexpr std::uint64_t kMaxPriceCents = 100'000'000'000;
constexpr std::size_t kMaxLinkBytes = 2'000;
constexpr std::size_t kMaxPlatformBytes = 80;
constexpr std::size_t kMaxNoteBytes = 4'000;

// The code points with the White_Space property.
bool is_white_space(std::uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  return 2;
}

std::uint32_t decode(std::string_view s, std::size_t i, std::size_t len) {
  auto b = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[i + k])); };
  switch (len) {
    case 1: return b(0);
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

bool has_prefix(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

}  // namespace

Result<Incoming> parse_incoming(std::string_view bytes) {
  return json::decode_record_text<Incoming>(bytes, json::Source::FileBytes);
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t len = sequence_length(static_cast<unsigned char>(text[begin]));
    if (begin + len > text.size() || !is_white_space(decode(text, begin, len))) break;
    begin += len;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Step back over continuation bytes to the lead byte of the last character.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    if (!is_white_space(decode(text, start, end - start))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

Status check_incoming(const Incoming& m) {
  // One test for all limits; a negative price wraps to a huge unsigned number.
  bool within = !trim_white_space(m.title).empty() && m.title.size() <= kMaxTitleBytes &&
                static_cast<std::uint64_t>(m.priceCents) <= kMaxPriceCents && m.link.size() <= kMaxLinkBytes &&
                m.platform.size() <= kMaxPlatformBytes && m.note.size() <= kMaxNoteBytes;
  if (!within) return fail(kInvalidDraftText);
  if (!m.link.empty() && !has_prefix(m.link, "https://") && !has_prefix(m.link, "http://")) return fail(kBadLinkText);
  return {};
}

}  // namespace quorvel::bridge
