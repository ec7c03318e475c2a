// Release versions and their order, the release description, and the signed
// comment that binds a package to one version and platform: only a strictly
// newer release is an update.
#include <gtest/gtest.h>

#include "desktop/shell/updater/release.hpp"
#include "desktop/shell/updater/version.hpp"

namespace quorvel::update {
namespace {

// Each pair is compared in both directions. Numeric fields compare as numbers, so 0.10.0 ranks
// above 0.9.9. A pre-release ranks below its release. A numeric identifier ranks below an
// alphanumeric one, so "1" comes before "alpha". With an equal prefix, the shorter identifier list
// ranks lower. Build metadata is ignored, so 0.3.0+build.7 equals 0.3.0.
TEST(VersionTest, OrdersReleasesByPrecedence) {
  struct Case {
    const char* a;
    const char* b;
    // Expected sign of compare_versions(a, b): -1, 0 or 1.
    int order;
  } cases[] = {
      {"0.2.1", "0.2.1", 0},        {"0.2.2", "0.2.1", 1},          {"0.10.0", "0.9.9", 1},
      {"1.0.0", "0.99.99", 1},      {"0.3.0-beta.1", "0.3.0", -1},  {"0.3.0-beta.2", "0.3.0-beta.10", -1},
      {"0.3.0-alpha", "0.3.0-beta", -1}, {"0.3.0-1", "0.3.0-alpha", -1}, {"0.3.0-beta", "0.3.0-beta.1", -1},
      {"0.3.0+build.7", "0.3.0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    auto a = parse_version(c.a), b = parse_version(c.b);
    ASSERT_TRUE(a && b);
    int got = compare_versions(*a, *b);
    // Reduces whatever magnitude compare_versions returns to its sign, so only the direction is
    // checked; a result of 7 gives 1 - 0 = 1.
    EXPECT_EQ((got > 0) - (got < 0), c.order);
    int back = compare_versions(*b, *a);
    // The swapped comparison must give the opposite sign, so the ordering is antisymmetric; pairs
    // of equal precedence must give 0 both ways.
    EXPECT_EQ((back > 0) - (back < 0), -c.order);
  }
}

TEST(VersionTest, RefusesTextsThatAreNoVersion) {
  // These are refused: too few or too many fields, a leading zero in a numeric field or numeric
  // pre-release identifier, an empty pre-release, build part or identifier, surrounding blanks, a
  // leading sign or "v"/"V", and a twenty-digit field.
  for (const char* bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3-a..b", "1.2.3-01", " 1.2.3",
                          "1.2.3 ", "-1.2.3", "1.2.3+", "99999999999999999999.0.0", "v0.3.0", "V1.0.0"}) {
    EXPECT_FALSE(parse_version(bad).has_value()) << bad;
  }
}

TEST(ReleaseTest, OffersOnlyANewerReleaseWithAPackageForThisPlatform) {
  const char* current = "0.2.1";
  // Builds a description with one platform entry holding a url and a signature.
  auto described = [](const char* version, const char* platform) {
    return std::string(R"({"version":")") + version + R"(","notes":"Neu","platforms":{")" + platform +
           R"(":{"url":"https://example.invalid/k","signature":"c2ln"}}})";
  };
  struct Case {
    const char* name;
    std::string json;
    bool offered;
  } cases[] = {
      {"newer", described("0.3.0", "linux-x86_64"), true},
      {"equal", described("0.2.1", "linux-x86_64"), false},
      {"older", described("0.2.0", "linux-x86_64"), false},
      {"newer pre-release of the current version", described("0.2.1-rc.1", "linux-x86_64"), false},
      {"newer, other platform only", described("0.3.0", "windows-x86_64"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Parsing for linux-x86_64 must succeed even when only another platform is listed; that case
    // is only not offered.
    Result<ReleaseDescription> release = parse_release(c.json, "linux-x86_64");
    ASSERT_TRUE(release.ok()) << release.error();
    // The Result fails only when a version cannot be read. Otherwise it holds an empty optional
    // when the release is not newer or has no package here. Here 0.2.1-rc.1 ranks below the
    // running 0.2.1.
    auto offered = newer_release(*release, current);
    ASSERT_TRUE(offered.ok()) << offered.error();
    EXPECT_EQ(offered->has_value(), c.offered);
    if (c.offered) {
      // The description's signature text is expected back as "sig", so parse_release converts it
      // rather than keeping it verbatim.
      EXPECT_EQ((*offered)->signature, "sig");
    }
  }
}

TEST(ReleaseTest, RefusesAnInvalidDescription) {
  for (const char* bad : {"", "[]", "{}", R"({"version":"0.3.0"})", R"({"version":3,"platforms":{}})",
                          R"({"version":"0.3.0","platforms":{"linux-x86_64":{"signature":"c2ln"}}})",
                          R"({"version":"0.3.0","platforms":{"linux-x86_64":{"url":"https://x","signature":"%%"}}})",
                          R"({"version":"0.3.0","platforms":{"linux-x86_64":"https://x"}})"}) {
    // Refused: no object, no version or platforms, a numeric version, a platform entry without url
    // or not an object, and a signature that cannot be converted.
    EXPECT_FALSE(parse_release(bad, "linux-x86_64").ok()) << bad;
  }
  for (const char* version : {"neu", "v0.3.0", "V1.0.0"}) {
    SCOPED_TRACE(version);
    Result<ReleaseDescription> unreadable =
        parse_release(std::string(R"({"version":")") + version + R"(","platforms":{}})", "linux-x86_64");
    // A version text that is no version still parses as a description; newer_release must then
    // fail rather than report "not newer".
    ASSERT_TRUE(unreadable.ok());
    EXPECT_FALSE(newer_release(*unreadable, "0.2.1").ok());
  }
}

// The signed comment's one form binds the package to the offered version
// (newer than the running one) and to this platform.
TEST(ReleaseTest, AcceptsOnlyASignedCommentNamingTheOfferedVersionAndThisPlatform) {
  struct Case {
    const char* comment;
    const char* offered;
    const char* error;  // empty when accepted, else part of the text
  } cases[] = {
      {"kontavista 0.3.0 linux-x86_64", "0.3.0", ""},
      {"kontavista 0.3.0-rc.1+build.7 linux-x86_64", "0.3.0-rc.1+build.7", ""},
      {"kontavista 1.0.0 linux-x86_64", "1.0.0", ""},
      {"kontavista 0.3.0+build.7 linux-x86_64", "0.3.0+build.8", "signiert, angeboten wird es als Version"},
      {"kontavista 0.3.0 linux-x86_64", "v0.3.0", "signiert, angeboten wird es als Version"},
      {"kontavista 0.2.0 linux-x86_64", "0.3.0", "für Version 0.2.0 signiert"},
      {"kontavista 0.2.1 linux-x86_64", "0.2.1", "nicht neuer als die installierte Version 0.2.1"},
      {"kontavista 0.2.1-rc.2 linux-x86_64", "0.2.1-rc.2", "nicht neuer"},
      {"kontavista 0.3.0 linux-aarch64", "0.3.0", "Plattform \"linux-aarch64\""},
      {"kontavista 0.3.0 Linux-x86_64", "0.3.0", "Plattform \"Linux-x86_64\""},
      {"", "0.3.0", "hat nicht die Form"},
      {"kontavista 0.3.0 linux-x86_64\n", "0.3.0", "hat nicht die Form"},
      {"kontavista 0.3.0 linux-x86_64\r", "0.3.0", "hat nicht die Form"},
      {"kontavista 0.3.0 linux-x86_64 linux-x86_64", "0.3.0", "hat nicht die Form"},
      {"kontavista 0.3.0  linux-x86_64", "0.3.0", "hat nicht die Form"},
      {"kontavista-desktop 0.3.0 linux-x86_64", "0.3.0", "hat nicht die Form"},
      {"kontavista 0.3.0-01 linux-x86_64", "0.3.0-01", "hat nicht die Form"},
      {"kontavista v0.3.0 linux-x86_64", "v0.3.0", "hat nicht die Form"},
      {"kontavista V1.0.0 linux-x86_64", "V1.0.0", "hat nicht die Form"},
      {"kontavista 0.3.0 linux x86_64", "0.3.0", "hat nicht die Form"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    // The offered release carries the version under test; the running version is 0.2.1.
    ReleaseDescription release{c.offered, "", "", "https://example.invalid/k", "sig"};
    // The comment must be "kontavista", version and platform, separated by single spaces with
    // nothing after. The version must equal the offered text exactly, so differing build metadata
    // fails. It must be newer than 0.2.1, and the platform matches case-sensitively.
    Status checked = check_release_comment(c.comment, release, "0.2.1", "linux-x86_64");
    EXPECT_EQ(checked.ok(), std::string(c.error).empty()) << (checked.ok() ? "" : checked.error());
    if (!checked.ok()) {
      // Each refusal must name its reason; the expected fragment must appear in the message.
      EXPECT_NE(checked.error().find(c.error), std::string::npos) << checked.error();
    }
  }
}

}  // namespace
}  // namespace quorvel::update
