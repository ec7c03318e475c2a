// The host manifest's exact bytes.
#include <gtest/gtest.h>

#include <algorithm>

#include "bridge/manifest.hpp"

namespace quorvel::bridge {
namespace {

// Builds the expected manifest around an already escaped path. Keys are in alphabetical order with
// two-space indentation, and there is no newline after the closing brace.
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
  // Each case pairs a path with how it must appear inside the JSON string. Backslashes and double
  // quotes gain a backslash, and a non-ASCII letter passes through unchanged.
  const std::vector<Case> cases = {
      {"/opt/quorvel/draftrelay", "/opt/quorvel/draftrelay"},
      {"C:\\Users\\Jö\\draftrelay.exe", "C:\\\\Users\\\\Jö\\\\draftrelay.exe"},
      {"/home/a \"b\"/draftrelay", "/home/a \\\"b\\\"/draftrelay"},
  };
  for (const Case& c : cases) {
    const std::string text = manifest_json(c.path);
    EXPECT_EQ(text, expected_manifest(c.written));
    // Eight newline characters make nine lines, which also rules out a trailing newline after the
    // final brace.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8);
  }
}

}  // namespace
}  // namespace quorvel::bridge
