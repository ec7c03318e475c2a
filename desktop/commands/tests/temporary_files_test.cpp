// The program's temporary files across runs: the real kontavista-invoke is
// ended by the system in the middle of a safety copy, and the next start
// removes what that run left, while files that live writers in other
// processes still hold, and every other file, stay.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/ids.hpp"
#include "common/tests/child_process.hpp"
#include "common/tests/lookalike_files.hpp"
#include "desktop/commands/tests/driver.hpp"
#include "desktop/store/atomic_file.hpp"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using testing::Driver;
using testing::TempFolder;
using testing::call;

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

bool is_present(const fs::path& path) { return fs::exists(fs::symlink_status(path)); }

bool is_temp_name(const std::string& name) {
  static const std::regex form(R"(\.quorvel-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\.tmp)");
  return std::regex_match(name, form);
}

// A second process in the middle of copying a file through the program's own
// writer: it has written the first bytes and waits until it is told to go on.
ssize_t write_then_wait(int fd, const void* bytes, std::size_t size) {
  static bool waited = false;
  if (waited) return ::write(fd, bytes, size);
  waited = true;
  ssize_t n = ::write(fd, bytes, size > 1 ? size / 2 : size);
  testing::PausedChild::pause();
  return n;
}

bool copy_pausing_halfway(const fs::path& source, const fs::path& target) {
  FileSteps steps;
  steps.write = &write_then_wait;
  return copy_file_whole(source, target, steps).ok();
}

void set_user_version(const fs::path& db_file, int version) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(db_file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, ("PRAGMA user_version=" + std::to_string(version)).c_str(), nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

int user_version(const fs::path& db_file) {
  sqlite3* db = nullptr;
  sqlite3_stmt* st = nullptr;
  int version = -1;
  if (sqlite3_open(db_file.c_str(), &db) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
    version = sqlite3_column_int(st, 0);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return version;
}

TEST(TemporaryFiles, AStartRemovesThoseOfAKilledRunButNotThoseStillWrittenNorAnyOtherFile) {
  TempFolder root;
  const fs::path data = root.path() / "Kontavista" / "data";
  const fs::path copies = data / "safety-backups";
  const fs::path db_file = data / "kontavista.db";
  constexpr rlim_t kLimit = 64 * 1024;
  {
    Driver d(root.path());
    for (int i = 0; i < 200; ++i) {
      std::string answer = d.call(call(
          "create_article",
          R"({"input":{"name":"Artikel )" + std::to_string(i) +
              R"(","category":"Kleidung","platform":"Vinted","sourceUrl":"","sku":"","notes":"Ein längerer )"
              R"(Text, damit die Datenbank groß genug wird.","status":"Im Bestand","purchasedAt":"2026-01-02",)"
              R"("listedAt":"","askingPriceCents":4500,"purchasePriceCents":1200,"purchaseShippingCents":0,)"
              R"("preparationCents":0,"packagingCents":0,"otherCostsCents":0}})"));
      ASSERT_EQ(answer.rfind(R"({"ok":)", 0), 0u) << answer;
    }
  }
  ASSERT_GT(fs::file_size(db_file), 2 * kLimit);

  // An older schema makes the next start copy the database before it
  // migrates; that start is ended in the middle of the copy.
  set_user_version(db_file, 1);
  {
    std::optional<Driver> killed;
    {
      testing::FileSizeLimit limit(kLimit, testing::PastTheLimit::EndsTheProcess);
      killed.emplace(root.path());
    }
  }
  std::set<std::string> left = names_in(copies);
  ASSERT_EQ(left.size(), 1u);
  const std::string killed_copy = *left.begin();
  ASSERT_TRUE(is_temp_name(killed_copy)) << killed_copy;
  EXPECT_EQ(fs::file_size(copies / killed_copy), kLimit);
  EXPECT_EQ(user_version(db_file), 1);

  // Two copies that other processes are writing right now, one in each of
  // the program's folders.
  const std::set<std::string> data_before = names_in(data);
  testing::PausedChild into_copies(
      [&] { return copy_pausing_halfway(db_file, copies / "kontavista-20260101-000000-pre-import-x.db"); });
  testing::PausedChild into_data([&] { return copy_pausing_halfway(db_file, data / "kopie.db"); });
  std::set<std::string> held;
  for (const auto& name : names_in(copies)) {
    if (name != killed_copy) held.insert("safety-backups/" + name);
  }
  for (const auto& name : names_in(data)) {
    if (!data_before.count(name)) held.insert(name);
  }
  ASSERT_EQ(held.size(), 2u);

  // Left by a run killed earlier, with the program's own pattern.
  const std::string planted = ".quorvel-" + new_id() + ".tmp";
  std::ofstream(data / planted) << "halb";
  std::ofstream(copies / planted) << "halb";

  // Other files, some with names much like the program's own.
  const fs::path elsewhere = root.path() / "fremd.txt";
  std::ofstream(elsewhere) << "fremd";
  const std::string id = new_id();
  testing::PlantedEntries kept;
  for (const fs::path& folder : {data, copies}) {
    testing::PlantedEntries in_folder = testing::plant_lookalikes(
        folder, ".quorvel-", {".quorvel-notizen.tmp", "quorvel-" + id + ".tmp", id + ".tmp"}, elsewhere);
    kept.insert(kept.end(), in_folder.begin(), in_folder.end());
  }

  {
    Driver d(root.path());
    EXPECT_EQ(d.call(call("data_path")), R"({"ok":")" + db_file.string() + R"("})");
  }
  EXPECT_EQ(user_version(db_file), 2);
  EXPECT_FALSE(is_present(copies / killed_copy));
  EXPECT_FALSE(is_present(data / planted));
  EXPECT_FALSE(is_present(copies / planted));
  for (const std::string& name : held) EXPECT_TRUE(is_present(data / name)) << name;
  for (const auto& [path, type] : kept) EXPECT_EQ(fs::symlink_status(path).type(), type) << path;
  EXPECT_EQ(fs::file_size(elsewhere), 5u);

  // The writers were not disturbed: each finishes its copy.
  EXPECT_TRUE(into_copies.finish());
  EXPECT_TRUE(into_data.finish());
  EXPECT_EQ(fs::file_size(data / "kopie.db"), fs::file_size(copies / "kontavista-20260101-000000-pre-import-x.db"));
  for (const std::string& name : held) EXPECT_FALSE(is_present(data / name)) << name;
  // The start's own safety copy is whole, and none of its temporary files stayed.
  int own_copies = 0;
  for (const auto& name : names_in(copies)) {
    if (name.find("-pre-migration-") != std::string::npos) ++own_copies;
  }
  EXPECT_EQ(own_copies, 1);
}

}  // namespace
}  // namespace quorvel
