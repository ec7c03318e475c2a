// Verification of minisign signatures: only the hashed form, the key id, the
// package bytes and the trusted comment's global signature, on key pairs and
// signature files made here with libsodium.
#include <gtest/gtest.h>
#include <sodium.h>

#include <string>

#include "desktop/shell/app_config.hpp"
#include "desktop/shell/updater/minisign.hpp"

namespace quorvel::update {
namespace {

// Standard base64 with padding. The encoded length includes the terminating NUL that
// sodium_bin2base64 writes, which is why the last character is dropped.
std::string b64(const std::string& bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}

// Each instance makes a fresh Ed25519 key pair and gets a fixed 8-byte key id. The id is not
// derived from the key, so two pairs can share an id while holding different keys.
struct KeyPair {
  std::string id = std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  KeyPair() { crypto_sign_keypair(pk, sk); }

  // A comment line, then the base64 of "Ed", the 8-byte id and the 32-byte public key: 42 bytes in
  // all.
  std::string public_file() const {
    return "untrusted comment: minisign public key\n" +
           b64("Ed" + id + std::string(reinterpret_cast<const char*>(pk), sizeof pk)) + "\n";
  }
  // A detached Ed25519 signature of crypto_sign_BYTES (64) bytes over the message exactly as
  // given.
  std::string sign(const std::string& message) const {
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(), sk);
    return std::string(reinterpret_cast<const char*>(sig), sizeof sig);
  }
};

// The defaults give the hashed form "ED" and a trusted comment whose two fields are separated by a
// tab.
struct SignOptions {
  bool prehashed = true;
  std::string trusted_comment = "timestamp:1700000000\tfile:kontavista";
};

// BLAKE2b-512, the hash that the form "ED" signs.
std::string blake2b_512(const std::string& data) {
  // crypto_generichash_BYTES_MAX is 64, so this is the full unkeyed 512-bit BLAKE2b digest.
  unsigned char hash[crypto_generichash_BYTES_MAX];
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
  return std::string(reinterpret_cast<const char*>(hash), sizeof hash);
}

// Builds the four-line file: the untrusted comment; the base64 of the form, the key id and the
// signature (2 + 8 + 64 = 74 bytes); the trusted comment; and a global signature over the
// signature bytes followed by the comment text. The form bytes and the key id are not covered by
// the global signature.
std::string signature_file(const KeyPair& signer, const std::string& data, const SignOptions& o = {}) {
  std::string signed_part = o.prehashed ? blake2b_512(data) : data;
  std::string sig = signer.sign(signed_part);
  std::string global = signer.sign(sig + o.trusted_comment);
  return "untrusted comment: signature from minisign secret key\n" + b64((o.prehashed ? "ED" : "Ed") + signer.id + sig) +
         "\ntrusted comment: " + o.trusted_comment + "\n" + b64(global) + "\n";
}

// Replaces the first occurrence of `from` in `text`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // `from` must occur in `text`, because a failed find yields npos and replace then throws
  // std::out_of_range.
  return text.replace(text.find(from), from.size(), to);
}

// `signature` with the two bytes that name its form set to `form`; nothing
// else changes, and the global signature does not cover those bytes.
std::string relabelled(const std::string& signature, const std::string& form) {
  // The second line holds the signature record. Only its first two bytes are rewritten before it
  // is re-encoded and put back, so the global signature still matches.
  const std::size_t start = signature.find('\n') + 1;
  const std::string line = signature.substr(start, signature.find('\n', start) - start);
  std::string raw(line.size(), '\0');
  std::size_t length = 0;
  // The buffer has the encoded length, which is never less than the decoded size; `length`
  // receives the real byte count.
  sodium_base642bin(reinterpret_cast<unsigned char*>(raw.data()), raw.size(), line.data(), line.size(), nullptr, &length,
                    nullptr, sodium_base64_VARIANT_ORIGINAL);
  raw.resize(length);
  return replaced(signature, line, b64(raw.replace(0, 2, form)));
}

