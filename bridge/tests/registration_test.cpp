// `--register` and `--unregister` run as a user would run them, under a
// temporary home, configuration folder and data root.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "bridge/io.hpp"
#include "bridge/manifest.hpp"
#include "bridge_runner.hpp"

namespace quorvel::bridge::testing {
namespace {

namespace fs = std::filesystem;

// The file name both browsers look up, also used for the manifest in the bridge folder.
const char* const kEntryName = "de.kontavista.bridge.json";

// A plain file at `p`, with its parent folders.
void file_in_the_way(const fs::path& p) {
  // The parents are made first because std::ofstream does not create folders. The fixed content
  // lets later checks confirm the file was not touched.
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "in the way";
}

class RegistrationTest : public ::testing::Test {
 public:
  // Every path derives from the fixture's temporary folder. env() sets HOME and LOCALAPPDATA, so
  // the configuration folder falls back to HOME/.config and the data root is LOCALAPPDATA.
  fs::path home() const { return tmp_.path() / "home"; }
  fs::path data_root() const { return tmp_.path() / "local"; }
  fs::path config() const { return home() / ".config"; }
  fs::path chrome_hosts() const { return config() / "google-chrome" / "NativeMessagingHosts"; }
  fs::path chromium_hosts() const { return config() / "chromium" / "NativeMessagingHosts"; }
  fs::path bridge_folder() const { return data_root() / "Kontavista" / "bridge"; }
  fs::path manifest() const { return bridge_folder() / kEntryName; }
  fs::path entry() const { return chrome_hosts() / kEntryName; }
  fs::path chromium_entry() const { return chromium_hosts() / kEntryName; }
  std::vector<std::string> env() const {
    return {"HOME=" + home().string(), "LOCALAPPDATA=" + data_root().string()};
  }

  // Every registration run gets input it must not read, with the input kept open. It must also
  // print nothing on standard output; both checks run on each call.
  BridgeRun run(std::vector<std::string> args, std::vector<std::string> environment) {
    BridgeStart start;
    start.args = std::move(args);
    start.env = std::move(environment);
    // Neither option reads its input: what is sent must still be there.
    start.input = {"unread"};
    start.keep_input_open = true;
    BridgeRun r = run_bridge(start);
    EXPECT_EQ(r.left_unread, "unread");
    EXPECT_EQ(r.out, "");
    return r;
  }

  static void expect_ok(const BridgeRun& r) {
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
  }

  // Chrome's entry is a link to the manifest, which names this program.
  void expect_registered(const fs::path& entry_path, const fs::path& manifest_path) {
    ASSERT_TRUE(fs::is_symlink(entry_path));
    // The link's stored target must equal the manifest path exactly, not merely resolve to it.
    EXPECT_EQ(fs::read_symlink(entry_path), manifest_path);
    // Reading through the link gives the manifest, whose path field is the canonical path of the
    // built program.
    EXPECT_EQ(read_file(entry_path), manifest_json(fs::canonical(DRAFTRELAY_PATH).string()));
  }

  // Both browsers' entries under one configuration folder.
  void expect_registered_for_both(const fs::path& config_folder, const fs::path& manifest_path) {
    // Each browser has its own folder under the configuration folder, with the same entry name.
    for (const char* browser : {"google-chrome", "chromium"}) {
      SCOPED_TRACE(browser);
      expect_registered(config_folder / browser / "NativeMessagingHosts" / kEntryName, manifest_path);
    }
  }

