// `--register` and `--unregister` run as a user would run them, under a
// temporary home, configuration folder and data root.
#include <gtest/gtest.h>

#include <fstream>

#include "bridge/manifest.hpp"
#include "bridge_runner.hpp"

namespace quorvel::bridge::testing {
namespace {

namespace fs = std::filesystem;

const char* const kEntryName = "de.kontavista.bridge.json";

class RegistrationTest : public ::testing::Test {
 public:
  fs::path home() const { return tmp_.path() / "home"; }
  fs::path data_root() const { return tmp_.path() / "local"; }
  fs::path chrome_hosts() const { return home() / ".config" / "google-chrome" / "NativeMessagingHosts"; }
  fs::path bridge_folder() const { return data_root() / "Kontavista" / "bridge"; }
  fs::path manifest() const { return bridge_folder() / kEntryName; }
  fs::path entry() const { return chrome_hosts() / kEntryName; }
  std::vector<std::string> env() const {
    return {"HOME=" + home().string(), "LOCALAPPDATA=" + data_root().string()};
  }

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
    EXPECT_EQ(fs::read_symlink(entry_path), manifest_path);
    EXPECT_EQ(read_file(entry_path), manifest_json(fs::canonical(DRAFTRELAY_PATH).string()));
  }

  TempFolder tmp_;
};

TEST_F(RegistrationTest, WritesTheManifestAndPointsChromesEntryAtIt) {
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
  EXPECT_EQ(read_file(manifest()), expected);
  expect_registered(entry(), manifest());
  EXPECT_EQ(entries(chrome_hosts()), std::vector<std::string>{kEntryName});
  EXPECT_EQ(entries(bridge_folder()), std::vector<std::string>{kEntryName});
  // The bridge folder lies beside the data folder, which registration leaves alone.
  EXPECT_FALSE(fs::exists(data_root() / "Kontavista" / "data"));
}

TEST_F(RegistrationTest, FindsChromesFolderAndTheDataRootFromTheEnvironment) {
  const fs::path base = tmp_.path();
  struct Case {
    const char* name;
    std::vector<std::string> env;
    fs::path hosts;
    fs::path root;
  };
  const std::vector<Case> cases = {
      {"XDG_CONFIG_HOME before HOME",
       {"HOME=" + (base / "h1").string(), "XDG_CONFIG_HOME=" + (base / "cfg").string(),
        "LOCALAPPDATA=" + (base / "l1").string()},
       base / "cfg" / "google-chrome" / "NativeMessagingHosts",
       base / "l1"},
      {"an empty XDG_CONFIG_HOME counts as unset",
       {"HOME=" + (base / "h2").string(), "XDG_CONFIG_HOME=", "XDG_DATA_HOME=" + (base / "d2").string()},
       base / "h2" / ".config" / "google-chrome" / "NativeMessagingHosts",
       base / "d2"},
      {"HOME alone",
       {"HOME=" + (base / "h3").string()},
       base / "h3" / ".config" / "google-chrome" / "NativeMessagingHosts",
       base / "h3" / ".local" / "share"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_ok(run({"--register"}, c.env));
    expect_registered(c.hosts / kEntryName, c.root / "Kontavista" / "bridge" / kEntryName);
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
  expect_registered(entry(), tmp_.path() / "work" / "relative" / "Kontavista" / "bridge" / kEntryName);
}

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
         std::ofstream(t.manifest()) << std::string(2000, 'x');
       }},
      {"an entry pointing elsewhere",
       [](const RegistrationTest& t) {
         fs::create_directories(t.chrome_hosts());
         fs::remove(t.entry());
         fs::create_symlink("/elsewhere/manifest.json", t.entry());
       }},
      {"an entry that is a plain file",
       [](const RegistrationTest& t) {
         fs::create_directories(t.chrome_hosts());
         fs::remove(t.entry());
         std::ofstream(t.entry()) << "{}";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before(*this);
    expect_ok(run({"--register"}, env()));
    expect_ok(run({"--register", "--ignored", "more"}, env()));
    expect_registered(entry(), manifest());
    // No temporary link left behind.
    EXPECT_EQ(entries(chrome_hosts()), std::vector<std::string>{kEntryName});
    EXPECT_EQ(entries(bridge_folder()), std::vector<std::string>{kEntryName});
  }
}

TEST_F(RegistrationTest, WritesNothingWhenTheDataRootIsUnknown) {
  const fs::path config = tmp_.path() / "cfg";
  auto r = run({"--register"}, {"XDG_CONFIG_HOME=" + config.string()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "LOCALAPPDATA fehlt\n");
  EXPECT_FALSE(fs::exists(config));
  EXPECT_EQ(entries(tmp_.path()), std::vector<std::string>{});
}

TEST_F(RegistrationTest, ReportsTheSystemsTextWhenChromesFolderCannotBeMade) {
  fs::create_directories(home() / ".config");
  { std::ofstream(home() / ".config" / "google-chrome") << "a file in the way"; }
  auto r = run({"--register"}, env());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_FALSE(r.err.empty());
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  // The manifest is written before Chrome's entry and stays.
  EXPECT_TRUE(fs::exists(manifest()));
}

TEST_F(RegistrationTest, UnregisterRemovesTheEntryAndTheManifestAndKeepsTheFolder) {
  expect_ok(run({"--register"}, env()));
  fs::create_directories(data_root() / "Kontavista" / "data" / "inbox");
  expect_ok(run({"--unregister"}, env()));
  EXPECT_FALSE(fs::exists(fs::symlink_status(entry())));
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
  const fs::path hosts_entry = config / "google-chrome" / "NativeMessagingHosts" / kEntryName;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) != "never registered")
      expect_ok(run({"--register"}, {"XDG_CONFIG_HOME=" + config.string(), "LOCALAPPDATA=" + data_root().string()}));
    expect_ok(run({"--unregister", "--register"}, c.env));
    EXPECT_EQ(!fs::exists(fs::symlink_status(hosts_entry)), c.entry_gone);
    EXPECT_EQ(!fs::exists(manifest()), c.manifest_gone);
    fs::remove(hosts_entry);
    fs::remove(manifest());
  }
}

}  // namespace
}  // namespace quorvel::bridge::testing
