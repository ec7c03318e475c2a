// The whole road as a browser takes it: Debian's chromium loads a small test
// extension, finds the host through the entry that `--register` made, starts
// draftrelay, sends it a draft and reads its reply. Skipped where chromium is
// not installed.
//
// The test extension cannot carry the product extension's identifier, so the
// registered manifest gets the test extension's origin in its place; every
// other byte, the path of the program included, stays as registered.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "bridge_runner.hpp"
#include "common/draft.hpp"

namespace quorvel::bridge::testing {
namespace {

namespace fs = std::filesystem;

// Derived from the public key in the extension's manifest (the first 16 bytes
// of its SHA-256, each hexadecimal digit written as a letter from a to p).
const char* const kTestExtensionId = "edaiogpkfbgfoheeijgmmenllkidided";
const char* const kChromium = "/usr/bin/chromium";
// A safety net for a browser that never sends; the test waits for files, not time.
constexpr auto kGiveUp = std::chrono::seconds(90);

std::vector<Draft> drafts_in(const fs::path& inbox) {
  std::vector<Draft> out;
  for (const std::string& name : entries(inbox)) {
    if (!name.ends_with(".json")) continue;
    auto d = parse_draft(read_file(inbox / name));
    if (d) out.push_back(*d);
  }
  return out;
}

TEST(Chromium, SendsADraftThroughTheRegisteredHostAndReadsTheReply) {
  if (access(kChromium, X_OK) != 0) GTEST_SKIP() << "chromium is not installed";
  TempFolder tmp;
  const fs::path config = tmp.path() / "config";
  const fs::path root = tmp.path() / "local";
  const fs::path inbox = root / "Kontavista" / "data" / "inbox";

  BridgeStart reg;
  reg.args = {"--register"};
  reg.env = {"XDG_CONFIG_HOME=" + config.string(), "LOCALAPPDATA=" + root.string()};
  BridgeRun registered = run_bridge(reg);
  ASSERT_EQ(registered.exit_code, 0) << registered.err;

  const fs::path manifest = root / "Kontavista" / "bridge" / "de.kontavista.bridge.json";
  std::string text = read_file(manifest);
  const std::string product = "kdhapmfoglbnjeiacmkpfohlgebnadjc";
  ASSERT_NE(text.find(product), std::string::npos);
  text.replace(text.find(product), product.size(), kTestExtensionId);
  { std::ofstream(manifest, std::ios::binary | std::ios::trunc) << text; }

  // Chromium looks for hosts in "NativeMessagingHosts" of its profile folder,
  // by default "chromium" in the configuration folder, where the entry was
  // made. Headless it would take a temporary profile, so the folder is named.
  const fs::path profile = config / "chromium";
  const std::string ext = "--load-extension=" + std::string(BRIDGE_TEST_EXTENSION_DIR);
  std::vector<std::string> args = {kChromium,
                                   "--headless",
                                   "--no-sandbox",
                                   "--disable-gpu",
                                   "--no-first-run",
                                   "--user-data-dir=" + profile.string(),
                                   ext,
                                   "--disable-extensions-except=" + std::string(BRIDGE_TEST_EXTENSION_DIR),
                                   "about:blank"};
  std::vector<std::string> env = {"HOME=" + tmp.path().string(), "LOCALAPPDATA=" + root.string(),
                                  "PATH=/usr/bin:/bin"};
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  // Its own process group, so that the browser and its helpers end together.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string log = (tmp.path() / "chromium.log").string();
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, kChromium, &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ASSERT_EQ(spawned, 0);

  std::vector<Draft> drafts;
  const auto deadline = std::chrono::steady_clock::now() + kGiveUp;
  while (std::chrono::steady_clock::now() < deadline) {
    drafts = drafts_in(inbox);
    if (drafts.size() >= 2) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(-pid, SIGTERM);
  int status = 0;
  for (int k = 0; k < 50 && waitpid(pid, &status, WNOHANG) == 0; ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  kill(-pid, SIGKILL);
  waitpid(pid, &status, 0);

  ASSERT_EQ(drafts.size(), 2u) << read_file(log);
  const Draft* first = nullptr;
  const Draft* second = nullptr;
  for (const Draft& d : drafts) (d.title.starts_with("reply ") ? second : first) = &d;
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->title, "  Erster Entwurf ");
  EXPECT_EQ(first->priceCents, 1250);
  EXPECT_EQ(first->link, "https://example.org/a");
  EXPECT_EQ(first->platform, "eBay");
  EXPECT_EQ(first->note, "ä€");
  // Chromium understood the reply frame and handed the extension its object.
  EXPECT_EQ(second->title, "reply {\"id\":\"" + first->id + "\",\"ok\":true}");
  EXPECT_EQ(entries(inbox).size(), 2u);  // no ".tmp" left
}

}  // namespace
}  // namespace quorvel::bridge::testing