  TempFolder tmp_;
};

TEST_F(RegistrationTest, WritesTheManifestAndPointsChromesAndChromiumsEntriesAtIt) {
  expect_ok(run({"--register"}, env()));
  const std::string expected = "{\n"
                               "  \"allowed_origins\": [\n"
                               "    \"chrome-extension://kdhapmfoglbnjeiacmkpfohlgebnadjc/\"\n"
                               "  ],\n"
                               "  \"description\": \"Quorvel manueller Entwurf\",\n"
                               "  \"name\": \"de.kontavista.bridge\",\n"
                               "  \"path\": \"" +
                               fs::canonical(DRAFTRELAY_PATH).string() +
                               "\",\n"
                               "  \"type\": \"stdio\"\n"
                               "}";
  // The manifest must match byte for byte, with the built program's path in canonical form.
  EXPECT_EQ(read_file(manifest()), expected);
  expect_registered_for_both(config(), manifest());
  // Each folder holds only the entry or the manifest, so no temporary link or file is left.
  EXPECT_EQ(entries(chrome_hosts()), std::vector<std::string>{kEntryName});
  EXPECT_EQ(entries(chromium_hosts()), std::vector<std::string>{kEntryName});
  EXPECT_EQ(entries(bridge_folder()), std::vector<std::string>{kEntryName});
  // The bridge folder lies beside the data folder, which registration leaves alone.
  EXPECT_FALSE(fs::exists(data_root() / "Kontavista" / "data"));
}

// The configuration folder is XDG_CONFIG_HOME when it is set and not empty, otherwise
// HOME/.config. The data root follows the same order as when receiving, ending in
// HOME/.local/share.
TEST_F(RegistrationTest, FindsTheBrowsersFoldersAndTheDataRootFromTheEnvironment) {
  const fs::path base = tmp_.path();
  struct Case {
    const char* name;
    std::vector<std::string> env;
    fs::path config;
    fs::path root;
  };
  const std::vector<Case> cases = {
      {"XDG_CONFIG_HOME before HOME",
       {"HOME=" + (base / "h1").string(), "XDG_CONFIG_HOME=" + (base / "cfg").string(),
        "LOCALAPPDATA=" + (base / "l1").string()},
       base / "cfg",
       base / "l1"},
      {"an empty XDG_CONFIG_HOME counts as unset",
       {"HOME=" + (base / "h2").string(), "XDG_CONFIG_HOME=", "XDG_DATA_HOME=" + (base / "d2").string()},
       base / "h2" / ".config",
       base / "d2"},
      {"HOME alone",
       {"HOME=" + (base / "h3").string()},
       base / "h3" / ".config",
       base / "h3" / ".local" / "share"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_ok(run({"--register"}, c.env));
    expect_registered_for_both(c.config, c.root / "Kontavista" / "bridge" / kEntryName);
  }
}

TEST_F(RegistrationTest, MakesARelativeDataRootIntoAFullPath) {
  // Chrome resolves the link from its own folder; a relative target would miss.
  fs::create_directories(tmp_.path() / "work");
  BridgeStart start;
  start.args = {"--register"};
  start.env = {"HOME=" + home().string(), "LOCALAPPDATA=relative"};
  const fs::path before = fs::current_path();
  fs::current_path(tmp_.path() / "work");
  BridgeRun r = run_bridge(start);
  fs::current_path(before);
  expect_ok(r);
  // The stored link target must be the absolute path built from that working directory.
  expect_registered_for_both(config(), tmp_.path() / "work" / "relative" / "Kontavista" / "bridge" / kEntryName);
}

// Cases are not reset between runs, so each one registers over everything earlier cases left.
// Registering twice in a row must also end in the same state.
TEST_F(RegistrationTest, RegistersAgainCleanlyOverWhatIsThere) {
  struct Case {
    const char* name;
    void (*before)(const RegistrationTest& t);
  };
  const std::vector<Case> cases = {
      {"a first registration", [](const RegistrationTest&) {}},
      {"an older, longer manifest",
       [](const RegistrationTest& t) {
         fs::create_directories(t.bridge_folder());
         // 2000 bytes is longer than the new manifest, so a writer that did not truncate would
         // leave old bytes at the end.
         std::ofstream(t.manifest()) << std::string(2000, 'x');
       }},
      {"an entry pointing elsewhere",
       [](const RegistrationTest& t) {
         fs::create_directories(t.chrome_hosts());
         // The remove is needed because an earlier case left an entry here, and create_symlink
         // fails when the name already exists.
         fs::remove(t.entry());
         fs::create_symlink("/elsewhere/manifest.json", t.entry());
       }},
      {"an entry that is a plain file",
       [](const RegistrationTest& t) {
         fs::create_directories(t.chrome_hosts());
         fs::remove(t.entry());
         std::ofstream(t.entry()) << "{}";
       }},
      {"Chromium's entry pointing elsewhere",
       [](const RegistrationTest& t) {
         fs::create_directories(t.chromium_hosts());
         fs::remove(t.chromium_entry());
         fs::create_symlink("/elsewhere/manifest.json", t.chromium_entry());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before(*this);
    expect_ok(run({"--register"}, env()));
    // Arguments after "--register" are ignored, and the result must match a single registration.
    expect_ok(run({"--register", "--ignored", "more"}, env()));
    expect_registered_for_both(config(), manifest());
    // No temporary link left behind.
    EXPECT_EQ(entries(chrome_hosts()), std::vector<std::string>{kEntryName});
    EXPECT_EQ(entries(chromium_hosts()), std::vector<std::string>{kEntryName});
    EXPECT_EQ(entries(bridge_folder()), std::vector<std::string>{kEntryName});
  }
}

TEST_F(RegistrationTest, WritesNothingWhenTheDataRootIsUnknown) {
  // Only XDG_CONFIG_HOME is set, with no HOME and no data-root variable, so the data root cannot
  // be found.
  const fs::path config = tmp_.path() / "cfg";
  auto r = run({"--register"}, {"XDG_CONFIG_HOME=" + config.string()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "LOCALAPPDATA fehlt\n");
  // The configuration folder must not be created either: the missing data root stops everything
  // before any write.
  EXPECT_FALSE(fs::exists(config));
  // The temporary folder stays empty, so no home or data folder was made.
  EXPECT_EQ(entries(tmp_.path()), std::vector<std::string>{});
}

TEST_F(RegistrationTest, RegistersEveryBrowserItCanAndNamesEachOneThatFailed) {
  // Each failure is made with something in the way rather than with missing
  // permissions, which would not stop a test run as root.
  const std::string not_a_directory = system_text(ENOTDIR);
  struct Case {
    const char* name;
    std::vector<fs::path> in_the_way;  // plain files made before registering
    bool chrome_registered;
    bool chromium_registered;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"a file in place of Chromium's folder", {config() / "chromium"}, true, false,
       "Chromium: " + not_a_directory + "\n"},
      {"a file in place of Chromium's NativeMessagingHosts", {chromium_hosts()}, true, false,
       "Chromium: " + not_a_directory + "\n"},
      {"a folder with contents in place of Chromium's entry", {chromium_entry() / "inside"}, true, false,
       "Chromium: " + system_text(EISDIR) + "\n"},
      {"a file in place of Google Chrome's folder", {config() / "google-chrome"}, false, true,
       "Google Chrome: " + not_a_directory + "\n"},
      {"both folders blocked", {config() / "google-chrome", chromium_hosts()}, false, false,
       "Google Chrome: " + not_a_directory + "; Chromium: " + not_a_directory + "\n"},
  };
  // Each case starts with no configuration folder and no data root.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(config());
    fs::remove_all(data_root());
    for (const fs::path& p : c.in_the_way) file_in_the_way(p);
    auto r = run({"--register"}, env());
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exit_code, 1);
    // A failed browser is reported as its name, a colon and the system's text. Two failures are
    // joined with "; " on one line, Google Chrome first.
    EXPECT_EQ(r.err, c.err);
    // The manifest is written before the browsers' entries and stays.
    EXPECT_TRUE(fs::exists(manifest()));
    if (c.chrome_registered) expect_registered(entry(), manifest());
    if (c.chromium_registered) expect_registered(chromium_entry(), manifest());
    // A failed entry leaves no temporary link behind.
    for (const fs::path& hosts : {chrome_hosts(), chromium_hosts()}) {
      if (!fs::is_directory(hosts)) continue;
      for (const std::string& name : entries(hosts)) EXPECT_EQ(name, kEntryName) << hosts;
    }
    // Removal works through whatever is left and leaves the obstacles alone.
    expect_ok(run({"--unregister"}, env()));
    EXPECT_FALSE(fs::is_symlink(entry()));
    EXPECT_FALSE(fs::is_symlink(chromium_entry()));
    EXPECT_FALSE(fs::exists(manifest()));
    for (const fs::path& p : c.in_the_way) EXPECT_EQ(read_file(p), "in the way") << p;
  }
}

// Unregistering removes our entry from each browser's folder, and the manifest. Other hosts' files
// and links, the bridge folder and the data inbox all remain.
TEST_F(RegistrationTest, UnregisterRemovesBothEntriesAndTheManifestAndKeepsEverythingElse) {
  expect_ok(run({"--register"}, env()));
  fs::create_directories(data_root() / "Kontavista" / "data" / "inbox");
  // Other hosts' entries, as other programs register them, beside ours.
  for (const fs::path& hosts : {chrome_hosts(), chromium_hosts()}) {
    std::ofstream(hosts / "org.example.other.json") << "{}";
    fs::create_symlink("/elsewhere/manifest.json", hosts / "com.example.linked.json");
  }
  expect_ok(run({"--unregister"}, env()));
  const std::vector<std::string> others = {"com.example.linked.json", "org.example.other.json"};
  EXPECT_EQ(entries(chrome_hosts()), others);
  EXPECT_EQ(entries(chromium_hosts()), others);
  EXPECT_FALSE(fs::exists(manifest()));
  EXPECT_TRUE(fs::is_directory(bridge_folder()));
  EXPECT_TRUE(fs::is_directory(data_root() / "Kontavista" / "data" / "inbox"));
}

TEST_F(RegistrationTest, UnregisterSucceedsSilentlyWhateverTheEnvironment) {
  const fs::path config = tmp_.path() / "cfg";
  struct Case {
    const char* name;
    std::vector<std::string> env;
    bool entry_gone;
    bool manifest_gone;
  };
  const std::vector<Case> cases = {
      {"data root unknown", {"XDG_CONFIG_HOME=" + config.string()}, true, false},
      {"nothing set at all", {}, false, false},
      {"everything set", {"XDG_CONFIG_HOME=" + config.string(), "LOCALAPPDATA=" + data_root().string()}, true, true},
      {"never registered", {"XDG_CONFIG_HOME=" + config.string(), "LOCALAPPDATA=" + data_root().string()}, true,
       true},
  };
  // The entries checked in every case, under the configuration folder used throughout.
  const std::vector<fs::path> hosts_entries = {config / "google-chrome" / "NativeMessagingHosts" / kEntryName,
                                                config / "chromium" / "NativeMessagingHosts" / kEntryName};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case except "never registered" registers first, with both variables set.
    if (std::string(c.name) != "never registered")
      expect_ok(run({"--register"}, {"XDG_CONFIG_HOME=" + config.string(), "LOCALAPPDATA=" + data_root().string()}));
    // "--register" in second place is ignored, so this only unregisters. It must exit 0 with
    // nothing on either output stream in every environment.
    expect_ok(run({"--unregister", "--register"}, c.env));
    for (const fs::path& e : hosts_entries) {
      // symlink_status makes a link count as present even if its target has already been removed.
      EXPECT_EQ(!fs::exists(fs::symlink_status(e)), c.entry_gone) << e;
      fs::remove(e);
    }
    // Without a data root the manifest cannot be found, so it stays. Without any configuration
    // folder the entries stay as well.
    EXPECT_EQ(!fs::exists(manifest()), c.manifest_gone);
    // Clean-up, so each case starts with nothing registered; "never registered" then unregisters
    // when there is nothing to remove.
    fs::remove(manifest());
  }
}

}  // namespace
}  // namespace quorvel::bridge::testing
