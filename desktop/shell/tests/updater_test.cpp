// The updater against a loopback HTTPS server with its own certificate
// authority, key pairs and signatures made by minisign at test time (the good
// ones through the release step's script): a good update installs and asks for
// the restart; every refused case, among them genuine packages offered as
// another version or platform than their signed comment names and signatures
// in minisign's legacy form, leaves the program file exactly as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <iterator>
#include <thread>
#include <vector>

#include "desktop/shell/update_commands.hpp"
#include "desktop/shell/updater/http_fetch.hpp"
#include "desktop/shell/updater/updater.hpp"

namespace fs = std::filesystem;

namespace quorvel::update {
namespace {

// Reads the whole file in binary mode, so signatures, hashes and the program file compare byte for
// byte. Every test uses it to see both served files and what the updater left behind.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates or truncates `p` and writes `data` unchanged. This publishes files under the server root
// and resets the program file before each case.
void write(const fs::path& p, const std::string& data) {
  std::ofstream out(p, std::ios::binary);
  out << data;
}

// Encodes in standard base64 with padding, the form the release description and the updater
// settings carry for signatures and the public key.
std::string b64(const std::string& bytes) {
  // sodium_base64_ENCODED_LEN counts the terminating NUL that sodium_bin2base64 writes, so the
  // buffer is one byte longer than the text.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  // Drops that NUL so the returned string holds only the base64 characters.
  out.resize(out.size() - 1);
  return out;
}

// Fails the current test when the shell command exits with anything but status 0, and reports the
// command text.
void run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// Fixture shared by every suite in the file. One loopback HTTPS server, one certificate and two
// minisign key pairs are made once per suite in a per-process directory. Each test gets its own
// program file that the updater may replace.
class UpdaterTest : public ::testing::Test {
 protected:
  // Per-suite working directory: server root in `www`, keys, certificate, port file and the
  // program files.
  static inline fs::path dir;
  // Process id of the forked server, or -1 until the fork has happened; teardown signals it only
  // when positive.
  static inline pid_t server = -1;
  // TCP port the server wrote to its port file. The `https` helper and the plain-http cases use
  // it.
  static inline int port = 0;

  // Setup order matters. Initialise libsodium, make the certificate and the keys, then start the
  // server that serves them. The port is read only after the server has written its port file.
  static void SetUpTestSuite() {
    ASSERT_GE(sodium_init(), 0);
    // The release step asks this build's own reader of versions.
    ::setenv("QUORVEL_RELEASE_CHECK", QUORVEL_RELEASE_CHECK, 1);
    // The process id in the name keeps suites that run at the same time in separate directories.
    // remove_all first clears anything left from an earlier run with the same id.
    dir = fs::temp_directory_path() / ("quorvel-updater-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "www");
    const std::string d = dir.string();
    run("openssl req -x509 -newkey rsa:2048 -nodes -keyout " + d + "/key.pem -out " + d +
        "/cert.pem -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 2>/dev/null");
    // -W makes a key without a password, so later signing needs no input. The `release` pair is
    // the one the updater trusts; the `other` pair below signs the wrong-key cases.
    run("minisign -G -W -p " + d + "/release.pub -s " + d + "/release.key >/dev/null");
    run("minisign -G -W -p " + d + "/other.pub -s " + d + "/other.key >/dev/null");

    // The child execs the Python server. If exec fails, the child leaves with status 127 through
    // _exit, which skips the parent's atexit handlers and buffered output it shares by copy.
    server = ::fork();
    if (server == 0) {
      std::string script = std::string(QUORVEL_TEST_SOURCE_DIR) + "/update_server.py";
      ::execlp("python3", "python3", script.c_str(), "--root", (d + "/www").c_str(), "--cert", (d + "/cert.pem").c_str(),
               "--key", (d + "/key.pem").c_str(), "--port-file", (d + "/port").c_str(), nullptr);
      ::_exit(127);
    }
    // Polls up to 100 times at 100 ms, about 10 seconds in all, for the server to write its port
    // file.
    for (int i = 0; i < 100 && !fs::exists(dir / "port"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(fs::exists(dir / "port")) << "update server did not start";
    // The port file holds the port as decimal text; stoi ignores a trailing newline.
    port = std::stoi(read(dir / "port"));
  }

  // Stops the server with SIGTERM and reaps it with waitpid so no zombie remains. Then it deletes
  // the working directory with all keys and files.
  static void TearDownTestSuite() {
    if (server > 0) {
      ::kill(server, SIGTERM);
      ::waitpid(server, nullptr, 0);
    }
    fs::remove_all(dir);
  }

  static std::string https(const std::string& path) { return "https://127.0.0.1:" + std::to_string(port) + path; }

  // Signs the published file `name` with the given key and trusted comment
  // through the real minisign; `legacy` makes the old whole-file form.
  static std::string signature(const std::string& name, const std::string& key, const std::string& comment,
                               bool legacy = false) {
    // The signed file is the one under `www`, the same bytes the server will deliver.
    fs::path file = dir / "www" / name;
    // The key name and the legacy flag are part of the signature's file name, so signatures of one
    // package made with different keys or forms do not overwrite each other.
    fs::path sig = dir / (name + "." + key + (legacy ? ".legacy" : "") + ".minisig");
    std::string cmd = "minisign -S -s " + (dir / (key + ".key")).string() + " -m " + file.string() + " -x " +
                      sig.string() + " -t '" + comment + "'" + (legacy ? " -l" : "") + " >/dev/null";
    // EXPECT rather than ASSERT, because the function must return a value. A failed signing leaves
    // the test failed, and the missing file reads back empty.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return read(sig);
  }

  // The signature a real release gets: the release step's own script with the
  // release key, for this platform.
  static std::string release_signature(const std::string& name, const std::string& version) {
    // The script takes the package, the version, the platform and the secret key. It writes its
    // signature next to the package as `<package>.minisig`.
    fs::path file = dir / "www" / name;
    std::string cmd = std::string(QUORVEL_SOURCE_ROOT) + "/scripts/sign-release.sh " + file.string() + " " + version +
                      " linux-x86_64 " + (dir / "release.key").string() + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    // The script's file is read and then removed. A later call for the same package therefore
    // cannot pick up an older signature, and no signature file lies in the server root.
    std::string sig = read(file.string() + ".minisig");
    fs::remove(file.string() + ".minisig");
    return sig;
  }

  static std::string line(const std::string& text, int n) {
    std::size_t at = 0;
    for (int i = 0; i < n; ++i) at = text.find('\n', at) + 1;
    return text.substr(at, text.find('\n', at) - at);
  }

  // Decodes standard base64. The buffer is as long as the text, which always holds the shorter
  // result; `length` then trims it to the decoded size.
  static std::string unbase64(const std::string& text) {
    std::string out(text.size(), '\0');
    std::size_t length = 0;
    sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                      &length, nullptr, sodium_base64_VARIANT_ORIGINAL);
    out.resize(length);
    return out;
  }

  // `sig` with the first `raw.size()` bytes of its signature line (form, then
  // key id) replaced by `raw`; the global signature covers neither.
  static std::string with_signature_line_start(const std::string& sig, const std::string& start) {
    // In minisign's format the decoded signature line starts with 2 form bytes and the 8-byte key
    // id, followed by the 64-byte signature. Only the leading bytes are overwritten here, so the
    // length stays the same.
    std::string sig_line = line(sig, 1);
    std::string raw = unbase64(sig_line);
    raw.replace(0, start.size(), start);
    std::string changed = sig;
    // Re-encoding the same number of bytes gives text as long as the old line, and the first
    // occurrence of that line in the file is replaced in place.
    return changed.replace(changed.find(sig_line), sig_line.size(), b64(raw));
  }

  // `sig` with its key id replaced by the release key's: another key posing as it.
  static std::string posing_as_release_key(const std::string& sig) {
    std::string release_key = unbase64(line(read(dir / "release.pub"), 1));
    // Keeps the signature's own two form bytes and puts in the release key's id. The signature
    // bytes are still those of the other key.
    return with_signature_line_start(sig, unbase64(line(sig, 1)).substr(0, 2) + release_key.substr(2, 8));
  }

  // A genuine hashed signature relabelled as minisign's legacy form.
  static std::string relabelled_legacy(const std::string& sig) { return with_signature_line_start(sig, "Ed"); }

  // The package's BLAKE2b-512 hash: what a hashed signature signs.
  static std::string blake2b_512(const std::string& data) {
    // crypto_generichash_BYTES_MAX is 64 bytes, so this is the full BLAKE2b-512 digest with no
    // key.
    unsigned char hash[crypto_generichash_BYTES_MAX];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
    return std::string(reinterpret_cast<const char*>(hash), sizeof hash);
  }

  // Publishes a release description and answers its address.
  static std::string publish(const std::string& name, const std::string& version, const std::string& url,
                             const std::string& sig) {
    // The only platform entry is "linux-x86_64", the platform the settings name. The signature
    // travels as base64 of the whole signature file text. `name` is the description's file under
    // `www`, and its address becomes the updater's endpoint.
    write(dir / "www" / name, R"({"version":")" + version + R"(","notes":"Neue Funktionen","pub_date":"2025-01-01",)" +
                                  R"("platforms":{"linux-x86_64":{"url":")" + url + R"(","signature":")" + b64(sig) +
                                  R"("}}})");
    return https("/" + name);
  }

