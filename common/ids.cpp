/*
 * Makes random version-4 UUID texts and checks texts for that form. fill_random takes bytes from
 * the operating system's random source and aborts if that source fails. new_id stamps the version
 * and variant bits into sixteen such bytes and then hex-encodes them.
 */
#include "common/ids.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#include <bcrypt.h>
#else
#include <sys/random.h>
#endif

namespace quorvel {
namespace {

void fill_random(unsigned char* out, std::size_t n) {
#ifdef _WIN32
  if (BCryptGenRandom(nullptr, out, static_cast<ULONG>(n), BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) std::abort();
#else
  // getrandom may return fewer bytes than asked for, so the loop continues from where it stopped.
  // A call cut short by a signal (EINTR) is simply retried.
  std::size_t done = 0;
  while (done < n) {
    ssize_t got = getrandom(out + done, n - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      // No secure source at all: an identifier from anything weaker could
      // collide, so stopping is the only safe answer.
      std::abort();
    }
    done += static_cast<std::size_t>(got);
  }
#endif
}

}  // namespace

std::string new_id() {
  unsigned char b[16];
  fill_random(b, sizeof b);
  // Example: byte 0xd7 becomes 0x47, so the thirteenth hex digit is always 4. Byte 8 is forced
  // into 0x80..0xbf, so its first hex digit is 8, 9, a or b.
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    // Hyphens go before bytes 4, 6, 8 and 10, which puts them at text positions 8, 13, 18 and 23,
    // the positions is_identifier checks.
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(hex[b[i] >> 4]);
    out.push_back(hex[b[i] & 0x0f]);
  }
  return out;
}

bool is_identifier(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

bool is_random_identifier(std::string_view text) {
  // Position 14 holds the high nibble of byte 6 (the version) and position 19 holds the high
  // nibble of byte 8 (the variant).
  return is_identifier(text) && text[14] == '4' && std::string_view("89ab").find(text[19]) != std::string_view::npos;
}

}  // namespace quorvel
