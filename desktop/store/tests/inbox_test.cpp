// Listing the inbox when it holds more than drafts: whatever anyone put there
// under a ".json" name (a pipe, a socket, a device, a folder, a huge file) is
// passed over without blocking, and the drafts beside it are listed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>

#include "desktop/store/inbox.hpp"
#include "desktop/store/load_data.hpp"
#include "desktop/store/tests/second_window_process.hpp"
#include "desktop/store/tests/store_fixture.hpp"

namespace quorvel::testing {
namespace {

constexpr const char* kGoodId = "3f1c9a52-7d1e-4b8a-9c0e-2f5d6b7a8c9d";

class InboxTest : public StoreTest {
 public:
  fs::path inbox() const { return data_folder() / "inbox"; }

  void write_draft(const std::string& name, std::string bytes) {
    std::ofstream(inbox() / name, std::ios::binary) << bytes;
  }

  static std::string good_draft() {
    Draft d;
    d.id = kGoodId;
    d.title = "Lampe";
    d.priceCents = 1250;
    d.receivedAt = "2026-12-01T10:00:00+00:00";
    return serialize_draft(d);
  }

  // The entries of the inbox with their kinds, to see that nothing went.
  std::vector<std::string> inbox_entries() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(inbox())) {
      out.push_back(e.path().filename().string() + ":" + std::to_string(static_cast<int>(e.symlink_status().type())));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

// Ends the test process if listing blocks: a hanging test must fail, not wait
// for ever. Each test runs in a process of its own.
class Deadline {
 public:
  explicit Deadline(unsigned seconds) { ::alarm(seconds); }
  ~Deadline() { ::alarm(0); }
};

TEST_F(InboxTest, PassesOverEverythingButRegularFilesWithoutBlockingAndDeletesNothing) {
  const fs::path elsewhere = root_ / "woanders";
  struct Case {
    const char* name;
    std::function<void(const fs::path& entry)> plant;
  };
  const std::vector<Case> cases = {
      {"a named pipe without a writer", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
      {"a link to a folder", [&](const fs::path& p) { fs::create_symlink(elsewhere, p); }},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
      {"a socket",
       [](const fs::path& p) {
         int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         ASSERT_GE(fd, 0);
         sockaddr_un addr{};
         addr.sun_family = AF_UNIX;
         ASSERT_LT(p.string().size(), sizeof addr.sun_path);
         std::strcpy(addr.sun_path, p.c_str());
         ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
         ::close(fd);
       }},
      {"a sparse file of 1 GB",
       [](const fs::path& p) {
         int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
         ::close(fd);
       }},
      {"a draft padded one byte beyond the largest the bridge writes",
       [](const fs::path& p) {
         std::string bytes = good_draft();
         bytes.replace(bytes.find(kGoodId), 36, "5e0a7b1c-2d3e-4f50-8a6b-7c8d9e0f1a2b");
         bytes.resize(kMaxDraftFileBytes + 1, ' ');
         std::ofstream(p, std::ios::binary) << bytes;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    fs::create_directories(inbox());
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere / "drin.json") << good_draft();
    write_draft(std::string(kGoodId) + ".json", good_draft());
    c.plant(inbox() / "fremd.json");
    const std::vector<std::string> before = inbox_entries();

    Deadline deadline(30);
    auto loaded = load_data(state());
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    ASSERT_EQ(loaded->drafts.size(), 1u);
    EXPECT_EQ(serialize_draft(loaded->drafts[0]), good_draft());
    EXPECT_EQ(inbox_entries(), before);
    EXPECT_TRUE(fs::exists(elsewhere / "drin.json"));
  }
}

TEST_F(InboxTest, DiscardsADraftFromTheFileItWasListedFromAndNothingElse) {
  const std::string id = kGoodId;
  const std::string other_draft = [] {
    Draft d;
    d.id = "5e0a7b1c-2d3e-4f50-8a6b-7c8d9e0f1a2b";
    d.title = "Vase";
    d.receivedAt = "2026-12-02T10:00:00+00:00";
    return serialize_draft(d);
  }();
  auto fifo = [this](const std::string& name) { ASSERT_EQ(::mkfifo((inbox() / name).c_str(), 0600), 0); };
  struct Case {
    const char* name;
    std::function<void()> plant;
    const char* error;                 // nullptr: discarded
    std::vector<std::string> remains;  // inbox entries afterwards, with their kinds
  };
  const std::string regular = ":" + std::to_string(static_cast<int>(fs::file_type::regular));
  const std::string pipe = ":" + std::to_string(static_cast<int>(fs::file_type::fifo));
  const std::string folder = ":" + std::to_string(static_cast<int>(fs::file_type::directory));
  const std::vector<Case> cases = {
      {"a draft in a copied file", [&] { write_draft("Kopie von Lampe.json", good_draft()); }, nullptr, {}},
      {"a pipe under the draft's id beside its own file",
       [&] {
         fifo(id + ".json");
         write_draft("lampe.json", good_draft());
       },
       nullptr,
       {id + ".json" + pipe}},
      {"a folder under the id and no draft",
       [&] { fs::create_directory(inbox() / (id + ".json")); },
       "No such file or directory",
       {id + ".json" + folder}},
      {"a pipe under the id and no draft", [&] { fifo(id + ".json"); }, "No such file or directory",
       {id + ".json" + pipe}},
      {"only another draft",
       [&] { write_draft("5e0a7b1c-2d3e-4f50-8a6b-7c8d9e0f1a2b.json", other_draft); },
       "No such file or directory",
       {"5e0a7b1c-2d3e-4f50-8a6b-7c8d9e0f1a2b.json" + regular}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    fs::create_directories(inbox());
    c.plant();

    Deadline deadline(30);
    Status discarded = discard_draft(id);
    if (c.error) {
      ASSERT_FALSE(discarded.ok());
      EXPECT_EQ(discarded.error(), c.error);
    } else {
      ASSERT_TRUE(discarded.ok()) << discarded.error();
    }
    EXPECT_EQ(inbox_entries(), c.remains);
    auto drafts = list_drafts();
    ASSERT_TRUE(drafts.ok()) << drafts.error();
    EXPECT_EQ(std::count_if(drafts->begin(), drafts->end(), [&](const Draft& d) { return d.id == id; }), 0);
  }
}

// An import that fails, or whose window is killed, on its way leaves the draft
// in the inbox, and the tries after it make it one article in all: before the
// commit nothing is stored and the next try stores it; after the commit
// (killed, or the file cannot be deleted) the next tries store nothing more,
// answer the stored article, and delete the file once they can.
TEST_F(InboxTest, AnImportThatFailsOrIsKilledOnTheWayLeavesTheDraftForTheNextTry) {
  fs::path file;  // in each case's own data folder
  const DraftSteps undeletable{[](const char*) {
    errno = EACCES;
    return -1;
  }};
  struct Case {
    const char* name;
    std::function<std::string()> fail_once;  // makes one import fail; answers what it answered
    std::function<void()> mend;
    std::int64_t stored;  // articles stored by the failed import
  };
  const std::vector<Case> cases = {
      {"the database refuses the history entry",
       [&] {
         refuse_history_entries();
         auto saved = save_draft(state(), kGoodId);
         return saved.ok() ? "ok" : saved.error();
       },
       [&] { exec("DROP TRIGGER refuse_history"); }, 0},
      {"another window's import is killed while it waits for the write lock",
       [&] {
         // This window holds the write lock, so the other one waits with the
         // draft claimed until it is killed.
         exec("BEGIN IMMEDIATE");
         SecondWindow other({"import", kGoodId});
         // The claim shows as a lock on the draft's file that cannot be had.
         int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
         bool claimed = false;
         for (int i = 0; i < 30000 && !claimed && fd >= 0; ++i) {
           if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
             ::flock(fd, LOCK_UN);
             ::usleep(1000);
           } else {
             claimed = errno == EWOULDBLOCK;
           }
         }
         if (fd >= 0) ::close(fd);
         const bool killed = other.finish(SIGKILL) == -1;
         exec("ROLLBACK");
         return std::string(claimed && killed ? "killed while claimed" : "never claimed");
       },
       [] {}, 0},
      {"another window is killed after its commit, before it deletes the file",
       [&] {
         SecondWindow other({"import-killed", kGoodId});
         const std::string said = other.line();
         return other.finish() == -1 && said.empty() ? std::string("killed") : "answered " + said;
       },
       [] {}, 1},
      {"the file cannot be deleted, twice",
       [&] {
         std::string answers;
         for (int i = 0; i < 2; ++i) {
           // Stored the first time and found the second; either way the
           // import happened, so it answers the article.
           auto saved = save_draft(state(), kGoodId, undeletable);
           answers += saved.ok() && saved->id == kGoodId ? "answered the article;" : "failed;";
         }
         EXPECT_EQ(answers, "answered the article;answered the article;");
         return answers;
       },
       [] {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    state();
    fs::create_directories(inbox());
    file = inbox() / (std::string(kGoodId) + ".json");
    write_draft(file.filename().string(), good_draft());

    const std::string failed = c.fail_once();
    EXPECT_EQ(failed.find("ok"), std::string::npos) << failed;
    EXPECT_NE(failed, "never claimed");
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(count("SELECT count(*) FROM articles"), c.stored);
    EXPECT_EQ(count("SELECT count(*) FROM history"), c.stored);

    c.mend();
    auto saved = save_draft(state(), kGoodId);
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(saved->id, kGoodId);
    EXPECT_EQ(saved->input.name, "Lampe");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(count("SELECT count(*) FROM articles"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM history"), 1);
    EXPECT_EQ(save_draft(state(), kGoodId).error(), "Entwurf nicht gefunden");
  }
}

// A draft whose article is stored (the file outlived the import) is no longer
// offered, and its file goes unless a window that imports it holds it just
// then; that window deletes it itself.
TEST_F(InboxTest, ADraftWhoseArticleIsStoredLeavesTheListAndTheInbox) {
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "held by a window importing it" : "held by nobody");
    TearDown();
    SetUp();
    state();
    fs::create_directories(inbox());
    const fs::path file = inbox() / "lampe.json";
    write_draft(file.filename().string(), good_draft());
    write_draft("vase.json", [] {
      Draft d;
      d.id = "5E0A7B1C2D3E4F508A6B7C8D9E0F1A2B";  // another spelling, its article not stored
      d.title = "Vase";
      d.receivedAt = "2026-12-02T10:00:00+00:00";
      return serialize_draft(d);
    }());
    auto stored = save_draft(state(), kGoodId, DraftSteps{[](const char*) {
                               errno = EBUSY;
                               return -1;
                             }});
    ASSERT_TRUE(stored.ok()) << stored.error();
    EXPECT_EQ(stored->id, kGoodId);
    ASSERT_TRUE(fs::exists(file));

    int fd = held ? ::open(file.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (held) {
      ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    }
    auto loaded = load_data(state());
    if (fd >= 0) ::close(fd);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    ASSERT_EQ(loaded->articles.size(), 1u);
    EXPECT_EQ(loaded->articles[0].id, kGoodId);
    ASSERT_EQ(loaded->drafts.size(), 1u);
    EXPECT_EQ(loaded->drafts[0].title, "Vase");
    EXPECT_EQ(fs::exists(file), held);
    EXPECT_TRUE(fs::exists(inbox() / "vase.json"));

    // The other spelling becomes its article under the usual form.
    auto vase = save_draft(state(), "5E0A7B1C2D3E4F508A6B7C8D9E0F1A2B");
    ASSERT_TRUE(vase.ok()) << vase.error();
    EXPECT_EQ(vase->id, "5e0a7b1c-2d3e-4f50-8a6b-7c8d9e0f1a2b");
  }
}

TEST_F(InboxTest, ReadsADraftFileOfExactlyTheLargestSizeTheBridgeWrites) {
  fs::create_directories(inbox());
  std::string bytes = good_draft();
  bytes.resize(kMaxDraftFileBytes, ' ');  // white space may follow the value
  write_draft("gross.json", bytes);
  auto drafts = list_drafts();
  ASSERT_TRUE(drafts.ok()) << drafts.error();
  ASSERT_EQ(drafts->size(), 1u);
  EXPECT_EQ((*drafts)[0].id, kGoodId);
}

}  // namespace
}  // namespace quorvel::testing