  // Settings that trust only the release key and the test's certificate and report version 0.2.1.
  // The updater therefore offers 0.3.0 and nothing at or below 0.2.1.
  UpdaterSettings settings(const std::string& endpoint) {
    UpdaterSettings s;
    s.endpoint = endpoint;
    // The public key is given the way signatures are: base64 of the whole .pub file text.
    s.public_key = b64(read(dir / "release.pub"));
    s.current_version = "0.2.1";
    s.platform = "linux-x86_64";
    s.program = program_;
    // 1 << 20 is 1,048,576 bytes. kNewProgram, at 200,020 bytes, fits under it; the cap case in
    // the refusal test lowers it to 1000.
    s.max_package_bytes = 1 << 20;
    s.ca_file = (dir / "cert.pem").string();
    return s;
  }

  // Called by gtest before each test, and again by hand before each case in the loops that
  // install, because a successful case replaces the file.
  void SetUp() override {
    // The program file name carries the test's name, so no two tests replace the same file.
    program_ = dir / ("kontavista-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    write(program_, kOldProgram);
    // Mode 0755 is the mode the install test expects to find again on the new program.
    fs::permissions(program_, fs::perms(0755));
  }

  // Checks two things: the program still holds kOldProgram, and no entry named with ".update-" is
  // left in the working directory after a refused or failed install.
  void expect_program_untouched() {
    EXPECT_EQ(read(program_), kOldProgram);
    for (const auto& entry : fs::directory_iterator(dir))
      EXPECT_EQ(entry.path().filename().string().find(".update-"), std::string::npos) << entry.path();
  }

  // Offers the package at `url`, signed with `signature`, as `version` through
  // the release description `description`, and answers why its installation
  // was refused, or what went wrong before that. Nothing may have been
  // downloaded, and the program file stays as it was.
  std::string refusal_before_download(const std::string& description, const std::string& version,
                                      const std::string& url, const std::string& signature) {
    // Every call publishes the description under the same name and builds a fresh updater. Each
    // case therefore sees only its own version, address and signature.
    Result<Updater> updater = Updater::create(settings(publish(description, version, url, signature)));
    if (!updater.ok()) return "no updater: " + updater.error();
    auto found = updater->check(std::chrono::milliseconds(10000));
    if (!found.ok()) return "check failed: " + found.error();
    // The strings returned on the early paths never match a refusal text, so a case that stops
    // there fails at the caller's comparison.
    if (!found->has_value()) return "no update offered";
    std::vector<DownloadEvent> events;
    Status installed = updater->download_and_install(**found, [&](const DownloadEvent& e) { events.push_back(e); });
    // An empty event list shows that the refusal came before the first download event, not after
    // the package was fetched.
    EXPECT_TRUE(events.empty()) << "downloaded before the refusal";
    expect_program_untouched();
    // "installed" is returned when nothing refused the package, which no expected refusal text
    // matches.
    return installed.ok() ? "installed" : installed.error();
  }

  // The installed program at version 0.2.1. Every refused case must leave exactly these bytes.
  static inline const std::string kOldProgram = "#!/bin/sh\necho old\n";
  // 19 bytes of script, 200,000 '#' and a newline: 200,020 bytes. That is large enough to arrive
  // as several progress chunks.
  static inline const std::string kNewProgram = "#!/bin/sh\necho new\n" + std::string(200000, '#') + "\n";
  fs::path program_;
};

// Two signatures of the same package, one from the release script and one from minisign with the
// matching comment, must each install.
TEST_F(UpdaterTest, InstallsANewerSignedReleaseWithProgressEvents) {
  write(dir / "www" / "good.bin", kNewProgram);
  struct Case {
    const char* name;
    std::string signature;
  } cases[] = {
      {"hashed signature of the release step", release_signature("good.bin", "0.3.0")},
      {"hashed signature made by minisign directly", signature("good.bin", "release", "kontavista 0.3.0 linux-x86_64")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Restores the old program before each case, since the first case has already installed the
    // new one.
    SetUp();
    std::string endpoint = publish("good.json", "0.3.0", https("/good.bin"), c.signature);
    Result<Updater> updater = Updater::create(settings(endpoint));
    ASSERT_TRUE(updater.ok()) << updater.error();
    auto found = updater->check(std::chrono::milliseconds(10000));
    ASSERT_TRUE(found.ok()) << found.error();
    ASSERT_TRUE(found->has_value());
    EXPECT_EQ((*found)->version, "0.3.0");
    EXPECT_EQ((*found)->notes, "Neue Funktionen");

    std::vector<DownloadEvent> events;
    Status installed = updater->download_and_install(**found, [&](const DownloadEvent& e) { events.push_back(e); });
    ASSERT_TRUE(installed.ok()) << installed.error();
    EXPECT_EQ(read(program_), kNewProgram);
    // The replaced file keeps mode 0755. Only the permission bits are compared, not the file type
    // bits.
    EXPECT_EQ(fs::status(program_).permissions() & fs::perms::all, fs::perms(0755));

    // The minimum is one Started, at least one Progress and one Finished.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().kind, DownloadEvent::Kind::Started);
    // Started carries the full package length, 200,020 here.
    EXPECT_EQ(events.front().length, kNewProgram.size());
    EXPECT_EQ(events.back().kind, DownloadEvent::Kind::Finished);
    std::uint64_t received = 0;
    // Every event between the first and the last must be Progress. Their chunk lengths, with a
    // missing length counted as 0, must add up to the package size.
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
      EXPECT_EQ(events[i].kind, DownloadEvent::Kind::Progress);
      received += events[i].length.value_or(0);
    }
    EXPECT_EQ(received, kNewProgram.size());
  }
}

// Each case is found as an update and then refused at install, with an error containing the listed
// text, and the program stays untouched. The list covers a wrong signature, a changed package,
// transport failures, the size cap and an unreadable signature.
TEST_F(UpdaterTest, RefusesEveryUntrustworthyPackageAndKeepsTheProgramFile) {
  write(dir / "www" / "pkg.bin", kNewProgram);
  // Same content with "tampered" appended, so it no longer matches signatures made for pkg.bin.
  write(dir / "www" / "other.bin", kNewProgram + "tampered");
  const std::string good_sig = release_signature("pkg.bin", "0.3.0");
  std::string not_base64_sig = good_sig;
  // The four characters after the first newline are the start of the signature line. "!!!!" is not
  // valid base64.
  not_base64_sig.replace(not_base64_sig.find('\n') + 1, 4, "!!!!");
  struct Case {
    const char* name;
    std::string url;
    std::string signature;
    std::uint64_t cap;
    const char* error_part;
  } cases[] = {
      {"signature of another file", https("/pkg.bin"), release_signature("other.bin", "0.3.0"), 1 << 20,
       "Das Update wurde abgelehnt: Die Signatur passt nicht zum Paket."},
      {"package served tampered", https("/other.bin"), good_sig, 1 << 20,
       "Das Update wurde abgelehnt: Die Signatur passt nicht zum Paket."},
      {"download cut short", https("/truncated/pkg.bin"), good_sig, 1 << 20, "Download fehlgeschlagen"},
      {"package over plain http", "http://127.0.0.1:" + std::to_string(port) + "/pkg.bin", good_sig, 1 << 20, "Protocol \"http\" not supported"},
      {"redirect to plain http", https("/to-http/pkg.bin"), good_sig, 1 << 20, "Protocol \"http\" not supported"},
      {"package larger than the cap", https("/pkg.bin"), good_sig, 1000, "zu groß"},
      {"package missing", https("/missing.bin"), good_sig, 1 << 20, "404"},
      {"signature file damaged", https("/pkg.bin"), not_base64_sig, 1 << 20,
       "Das Update wurde abgelehnt: Die Signaturdatei ist unlesbar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The description is published under one name for every case, so each case overwrites the last
    // one.
    UpdaterSettings s = settings(publish("refused.json", "0.3.0", c.url, c.signature));
    // The per-case cap; only the cap case uses 1000 bytes, which the 200,020-byte package exceeds.
    s.max_package_bytes = c.cap;
    Result<Updater> updater = Updater::create(s);
    ASSERT_TRUE(updater.ok()) << updater.error();
    auto found = updater->check(std::chrono::milliseconds(10000));
    ASSERT_TRUE(found.ok()) << found.error();
    ASSERT_TRUE(found->has_value());
    // No event callback; only the status and the file are checked.
    Status installed = updater->download_and_install(**found, nullptr);
    ASSERT_FALSE(installed.ok());
    // A substring check, because transport errors such as "404" or the http protocol message are
    // part of a longer text.
    EXPECT_NE(installed.error().find(c.error_part), std::string::npos) << installed.error();
    expect_program_untouched();
  }
}

// What the release key signed names the version and the platform; a package
// is installed only as that version, only on that platform, and such a
// refusal comes before anything is downloaded.
TEST_F(UpdaterTest, RefusesAGenuinePackageOfferedAsAnotherVersionOrPlatform) {
  // A genuine, correctly signed package that differs from kNewProgram. It stands for a real older
  // release the key once signed.
  const std::string old_release = "#!/bin/sh\necho 0.2.0, with the hole fixed later\n";
  write(dir / "www" / "kontavista-0.2.0.bin", old_release);
  write(dir / "www" / "kontavista-0.3.0.bin", kNewProgram);
  // A malformed comment is reported with the comment quoted after this prefix, so only the prefix
  // is compared.
  const std::string malformed = "Das Update wurde abgelehnt: Der signierte Kommentar \"";
  struct Case {
    const char* name;
    std::string offered_version;
    std::string package;
    std::string signature;
    std::string error;  // the start of the refusal's text
  } cases[] = {
      {"older release replayed as a newer one", "0.3.0", "kontavista-0.2.0.bin",
       release_signature("kontavista-0.2.0.bin", "0.2.0"),
       "Das Update wurde abgelehnt: Das Paket ist für Version 0.2.0 signiert, angeboten wird es als Version 0.3.0."},
      {"release offered under a higher number", "0.4.0", "kontavista-0.3.0.bin",
       release_signature("kontavista-0.3.0.bin", "0.3.0"),
       "Das Update wurde abgelehnt: Das Paket ist für Version 0.3.0 signiert, angeboten wird es als Version 0.4.0."},
      {"pre-release offered as its release", "0.3.0", "kontavista-0.3.0.bin",
       release_signature("kontavista-0.3.0.bin", "0.3.0-rc.1"),
       "Das Update wurde abgelehnt: Das Paket ist für Version 0.3.0-rc.1 signiert"},
      {"package of another platform", "0.3.0", "kontavista-0.3.0.bin",
       signature("kontavista-0.3.0.bin", "release", "kontavista 0.3.0 windows-x86_64"),
       "Das Update wurde abgelehnt: Das Paket ist für die Plattform \"windows-x86_64\" signiert, dieses Programm "
       "ist für \"linux-x86_64\"."},
      {"right comment, signed by another key", "0.3.0", "kontavista-0.3.0.bin",
       signature("kontavista-0.3.0.bin", "other", "kontavista 0.3.0 linux-x86_64"),
       "Das Update wurde abgelehnt: Die Signatur stammt von einem anderen Schlüssel."},
      {"right comment, another key posing under the release key's id", "0.3.0", "kontavista-0.3.0.bin",
       posing_as_release_key(signature("kontavista-0.3.0.bin", "other", "kontavista 0.3.0 linux-x86_64")),
       "Das Update wurde abgelehnt: Der vertrauenswürdige Kommentar der Signatur ist nicht vom Schlüssel signiert."},
      {"minisign's own comment", "0.3.0", "kontavista-0.3.0.bin",
       signature("kontavista-0.3.0.bin", "release", "timestamp:1700000000\tfile:kontavista-0.3.0.bin\thashed"),
       malformed},
  };
  // Each of these is signed with the release key and must be refused as malformed. They cover a
  // missing or extra field, a doubled, trailing or leading space, tabs, another case or name, a
  // non-numeric or two-part version and a slash in the platform.
  const char* malformed_comments[] = {
      "kontavista 0.3.0",
      "kontavista 0.3.0 linux-x86_64 extra",
      "kontavista  0.3.0 linux-x86_64",
      "kontavista 0.3.0 linux-x86_64 ",
      " kontavista 0.3.0 linux-x86_64",
      "kontavista\t0.3.0\tlinux-x86_64",
      "Kontavista 0.3.0 linux-x86_64",
      "quorvel 0.3.0 linux-x86_64",
      "kontavista drei linux-x86_64",
      "kontavista 0.3 linux-x86_64",
      "kontavista 0.3.0 linux/x86_64",
  };
  // Copied into a vector so that the generated malformed-comment cases can be appended to the
  // fixed ones.
  std::vector<Case> all(std::begin(cases), std::end(cases));
  for (const char* comment : malformed_comments)
    all.push_back({comment, "0.3.0", "kontavista-0.3.0.bin", signature("kontavista-0.3.0.bin", "release", comment),
                   malformed});

  for (const Case& c : all) {
    SCOPED_TRACE(c.name);
    const std::string refusal =
        refusal_before_download("replay.json", c.offered_version, https("/" + c.package), c.signature);
    // rfind with position 0 can only match at the start, so `== 0` tests that the refusal begins
    // with the expected text.
    EXPECT_EQ(refusal.rfind(c.error, 0), 0u) << refusal;
  }
}

// Only minisign's hashed form "ED" is trusted. Its two form bytes are not
// signed, so a genuine "ED" signature relabelled "Ed" is, to a legacy check,
// a valid signature of the 64 bytes of the package's hash taken as the
// package; minisign -V itself accepts that pair. Either legacy signature is
// refused before anything is downloaded.
TEST_F(UpdaterTest, RefusesALegacySignatureBeforeDownloadingAnything) {
  // The real package and a file holding its 64-byte BLAKE2b-512 digest are both served.
  write(dir / "www" / "kontavista-0.3.0.bin", kNewProgram);
  write(dir / "www" / "kontavista-0.3.0.hash", blake2b_512(kNewProgram));
  // The release script's hashed signature with its form bytes changed to "Ed"; the key id and the
  // signature bytes stay the same.
  const std::string relabelled = relabelled_legacy(release_signature("kontavista-0.3.0.bin", "0.3.0"));
  write(dir / "relabelled.minisig", relabelled);
  const std::string verify_relabelled = "minisign -V -q -p " + (dir / "release.pub").string() + " -x " +
                                        (dir / "relabelled.minisig").string() + " -m " +
                                        (dir / "www" / "kontavista-0.3.0.hash").string();
  // Preconditions of the test: minisign accepts the relabelled signature over the hash file in its
  // default check, and refuses it with -H, which demands the hashed form.
  ASSERT_EQ(std::system(verify_relabelled.c_str()), 0) << "the relabelled pair is no attack on minisign";
  ASSERT_NE(std::system((verify_relabelled + " -H 2>/dev/null").c_str()), 0);

  struct Case {
    const char* name;
    std::string package;
    std::string signature;
  } cases[] = {
      {"legacy signature made by minisign", "kontavista-0.3.0.bin",
       signature("kontavista-0.3.0.bin", "release", "kontavista 0.3.0 linux-x86_64", true)},
      {"hashed signature relabelled legacy, the package's hash offered as the package", "kontavista-0.3.0.hash",
       relabelled},
      {"hashed signature relabelled legacy, the package itself", "kontavista-0.3.0.bin", relabelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three cases, including the one with the real package, must give the same refusal text,
    // whatever bytes the address serves.
    EXPECT_EQ(refusal_before_download("legacy.json", "0.3.0", https("/" + c.package), c.signature),
              "Das Update wurde abgelehnt: Die Signatur hat die veraltete Signaturform \"Ed\"; angenommen wird nur "
              "die Form \"ED\".");
  }
}

// Versions equal to, older than or a pre-release of the installed 0.2.1 are not offered by the
// check. They are also refused when handed straight to the installer.
TEST_F(UpdaterTest, OffersNoVersionThatIsNotNewerAndNeverInstallsOne) {
  write(dir / "www" / "pkg.bin", kNewProgram);
  // "0.2.1-rc.1" is a pre-release of the installed version, so it is below 0.2.1 and not newer.
  for (const char* version : {"0.2.1", "0.2.0", "0.1.9", "0.2.1-rc.1"}) {
    SCOPED_TRACE(version);
    // The signature is genuine and names this version, so only the version comparison can refuse
    // it.
    const std::string sig = release_signature("pkg.bin", version);
    Result<Updater> updater = Updater::create(settings(publish("old.json", version, https("/pkg.bin"), sig)));
    ASSERT_TRUE(updater.ok());
    auto found = updater->check(std::chrono::milliseconds(10000));
    ASSERT_TRUE(found.ok()) << found.error();
    EXPECT_FALSE(found->has_value());
    // A description built by hand skips the check and shows that the installer compares versions
    // itself.
    ReleaseDescription forced{version, "", "", https("/pkg.bin"), sig};
    Status installed = updater->download_and_install(forced, nullptr);
    ASSERT_FALSE(installed.ok());
    EXPECT_EQ(installed.error(), "Das Update wurde abgelehnt: Version " + std::string(version) +
                                     " ist nicht neuer als die installierte Version 0.2.1.");
    expect_program_untouched();
  }
}

// A check must fail on a description that is not valid JSON, a 404, an answer slower than the
// time-out and a closed port. Creating an updater must fail on a plain-http endpoint, and a check
// must fail without the test's certificate.
TEST_F(UpdaterTest, ACheckFailsOnAnUnreachableSlowPlainOrInvalidEndpoint) {
  write(dir / "www" / "broken.json", "{\"version\":");
  // A valid description that lists no platforms. It is reached only through the slow and untrusted
  // cases, which must fail before it is read.
  write(dir / "www" / "latest.json", "{\"version\":\"0.3.0\",\"platforms\":{}}");
  struct Case {
    const char* name;
    std::string endpoint;
    std::chrono::milliseconds timeout;
  } cases[] = {
      {"invalid description", https("/broken.json"), std::chrono::milliseconds(10000)},
      {"not found", https("/nothing.json"), std::chrono::milliseconds(10000)},
      {"slower than the time-out", https("/slow/latest.json"), std::chrono::milliseconds(500)},
      {"nobody listening", "https://127.0.0.1:1/latest.json", std::chrono::milliseconds(10000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<Updater> updater = Updater::create(settings(c.endpoint));
    ASSERT_TRUE(updater.ok());
    EXPECT_FALSE(updater->check(c.timeout).ok());
  }
  // Refused when the updater is created, before any request is made.
  EXPECT_FALSE(Updater::create(settings("http://127.0.0.1:" + std::to_string(port) + "/latest.json")).ok());
  // Without the test's authority the loopback certificate is not trusted.
  UpdaterSettings untrusted = settings(https("/latest.json"));
  // With no CA file the updater relies on its default trust. The self-signed loopback certificate
  // is not part of it, so the TLS handshake fails.
  untrusted.ca_file.clear();
  EXPECT_FALSE(Updater::create(untrusted)->check(std::chrono::milliseconds(10000)).ok());
}

// The release step signs exactly the versions and platforms that the program
// reads, and only in the hashed form; for anything else it fails with its
// reason and leaves no signature.
TEST_F(UpdaterTest, TheReleaseStepSignsOnlyVersionsAndPlatformsTheProgramReads) {
  // The release script writes its signature next to the package under this name.
  const fs::path package = dir / "www" / "release.bin";
  const fs::path written = dir / "www" / "release.bin.minisig";
  write(package, kNewProgram);
  // A minisign that makes the legacy form, as one told -l does.
  const fs::path legacy_minisign = dir / "legacy-minisign";
  fs::create_directories(legacy_minisign);
  // PATH as the test found it, with a fallback when unset; the wrapper uses it to reach the real
  // minisign.
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin";
  // The wrapper sets PATH back to the one without its own directory before exec. `minisign`
  // therefore resolves to the real program and not to the wrapper again. It appends -l, so every
  // signature the script asks for comes out in legacy form.
  write(legacy_minisign / "minisign", "#!/bin/sh\nPATH='" + path + "' exec minisign \"$@\" -l\n");
  fs::permissions(legacy_minisign / "minisign", fs::perms(0755));
  const char* unreadable_version = "is not a version the program can read";
  const char* unreadable_platform = "is not a platform name the program can read";
  const char* unhashed = "minisign made no hashed (ED) signature";
  struct Case {
    std::string version;
    std::string platform;
    // nullptr means the script must sign. Otherwise the text is part of the reason the script must
    // give on stderr.
    const char* refusal;  // nullptr: signed
    bool legacy_signer = false;
  } cases[] = {
      {"0.3.0", "linux-x86_64", nullptr},
      {"0.3.0-rc.1+build.7", "linux-x86_64", nullptr},
      {"18446744073709551615.0.0", "linux-x86_64", nullptr},
      {"0.3.0-rc.18446744073709551615", "linux-x86_64", nullptr},
      {"18446744073709551616.0.0", "linux-x86_64", unreadable_version},
      {"0.3.0-rc.18446744073709551616", "linux-x86_64", unreadable_version},
      {"0.18446744073709551616.0", "linux-x86_64", unreadable_version},
      {"0.3.0-rc.01", "linux-x86_64", unreadable_version},
      {"0.3", "linux-x86_64", unreadable_version},
      {"v0.3.0", "linux-x86_64", unreadable_version},
      {"V1.0.0", "linux-x86_64", unreadable_version},
      {"0.3.0 linux-x86_64", "linux-x86_64", unreadable_version},
      {"", "linux-x86_64", unreadable_version},
      {"0.3.0", "linux/x86_64", unreadable_platform},
      {"0.3.0", "linux x86_64", unreadable_platform},
      {"0.3.0", "", unreadable_platform},
      {"0.3.0", "linux-x86_64", unhashed, true},
  };
  const fs::path out = dir / "sign.out", err = dir / "sign.err";
  for (const Case& c : cases) {
    // Names the version and platform in the failure output so that a failing case can be told
    // apart.
    SCOPED_TRACE("version \"" + c.version + "\", platform \"" + c.platform + "\"");
    // Removes the previous case's signature, so the check that a refusal leaves none tests this
    // case alone.
    fs::remove(written);
    // Version and platform are single-quoted, so an empty value or one with spaces reaches the
    // script as one argument. stdout and stderr go to files for checking.
    std::string cmd = (c.legacy_signer ? "PATH='" + legacy_minisign.string() + ":" + path + "' " : std::string()) +
                      std::string(QUORVEL_SOURCE_ROOT) + "/scripts/sign-release.sh '" + package.string() + "' '" +
                      c.version + "' '" + c.platform + "' " + (dir / "release.key").string() + " >" + out.string() +
                      " 2>" + err.string();
    const int status = std::system(cmd.c_str());
    if (c.refusal != nullptr) {
      EXPECT_NE(status, 0);
      EXPECT_NE(read(err).find(c.refusal), std::string::npos) << read(err);
      // Every refusal carries the script's "sign-release: " prefix.
      EXPECT_NE(read(err).find("sign-release: "), std::string::npos) << read(err);
      EXPECT_FALSE(fs::exists(written));
      // A refused run prints nothing on stdout.
      EXPECT_EQ(read(out), "");
    } else {
      ASSERT_EQ(status, 0) << read(err);
      const std::string sig = read(written);
      // A successful run prints the base64 of the signature file and a newline, the form a release
      // description carries.
      EXPECT_EQ(read(out), b64(sig) + "\n");
      // The first two decoded bytes of the signature line are the form; "ED" is minisign's hashed
      // form.
      EXPECT_EQ(unbase64(line(sig, 1)).substr(0, 2), "ED");
      // -H makes minisign accept only the hashed form, so this confirms the signature
      // independently of the updater.
      const std::string hashed_only = "minisign -V -H -q -p " + (dir / "release.pub").string() + " -m " +
                                      package.string() + " -x " + written.string();
      EXPECT_EQ(std::system(hashed_only.c_str()), 0);
      // What was signed is what the updater reads.
      EXPECT_EQ(line(sig, 2), "trusted comment: kontavista " + c.version + " " + c.platform);
      // substr(17) removes the 17-character "trusted comment: " prefix and leaves "<name>
      // <version> <platform>", which the updater's parser must read back to the same version.
      Result<SignedRelease> read_back = parse_release_comment(line(sig, 2).substr(17));
      ASSERT_TRUE(read_back.ok()) << read_back.error();
      EXPECT_EQ(read_back->version, c.version);
    }
    // The script must not leave any file with ".unchecked" in its name in the server root, after
    // success or refusal.
    for (const auto& entry : fs::directory_iterator(dir / "www"))
      EXPECT_EQ(entry.path().filename().string().find(".unchecked"), std::string::npos) << entry.path();
  }
}

// The page-facing commands: the check's answer, the download events, the
// install's answer and the restart request, all delivered on the "main thread".
class MainThread {
 public:
  // Queues a task under the lock and wakes one waiting run_until. It may be called from any
  // thread, including from a task being run.
  void post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    ready_.notify_one();
  }
  // Runs posted tasks until `done` holds or `limit` passes.
  bool run_until(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(10)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      std::unique_lock lock(mutex_);
      // The predicate form handles a task posted before the wait begins and spurious wake-ups.
      if (!ready_.wait_until(lock, deadline, [&] { return !tasks_.empty(); })) return false;
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      // Unlocked before the task runs, so a task that posts again does not deadlock on the mutex.
      lock.unlock();
      task();
    }
    return true;
  }

 private:
  // Guards `tasks_`.
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
};

// Drives the page-facing commands on one updater per case. The calls before registration and
// before a check must give their fixed answers; then the check's JSON answer, the install's reply,
// the restart count and the download events are checked.
TEST_F(UpdaterTest, PageCommandsReportTheFoundUpdateTheDownloadAndTheRestart) {
  write(dir / "www" / "page.bin", kNewProgram);
  // One byte more than the signed package, so its signature no longer matches.
  write(dir / "www" / "page-bad.bin", kNewProgram + "x");
  write(dir / "www" / "page-old.bin", kOldProgram + "# 0.2.0\n");
  write(dir / "www" / "page.hash", blake2b_512(kNewProgram));
  const std::string sig = release_signature("page.bin", "0.3.0");
  struct Case {
    const char* name;
    std::string package;
    std::string signature;
    json::Value args;
    // "null" marks a case where the install succeeds and the reply text is "null"; otherwise the
    // reply must carry this exact error text.
    std::string reply;  // "null" when installed, else the error text
    int restarts;
    // False where the refusal must come before any download event.
    bool downloaded;
  } cases[] = {
      {"good package, restart by default", "/page.bin", sig, json::Value::object({}), "null", 1, true},
      {"good package, restart asked for", "/page.bin", sig, json::Value::object({{"restart", json::Value(true)}}),
       "null", 1, true},
      {"good package, no restart", "/page.bin", sig, json::Value::object({{"restart", json::Value(false)}}), "null",
       0, true},
      {"package not the signed one", "/page-bad.bin", sig, json::Value::object({}),
       "Das Update wurde abgelehnt: Die Signatur passt nicht zum Paket.", 0, true},
      {"older release replayed", "/page-old.bin", release_signature("page-old.bin", "0.2.0"), json::Value::object({}),
       "Das Update wurde abgelehnt: Das Paket ist für Version 0.2.0 signiert, angeboten wird es als Version 0.3.0.",
       0, false},
      {"signature relabelled legacy, the package's hash as the package", "/page.hash", relabelled_legacy(sig),
       json::Value::object({}),
       "Das Update wurde abgelehnt: Die Signatur hat die veraltete Signaturform \"Ed\"; angenommen wird nur die "
       "Form \"ED\".",
       0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    MainThread main;
    std::vector<std::string> events;
    int restarts = 0;
    // The post hook queues on the test's MainThread, so answers arrive only while run_until runs.
    // Events and restarts are collected by the other hooks.
    shell::UpdateCommands commands({
        .post = [&](std::function<void()> t) { main.post(std::move(t)); },
        .emit_event = [&](const std::string& e) { events.push_back(e); },
        .restart = [&] { ++restarts; },
    });
    std::optional<shell::ChannelReply> reply;
    auto respond = [&](shell::ChannelReply r) { reply = std::move(r); };

    // With no updater registered the check answers at once, without posting, so `reply` is set as
    // soon as handle returns.
    ASSERT_TRUE(commands.handle("update_check", json::Value::object({}), respond));
    EXPECT_EQ(reply->text, "Die Update-Funktion ist nicht eingerichtet.");
    reply.reset();

    commands.register_updater(*Updater::create(settings(publish("page.json", "0.3.0", https(c.package), c.signature))));
    // A download requested before any check has found an update is answered at once with "no
    // update found".
    ASSERT_TRUE(commands.handle("update_download_and_install", json::Value::object({}), respond));
    EXPECT_EQ(reply->text, "Es wurde kein Update gefunden.");
    reply.reset();

    ASSERT_TRUE(commands.handle("update_check", json::Value::object({{"timeout", json::Value(10000)}}), respond));
    // The check's answer is posted to the main thread, so the task queue must be run before it
    // appears.
    ASSERT_TRUE(main.run_until([&] { return reply.has_value(); }));
    EXPECT_TRUE(reply->ok);
    // The answer adds the installed version; the release notes travel as "body" and the release
    // date as "date".
    EXPECT_EQ(reply->text,
              R"({"version":"0.3.0","currentVersion":"0.2.1","body":"Neue Funktionen","date":"2025-01-01"})");
    reply.reset();

    ASSERT_TRUE(commands.handle("update_download_and_install", c.args, respond));
    ASSERT_TRUE(main.run_until([&] { return reply.has_value(); }));
    // A "null" reply marks success; only then must `ok` be true and the program replaced.
    const bool installed = c.reply == "null";
    EXPECT_EQ(reply->ok, installed);
    EXPECT_EQ(reply->text, c.reply);
    // An empty argument object counts as a restart request, `restart: false` suppresses it, and a
    // failed install never restarts.
    EXPECT_EQ(restarts, c.restarts);
    if (installed) {
      EXPECT_EQ(read(program_), kNewProgram);
    } else {
      expect_program_untouched();
    }
    // A package is downloaded only when its signature has the hashed form and
    // its signed comment names the offered release.
    if (!c.downloaded) {
      EXPECT_TRUE(events.empty());
      continue;
    }
    ASSERT_GE(events.size(), 3u);
    // contentLength is the size of the served file, not of the signed package; in the bad-package
    // case it is one byte more.
    EXPECT_EQ(events.front(), R"({"event":"Started","contentLength":)" +
                                  std::to_string(read(dir / "www" / c.package.substr(1)).size()) + "}");
    EXPECT_EQ(events[1].rfind(R"({"event":"Progress","chunkLength":)", 0), 0u);
    EXPECT_EQ(events.back(), R"({"event":"Finished"})");
  }
}

// Servers that answer at once but then send slowly. Each test waits out the
// low-speed window, so CTest runs each suite beside the others.
class TricklingServerTest : public UpdaterTest {};
// Each test's own suite name lets CTest run the two slow tests as separate suites.
class SteadySlowServerTest : public UpdaterTest {};

// The shipped bound, through the page's own commands: a package that arrives
// a byte every 0.2 s (its 200 KB would take eleven hours) is given up once the
// low-speed window has passed, with a failure the page shows as its
// connection hint; nothing is installed and nothing is left behind, and the
// same found update can be tried again, which installs once the server sends
// at normal speed.
TEST_F(TricklingServerTest, ADownloadThatOnlyTricklesGivesUpAfterTheLowSpeedWindowAndMayBeTriedAgain) {
  // The `/trickle-once/` address is served slowly the first time and at normal speed on the second
  // request, as this test's comment says.
  write(dir / "www" / "crawl.bin", kNewProgram);
  MainThread main;
  std::vector<std::string> events;
  int restarts = 0;
  shell::UpdateCommands commands({
      .post = [&](std::function<void()> t) { main.post(std::move(t)); },
      .emit_event = [&](const std::string& e) { events.push_back(e); },
      .restart = [&] { ++restarts; },
  });
  // The commands keep the update found by the check; the retry below uses it without a second
  // check.
  commands.register_updater(*Updater::create(settings(
      publish("crawl.json", "0.3.0", https("/trickle-once/crawl.bin"), release_signature("crawl.bin", "0.3.0")))));
  std::optional<shell::ChannelReply> reply;
  auto respond = [&](shell::ChannelReply r) { reply = std::move(r); };
  ASSERT_TRUE(commands.handle("update_check", json::Value::object({}), respond));
  ASSERT_TRUE(main.run_until([&] { return reply.has_value(); }));
  ASSERT_TRUE(reply->ok) << reply->text;
  reply.reset();

  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(commands.handle("update_download_and_install", json::Value::object({}), respond));
  // The wait allows the whole low-speed window plus 90 seconds for the first attempt to be given
  // up.
  ASSERT_TRUE(main.run_until([&] { return reply.has_value(); }, kLowSpeedWindow + std::chrono::seconds(90)))
      << "the download still runs";
  const auto took = std::chrono::steady_clock::now() - started;
  // Giving up earlier than the window would mean another limit cut the download, not the low-speed
  // bound.
  EXPECT_GE(took, kLowSpeedWindow);
  EXPECT_FALSE(reply->ok);
  EXPECT_EQ(reply->text.rfind("Download fehlgeschlagen", 0), 0u) << reply->text;
  EXPECT_NE(reply->text.find("too slow"), std::string::npos) << reply->text;
  // The text must not start with the refusal prefix. The page then shows it as a connection
  // problem and not as a rejected update.
  EXPECT_NE(reply->text.rfind(kUpdateRefused, 0), 0u) << "a refusal, which the page shows in place of its connection hint";
  EXPECT_EQ(restarts, 0);
  expect_program_untouched();
  // At least Started and one Progress must have arrived before the cut.
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.front(), R"({"event":"Started","contentLength":)" + std::to_string(kNewProgram.size()) + "}");
  EXPECT_EQ(events[1].rfind(R"({"event":"Progress","chunkLength":)", 0), 0u);
  // The cut download never reports Finished.
  EXPECT_NE(events.back(), R"({"event":"Finished"})");

  reply.reset();
  events.clear();
  // A second install request on the same commands; the server now sends at normal speed and the
  // install succeeds with a restart.
  ASSERT_TRUE(commands.handle("update_download_and_install", json::Value::object({}), respond));
  ASSERT_TRUE(main.run_until([&] { return reply.has_value(); }, std::chrono::seconds(60)));
  EXPECT_TRUE(reply->ok) << reply->text;
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(read(program_), kNewProgram);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), R"({"event":"Finished"})");
}

// A slow line that keeps moving, four times the low-speed limit, is not cut
// even when its download lasts longer than the window.
TEST_F(SteadySlowServerTest, ASteadySlowDownloadLastingLongerThanTheLowSpeedWindowStillInstalls) {
  // Holds only while the server's 8192 bytes a second are at least four times the low-speed limit,
  // so the line never falls below it.
  static_assert(kLowSpeedBytesPerSecond * 4 <= 8192, "the server paces at 8 KiB a second");
  // (window seconds + 10) × 8192 bytes takes about ten seconds longer than the window at 8 KiB a
  // second. With a 30-second window that is 327,680 bytes and about 40 seconds.
  const std::string program = "#!/bin/sh\necho steady\n" +
                              std::string(static_cast<std::size_t>(kLowSpeedWindow.count() + 10) * 8192, '#') + "\n";
  write(dir / "www" / "steady.bin", program);
  Result<Updater> updater = Updater::create(
      settings(publish("steady.json", "0.3.0", https("/paced/steady.bin"), release_signature("steady.bin", "0.3.0"))));
  ASSERT_TRUE(updater.ok()) << updater.error();
  auto found = updater->check(std::chrono::milliseconds(10000));
  ASSERT_TRUE(found.ok()) << found.error();
  ASSERT_TRUE(found->has_value());
  const auto started = std::chrono::steady_clock::now();
  // Called directly on the updater, without the page commands, so it blocks until the install
  // ends.
  Status installed = updater->download_and_install(**found, nullptr);
  ASSERT_TRUE(installed.ok()) << installed.error();
  // The install must really have lasted longer than the window; otherwise the test would not show
  // that a steady line is kept open.
  EXPECT_GT(std::chrono::steady_clock::now() - started, kLowSpeedWindow);
  EXPECT_EQ(read(program_), program);
}

}  // namespace
}  // namespace quorvel::update
