// minisign file formats and checks on top of libsodium's Ed25519 and BLAKE2b.
#include "desktop/shell/updater/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace quorvel::update {
namespace {

// Both prefixes are matched with starts_with only. The trusted one ends in a space, and
// parse_signature cuts exactly its length off the third line, so everything after it, trailing
// spaces included, is the comment that the global signature covers.
constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// sodium_init returns 0 on first success and 1 when libsodium is already set up, so both count as
// ready. The function-local static runs it once per process, and a failure stays recorded, so
// every later check refuses.
bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Strips only space, tab, CR and LF from both ends; any other white space stays and makes base64
// decoding fail.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// Splits at LF and drops one CR per line, so CRLF files read like LF files. Blank lines inside the
// text are kept and count toward the line totals that the parsers demand; only trailing blank ones
// go, e.g. "a\n\nb\n\n" gives ["a", "", "b"].
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  while (!lines.empty() && trim(lines.back()).empty()) lines.pop_back();
  return lines;
}

// A legacy signature is refused before any check could verify it over
// whatever bytes are offered.
Status check_form_and_key(const MinisignPublicKey& key, const MinisignSignature& sig) {
  // Checked first so that the libsodium calls in verify and verify_trusted_comment only run on an
  // initialised library.
  if (!sodium_ready()) return fail("Die Signaturprüfung ist nicht verfügbar.");
  if (!sig.prehashed)
    return fail("Die Signatur hat die veraltete Signaturform \"Ed\"; angenommen wird nur die Form \"ED\".");
  if (sig.key_id != key.key_id) return fail("Die Signatur stammt von einem anderen Schlüssel.");
  return {};
}

}  // namespace

Result<std::string> decode_base64(std::string_view text) {
  text = trim(text);
  // Capacity is three bytes per four characters plus three spare, e.g. 56 characters give 45 bytes
  // for a 42-byte key; the string is then cut to the decoded length.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // Because an end pointer is passed, libsodium may stop early at a character outside the
  // alphabet, such as inner white space. Requiring end to reach the end of the trimmed text turns
  // that into a failure instead of a silently shortened result.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                        nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return fail("ungültiges Base64");
  out.resize(length);
  return out;
}

Result<MinisignPublicKey> parse_public_key(std::string_view text) {
  std::vector<std::string_view> lines = lines_of(text);
  // The untrusted comment is covered by no signature, so it is dropped unread; exactly one line
  // must remain.
  if (!lines.empty() && lines.front().starts_with(kUntrustedPrefix)) lines.erase(lines.begin());
  if (lines.size() != 1) return fail("Öffentlicher Schlüssel: erwartet wird genau eine Schlüsselzeile");
  Result<std::string> raw = decode_base64(lines.front());
  // 42 bytes: two algorithm bytes, the eight-byte key id at offset 2 and the 32-byte Ed25519 key
  // at offset 10.
  if (!raw || raw->size() != 42) return fail("Öffentlicher Schlüssel: ungültige Schlüsselzeile");
  if (raw->compare(0, 2, "Ed") != 0) return fail("Öffentlicher Schlüssel: unbekanntes Verfahren");
  MinisignPublicKey key;
  std::memcpy(key.key_id.data(), raw->data() + 2, 8);
  std::memcpy(key.key.data(), raw->data() + 10, 32);
  return key;
}

// The setting is base64 twice over. The outer layer wraps the whole key file and is removed here;
// the key line inside is itself base64 and is decoded by parse_public_key.
Result<MinisignPublicKey> decode_public_key_setting(std::string_view base64_text) {
  Result<std::string> file = decode_base64(base64_text);
  if (!file) return fail("Öffentlicher Schlüssel: ungültiges Base64");
  return parse_public_key(*file);
}

Result<MinisignSignature> parse_signature(std::string_view text) {
  std::vector<std::string_view> lines = lines_of(text);
  // Exactly four lines must remain after trailing blanks are dropped; an interior blank line makes
  // five and fails.
  if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix))
    return fail("Signatur: unvollständige Signaturdatei");
  Result<std::string> raw = decode_base64(lines[1]);
  // 74 bytes: two algorithm bytes, the key id at offset 2 and the 64-byte signature at offset 10.
  if (!raw || raw->size() != 74) return fail("Signatur: ungültige Signaturzeile");
  MinisignSignature sig;
  if (raw->compare(0, 2, "ED") == 0) sig.prehashed = true;
  else if (raw->compare(0, 2, "Ed") == 0) sig.prehashed = false;
  else return fail("Signatur: unbekanntes Verfahren");
  std::memcpy(sig.key_id.data(), raw->data() + 2, 8);
  std::memcpy(sig.signature.data(), raw->data() + 10, 64);
  // Kept exactly as written after the prefix, without trimming, since the global signature covers
  // these very bytes.
  sig.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  Result<std::string> global = decode_base64(lines[3]);
  if (!global || global->size() != 64) return fail("Signatur: ungültige globale Signatur");
  std::memcpy(sig.global_signature.data(), global->data(), 64);
  return sig;
}

Status verify_trusted_comment(const MinisignPublicKey& key, const MinisignSignature& sig) {
  QV_CHECK(check_form_and_key(key, sig));
  // minisign signs the package signature and the comment text together.
  std::string global_message(reinterpret_cast<const char*>(sig.signature.data()), sig.signature.size());
  global_message += sig.trusted_comment;
  if (crypto_sign_verify_detached(sig.global_signature.data(),
                                  reinterpret_cast<const unsigned char*>(global_message.data()),
                                  global_message.size(), key.key.data()) != 0)
    return fail("Der vertrauenswürdige Kommentar der Signatur ist nicht vom Schlüssel signiert.");
  return {};
}

Status verify(const MinisignPublicKey& key, const MinisignSignature& sig, std::string_view data) {
  QV_CHECK(check_form_and_key(key, sig));
  // crypto_generichash is BLAKE2b. With crypto_generichash_BYTES_MAX (64) and no key, it yields
  // the BLAKE2b-512 digest that "ED" signatures are made over.
  std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
  crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                     nullptr, 0);
  if (crypto_sign_verify_detached(sig.signature.data(), hash.data(), hash.size(), key.key.data()) != 0)
    return fail("Die Signatur passt nicht zum Paket.");
  // A matching package alone does not pass: the trusted comment must verify as well.
  return verify_trusted_comment(key, sig);
}

}  // namespace quorvel::update
