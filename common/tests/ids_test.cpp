/*
 * Tests identifier generation and the two checks. is_identifier accepts only the lower-case
 * 36-character hyphenated form, and is_random_identifier also requires what new_id always sets.
 */
#include "common/ids.hpp"

#include <gtest/gtest.h>

#include <set>

namespace quorvel {
namespace {

TEST(NewId, IsALowerCaseVersionFourUuid) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    std::string id = new_id();
    ASSERT_TRUE(is_identifier(id)) << id;
    // Index 14 is the first digit of the third group, the version digit. Index 19 is the first
    // digit of the fourth group, which must be 8, 9, a or b.
    EXPECT_EQ(id[14], '4') << id;
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
    seen.insert(id);
  }
  // A thousand distinct ids show that the loop produced no repeats.
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(IsIdentifier, AcceptsOnlyTheCanonicalForm) {
  // The cases cover upper case, one character short, a wrong separator, a path-like text and the
  // empty text.
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"1b9d6bcd-bbfd-4b2d-9b5d-ab8dfbbd4bed", true},
      {"1B9D6BCD-BBFD-4B2D-9B5D-AB8DFBBD4BED", false},
      {"1b9d6bcd-bbfd-4b2d-9b5d-ab8dfbbd4be", false},
      {"1b9d6bcdxbbfd-4b2d-9b5d-ab8dfbbd4bed", false},
      {"../../etc/passwd-0000-0000-000000000", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_identifier(c.text), c.ok) << c.text;
}

TEST(IsRandomIdentifier, AcceptsOnlyWhatNewIdCanProduce) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"1b9d6bcd-bbfd-4b2d-9b5d-ab8dfbbd4bed", true},
      {"1b9d6bcd-bbfd-4b2d-8b5d-ab8dfbbd4bed", true},
      {"1b9d6bcd-bbfd-4b2d-bb5d-ab8dfbbd4bed", true},
      {"1b9d6bcd-bbfd-1b2d-9b5d-ab8dfbbd4bed", false},  // version 1
      {"1b9d6bcd-bbfd-4b2d-7b5d-ab8dfbbd4bed", false},  // another variant
      {"1b9d6bcd-bbfd-4b2d-cb5d-ab8dfbbd4bed", false},
      {"1B9D6BCD-BBFD-4B2D-9B5D-AB8DFBBD4BED", false},
      {"1b9d6bcd-bbfd-4b2d-9b5d-ab8dfbbd4be", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_random_identifier(c.text), c.ok) << c.text;
  // Every freshly made id must pass the stricter check too.
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(is_random_identifier(new_id()));
}

}  // namespace
}  // namespace quorvel
