// The host manifest's exact bytes, and paths of arbitrary bytes made into
// UTF-8 text for it.
#include <gtest/gtest.h>

#include <algorithm>

#include "bridge/manifest.hpp"

namespace quorvel::bridge {
namespace {

std::string expected_manifest(const std::string& path_json) {
  return "{\n"
         "  \"allowed_origins\": [\n"
         "    \"chrome-extension://kdhapmfoglbnjeiacmkpfohlgebnadjc/\"\n"
         "  ],\n"
         "  \"description\": \"Quorvel manueller Entwurf\",\n"
         "  \"name\": \"de.kontavista.bridge\",\n"
         "  \"path\": \"" +
         path_json +
         "\",\n"
         "  \"type\": \"stdio\"\n"
         "}";
}

TEST(ManifestJson, IsNineLinesWithThePathEscaped) {
  struct Case {
    std::string path;
    std::string written;
  };
  const std::vector<Case> cases = {
      {"/opt/quorvel/draftrelay", "/opt/quorvel/draftrelay"},
      {"C:\\Users\\Jö\\draftrelay.exe", "C:\\\\Users\\\\Jö\\\\draftrelay.exe"},
      {"/home/a \"b\"/draftrelay", "/home/a \\\"b\\\"/draftrelay"},
  };
  for (const Case& c : cases) {
    const std::string text = manifest_json(c.path);
    EXPECT_EQ(text, expected_manifest(c.written));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8);
  }
}

TEST(LossyUtf8, ReplacesEachIllFormedPartWithOneReplacementCharacter) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"valid text", "/home/jö/€/😀", "/home/jö/€/😀"},
      {"a stray continuation byte", "a\x80z", "a" + r + "z"},
      {"a byte never used", "a\xFFz", "a" + r + "z"},
      {"a truncated three-byte sequence", "a\xE2\x82z", "a" + r + "z"},
      {"a truncated sequence at the end", "a\xF0\x9F\x98", "a" + r},
      {"an overlong encoding", "\xC0\xAF", r + r},
      {"an encoded surrogate", "\xED\xA0\x80", r + r + r},
      {"two bad bytes in a row", "\xFF\xFE", r + r},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lossy_utf8(c.bytes), c.text);
  }
}

}  // namespace
}  // namespace quorvel::bridge
