// Verification of minisign signatures with libsodium: parsing of the public-key
// and signature files, and the checks an update package must pass before it is
// installed (the signature form, key id, Ed25519 signature over the file's
// BLAKE2b-512 hash, and the global signature over the trusted comment). Pure
// functions: no I/O.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace quorvel::update {

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
  // "ED": the signature covers the BLAKE2b-512 hash of the file; "Ed" (legacy):
  // the file itself. Only "ED" is ever verified: the form is not covered by
  // the global signature, so a genuine "ED" signature relabelled "Ed" would
  // verify over the 64 bytes of the package's hash offered as the package.
  bool prehashed = true;
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// A public-key file (an optional "untrusted comment:" line, then the key line)
// or a bare key line.
Result<MinisignPublicKey> parse_public_key(std::string_view text);

// The form the program is configured with: base64 of a public-key file.
Result<MinisignPublicKey> decode_public_key_setting(std::string_view base64_text);

// A signature file: untrusted comment, signature line, trusted comment line,
// global signature line.
Result<MinisignSignature> parse_signature(std::string_view text);

// Succeeds only when the signature has the hashed form "ED", names `key` and
// its trusted comment is the one that key signed together with this very
// signature (the global signature). Needs no package, so a signature can be
// judged before a download.
Status verify_trusted_comment(const MinisignPublicKey& key, const MinisignSignature& signature);

// Succeeds only when the signature has the hashed form "ED", was made by `key`
// over the hash of exactly `data` and its trusted comment is the one the key
// signed.
Status verify(const MinisignPublicKey& key, const MinisignSignature& signature, std::string_view data);

// Decodes standard base64 (with padding); surrounding white space is ignored.
Result<std::string> decode_base64(std::string_view text);

}  // namespace quorvel::update
