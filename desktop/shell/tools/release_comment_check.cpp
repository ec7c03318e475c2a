// The release step's question to the program's own readers: would the
// updater read the trusted comment that scripts/sign-release.sh is about to
// sign for <version> and <platform>? The script signs nothing the program
// would refuse, and the rule lives only in the updater's code.
//
//   release_comment_check <version> <platform>
//
// Prints the comment and exits 0 when the program reads it as that version
// and platform; else says why on standard error and exits 1 (2 on wrong use).
#include <cstdio>
#include <optional>
#include <string>

#include "desktop/shell/updater/release.hpp"
#include "desktop/shell/updater/version.hpp"

namespace update = quorvel::update;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: release_comment_check <version> <platform>\n");
    return 2;
  }
  const std::string version = argv[1], platform = argv[2];
  if (!update::parse_version(version)) {
    std::fprintf(stderr,
                 "release_comment_check: \"%s\" is not a version the program can read (MAJOR.MINOR.PATCH "
                 "with no leading v, optionally -pre.release and +build; numbers without leading zeros, none above "
                 "18446744073709551615)\n",
                 version.c_str());
    return 1;
  }
  const std::string comment = std::string(update::kReleaseCommentProgram) + " " + version + " " + platform;
  quorvel::Result<update::SignedRelease> read = update::parse_release_comment(comment);
  if (!read || read->version != version || read->platform != platform) {
    std::fprintf(stderr,
                 "release_comment_check: \"%s\" is not a platform name the program can read (letters, digits, "
                 ". _ -)\n",
                 platform.c_str());
    return 1;
  }
  std::printf("%s\n", comment.c_str());
  return 0;
}
