// Writing a draft file: the temporary name is opened exclusively, so a link
// planted under it cannot redirect the write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "bridge/draft_file.hpp"
#include "bridge_runner.hpp"

namespace quorvel::bridge {
namespace {

namespace fs = std::filesystem;
using testing::entries;
using testing::read_file;
using testing::TempFolder;

// Fixed values, so every call returns an equal draft and serialize_draft(sample()) gives the same
// bytes each time. The id also names the stored file, "<id>.json".
Draft sample() {
  Draft d;
  d.id = "0b6a5f8e-3c1d-4e2f-9a7b-1c2d3e4f5a6b";
  d.title = "Lampe";
  d.priceCents = 1;
  d.receivedAt = "2026-03-01T08:05:09.500+00:00";
  return d;
}

// The inbox and its two parent folders do not exist yet. So this checks that write_draft_file
// creates missing folders and that no "<id>.tmp" remains beside the result.
TEST(WriteDraftFile, CreatesTheInboxAndLeavesOnlyTheJsonFile) {
  TempFolder tmp;
  const fs::path inbox = tmp.path() / "a" / "b" / "inbox";
  ASSERT_TRUE(write_draft_file(inbox, sample()));
  EXPECT_EQ(entries(inbox), std::vector<std::string>{sample().id + ".json"});
  EXPECT_EQ(read_file(inbox / (sample().id + ".json")), serialize_draft(sample()));
}

TEST(WriteDraftFile, RefusesToWriteThroughAnythingAlreadyUnderTheTemporaryName) {
  TempFolder tmp;
  const fs::path inbox = tmp.path() / "inbox";
  const fs::path victim = tmp.path() / "victim";
  fs::create_directories(inbox);
  // Each case plants something at "<id>.tmp" before the write. The write must fail rather than
  // follow a link to the victim, create the target of a dangling link, or replace a file that is
  // already there.
  struct Case {
    const char* name;
    void (*plant)(const fs::path& tmp_file, const fs::path& victim);
  };
  const std::vector<Case> cases = {
      {"a link to another file", [](const fs::path& t, const fs::path& v) { fs::create_symlink(v, t); }},
      {"a dangling link", [](const fs::path& t, const fs::path& v) { fs::create_symlink(v.string() + ".new", t); }},
      {"a file", [](const fs::path& t, const fs::path&) { std::ofstream(t) << "older"; }},
  };
  // The victim is rewritten at the start of each case, so no case can pass on content left by an
  // earlier one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    { std::ofstream(victim) << "keep me"; }
    const fs::path tmp_file = inbox / (sample().id + ".tmp");
    c.plant(tmp_file, victim);
    auto written = write_draft_file(inbox, sample());
    EXPECT_FALSE(written);
    EXPECT_EQ(read_file(victim), "keep me");
    EXPECT_FALSE(fs::exists(victim.string() + ".new"));
    EXPECT_FALSE(fs::exists(inbox / (sample().id + ".json")));
    // Removes the planted entry itself (for a link, the link and not its target) so the next case
    // can plant at the same name.
    fs::remove(tmp_file);
  }
}

// lstat reports a link's own mode rather than its target's. Masking with 07777 drops the file-type
// bits and keeps the permission and special bits.
mode_t mode_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(WriteDraftFile, MakesNewFoldersAndTheDraftPrivateWhateverTheUmask) {
  // With umask 0277, a folder made with mode 0777 would come out 0500 and a file made with 0666
  // would come out 0400. Getting 0700 and 0600 therefore shows that the modes are set whatever the
  // umask.
  for (mode_t mask : {mode_t{022}, mode_t{000}, mode_t{0277}}) {
    SCOPED_TRACE(mask);
    TempFolder tmp;
    const fs::path inbox = tmp.path() / "Kontavista" / "data" / "inbox";
    // The umask is restored before ASSERT_TRUE, so a failure cannot leave the test process running
    // under mask 0277.
    mode_t old = ::umask(mask);
    auto written = write_draft_file(inbox, sample());
    ::umask(old);
    ASSERT_TRUE(written) << written.error();
    for (const fs::path& folder : {tmp.path() / "Kontavista", tmp.path() / "Kontavista" / "data", inbox}) {
      EXPECT_EQ(mode_of(folder), 0700u) << folder;
    }
    EXPECT_EQ(mode_of(inbox / (sample().id + ".json")), 0600u);
  }
}

// Only folders the write creates are made private. An inbox that already exists keeps its 0750,
// while the new draft still gets 0600.
TEST(WriteDraftFile, LeavesTheModeOfAnExistingInboxAsItIs) {
  TempFolder tmp;
  const fs::path inbox = tmp.path() / "inbox";
  fs::create_directories(inbox);
  ASSERT_EQ(::chmod(inbox.c_str(), 0750), 0);
  ASSERT_TRUE(write_draft_file(inbox, sample()));
  EXPECT_EQ(mode_of(inbox), 0750u);
  EXPECT_EQ(mode_of(inbox / (sample().id + ".json")), 0600u);
}

}  // namespace
}  // namespace quorvel::bridge