TEST(MinisignTest, AcceptsOnlyAnUnchangedPackageSignedByTheConfiguredKey) {
  // sodium_init returns 0 or 1 on success and -1 on failure.
  ASSERT_GE(sodium_init(), 0);
  const KeyPair key;
  KeyPair other;
  other.id = std::string(8, '\x09');
  KeyPair same_id_other_key;  // same key id, different key material
  // The package has 17 bytes and includes a NUL byte, so the length is given explicitly and the
  // verifier is handed binary data.
  const std::string package = std::string("ELF\0program bytes", 17);
  const std::string good = signature_file(key, package);
  // 74 raw bytes encode to 100 base64 characters, so this takes the whole signature line without
  // its newline.
  const std::string good_line = good.substr(good.find('\n') + 1, 100);
  const char* legacy = "Die Signatur hat die veraltete Signaturform \"Ed\"; angenommen wird nur die Form \"ED\".";

  // A genuine signature relabelled "Ed" is, to a legacy check, a valid
  // signature of the package's 64-byte hash taken as the file.
  const std::string relabelled_good = relabelled(good, "Ed");
  const std::string hash = blake2b_512(package);
  ASSERT_EQ(hash.size(), 64u);
  // Confirms the premise: under plain Ed25519 the relabelled signature verifies against the
  // 64-byte hash. A verifier that honoured the "Ed" tag would therefore accept the hash as the
  // file, and the cases below require a refusal by form instead.
  ASSERT_EQ(crypto_sign_verify_detached(parse_signature(relabelled_good)->signature.data(),
                                        reinterpret_cast<const unsigned char*>(hash.data()), hash.size(), key.pk),
            0);

  // error_part is a fragment the error text must contain. refused_without_data records whether
  // verify_trusted_comment, which is given no package bytes, already fails.
  struct Case {
    const char* name;
    std::string signature;
    std::string data;
    bool accepted;
    const char* error_part;
    bool refused_without_data;  // the signature alone fails, before any download
  } cases[] = {
      {"hashed form", good, package, true, "", false},
      {"legacy form", signature_file(key, package, {.prehashed = false}), package, false, legacy, true},
      {"legacy form, changed package", signature_file(key, package, {.prehashed = false}), package + "x", false,
       legacy, true},
      {"hashed form relabelled legacy, the package's hash as the package", relabelled_good, hash, false, legacy,
       true},
      {"hashed form relabelled legacy, the package itself", relabelled_good, package, false, legacy, true},
      {"another key id", replaced(good, good_line, signature_file(other, package).substr(good.find('\n') + 1, 100)), package,
       false, "anderen Schlüssel", true},
      {"same key id, another key", signature_file(same_id_other_key, package), package, false, "passt nicht", true},
      {"one byte changed", good, replaced(package, "program", "Program"), false, "passt nicht", false},
      {"one byte missing", good, package.substr(0, package.size() - 1), false, "passt nicht", false},
      {"the package's hash instead of the package", good, hash, false, "passt nicht", false},
      {"trusted comment changed", replaced(good, "file:kontavista", "file:other"), package, false,
       "vertrauenswürdige Kommentar", true},
  };
  // Every case's signature must parse, so each refusal comes from verify. The legacy form, a
  // foreign key id, a different key and a changed trusted comment already fail in
  // verify_trusted_comment. Changes to the package itself show only in verify.
  const MinisignPublicKey public_key = *parse_public_key(key.public_file());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<MinisignSignature> parsed = parse_signature(c.signature);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    Status verified = verify(public_key, *parsed, c.data);
    EXPECT_EQ(verified.ok(), c.accepted);
    if (!c.accepted) {
      EXPECT_NE(verified.error().find(c.error_part), std::string::npos) << verified.error();
    }
    EXPECT_EQ(verify_trusted_comment(public_key, *parsed).ok(), !c.refused_without_data);
  }
}

// Each text must be refused at parse time.
TEST(MinisignTest, RefusesMalformedSignatureFiles) {
  ASSERT_GE(sodium_init(), 0);
  const KeyPair key;
  const std::string good = signature_file(key, "data");
  const std::size_t second = good.find('\n') + 1;
  const std::string line = good.substr(second, 100);
  std::string unknown_algorithm = good;
  {
    // 74 bytes, the length of a real record, so only the unknown two-byte form is wrong.
    std::string raw(74, 'x');
    unknown_algorithm = replaced(good, line, b64("XY" + raw.substr(2)));
  }
  const char* empty = "";
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", empty},
      {"only three lines", good.substr(0, good.rfind('\n', good.size() - 2) + 1)},
      {"unknown algorithm", unknown_algorithm},
      {"signature line not base64", replaced(good, line, "!!!!")},
      {"signature line too short", replaced(good, line, line.substr(0, 96))},
      {"trusted comment line missing its prefix", replaced(good, "trusted comment: ", "comment: ")},
      {"global signature not base64", good.substr(0, good.rfind('\n', good.size() - 2) + 1) + "%%%\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(parse_signature(c.text).ok());
  }
}

// A key is read from the whole file, from the key line alone, or from any 42-byte "Ed" record.
// Even arbitrary key bytes parse in the last form, because only the layout is checked.
TEST(MinisignTest, ReadsPublicKeysWithOrWithoutTheirCommentLine) {
  ASSERT_GE(sodium_init(), 0);
  const KeyPair key;
  const std::string file = key.public_file();
  const std::string key_line = file.substr(file.find('\n') + 1);
  for (const std::string& text : {file, key_line, b64("Ed" + key.id + std::string(32, 'k'))}) {
    Result<MinisignPublicKey> parsed = parse_public_key(text);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(std::string(parsed->key_id.begin(), parsed->key_id.end()), key.id);
  }
  // Refused: empty text, a comment line without a key, an unknown algorithm tag, a record missing
  // its 32 key bytes, and a full file followed by an extra key line.
  for (const std::string& bad : {std::string(), std::string("untrusted comment: x\n"), b64("Xd" + key.id + std::string(32, 'k')),
                                 b64("Ed" + key.id), file + key_line}) {
    EXPECT_FALSE(parse_public_key(bad).ok()) << bad;
  }
}

TEST(MinisignTest, TheBuiltInUpdateKeyIsABase64MinisignPublicKeyFile) {
  // The built-in key setting must be exactly 152 characters long, and decode_public_key_setting
  // must read it into a public key.
  EXPECT_EQ(std::string(shell::config::kUpdatePublicKey).size(), 152u);
  Result<MinisignPublicKey> key = decode_public_key_setting(shell::config::kUpdatePublicKey);
  EXPECT_TRUE(key.ok()) << key.error();
}

}  // namespace
}  // namespace quorvel::update
