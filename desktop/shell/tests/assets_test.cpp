// The application scheme's answers: every embedded file with its type and the
// content security policy, "/" as the page, addresses with query and fragment,
// and 404 for everything else.
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/shell/app_config.hpp"
#include "desktop/shell/assets.hpp"
#include "desktop/shell/mime_types.hpp"

namespace quorvel::shell {
namespace {

// Every answer, 200 and 404 alike, must carry exactly this Content-Security-Policy value. The
// whole string is compared, so any change to the policy that serve_asset sends has to be made here
// too.
const char* kPolicy =
    "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; font-src 'self'; "
    "connect-src 'self' ipc: http://ipc.localhost";

// Returns the value of the first header whose name matches `name` exactly, with case counting.
// When no header matches it returns the marker "<absent>", so a missing header fails the
// comparison with a readable value rather than matching an empty one.
std::string header(const AssetResponse& r, const std::string& name) {
  for (const auto& [n, v] : r.headers)
    if (n == name) return v;
  return "<absent>";
}

// Walks the real embedded table and asks for each file by its full app-origin address. The body
// length must equal the asset's recorded unpacked size, and the type may not fall back to
// "application/octet-stream", so every shipped file extension needs an entry in mime_type_for.
TEST(AssetsTest, ServesEveryEmbeddedFileWithItsTypeAndThePolicy) {
  auto assets = embedded_assets();
  ASSERT_FALSE(assets.empty());
  bool has_page = false;
  for (const EmbeddedAsset& asset : assets) {
    SCOPED_TRACE(asset.path);
    AssetResponse r = serve_asset(assets, std::string(config::kAppOrigin) + asset.path);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.mime, mime_type_for(asset.path));
    EXPECT_NE(r.mime, "application/octet-stream");
    EXPECT_EQ(r.body.size(), asset.size);
    EXPECT_EQ(header(r, "Content-Security-Policy"), kPolicy);
    has_page |= std::string(asset.path) == "/index.html";
  }
  EXPECT_TRUE(has_page);
}

// The reference page is fetched by its plain path first, and each address variant below must
// return those same bytes.
TEST(AssetsTest, AnswersThePageForTheRootAndIgnoresQueryAndFragment) {
  auto assets = embedded_assets();
  const std::string page = serve_asset(assets, "/index.html").body;
  EXPECT_NE(page.find("<title>Quorvel</title>"), std::string::npos);
  EXPECT_NE(page.find("id=\"root\""), std::string::npos);
  // The scheme address with and without its trailing slash, a bare "/", and addresses ending in a
  // query or fragment all resolve to /index.html.
  for (const char* uri : {"quorvel://localhost/", "quorvel://localhost", "/", "quorvel://localhost/index.html?x=1",
                          "quorvel://localhost/?lang=de#top", "/index.html#anchor"}) {
    SCOPED_TRACE(uri);
    AssetResponse r = serve_asset(assets, uri);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.mime, "text/html");
    EXPECT_EQ(r.body, page);
  }
}

TEST(AssetsTest, AnswersNotFoundWithThePolicyForAnyOtherPath) {
  auto assets = embedded_assets();
  // Paths are matched exactly. Case differences, a trailing or doubled slash, "." and ".."
  // segments and percent escapes are not normalised to /index.html, and a directory, with or
  // without its slash, is not a file.
  for (const char* uri : {"/nope.js", "/assets/", "/assets", "/INDEX.HTML", "/index.html/", "//index.html",
                          "/./index.html", "/assets/../index.html", "/%69ndex.html", "quorvel://localhost/favicon.ico"}) {
    SCOPED_TRACE(uri);
    AssetResponse r = serve_asset(assets, uri);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(header(r, "Content-Security-Policy"), kPolicy);
  }
}

TEST(AssetsTest, ReportsADamagedEmbeddedFileInsteadOfServingIt) {
  const std::string text = "body { color: red; }";
  // Packs a small stylesheet with Brotli at quality 5 into a buffer of the worst-case size.
  // packed_size goes in as the buffer's capacity and comes back as the real compressed length.
  std::vector<std::uint8_t> packed(BrotliEncoderMaxCompressedSize(text.size()));
  std::size_t packed_size = packed.size();
  ASSERT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &packed_size, packed.data()));
  // All three entries share one compressed buffer: the first is whole, the second is cut to half
  // its length, and the third is whole but claims one byte more than it unpacks to. The second and
  // third must both answer 500, so a failed decode and a wrong decoded length are each caught.
  const EmbeddedAsset table[] = {
      {"/good.css", "text/css", packed.data(), packed_size, text.size()},
      {"/cut.css", "text/css", packed.data(), packed_size / 2, text.size()},
      {"/wrong-size.css", "text/css", packed.data(), packed_size, text.size() + 1},
  };
  EXPECT_EQ(serve_asset(table, "/good.css").body, text);
  EXPECT_EQ(serve_asset(table, "/cut.css").status, 500);
  EXPECT_EQ(serve_asset(table, "/wrong-size.css").status, 500);
}

TEST(AssetsTest, TakesThePathOutOfAnAddress) {
  struct Case {
    const char* uri;
    const char* path;
  } cases[] = {
      {"quorvel://localhost/a/b.js?x#y", "/a/b.js"}, {"quorvel://localhost", "/"}, {"/x?", "/x"},
      {"", "/"},                                     {"?only", "/"},             {"quorvel://localhost/#f", "/"},
  };
  // Scheme, host, query and fragment are stripped, and an empty remainder becomes "/". For
  // example, "?only" has nothing before its query, so it gives "/".
  for (const Case& c : cases) EXPECT_EQ(request_path(c.uri), c.path) << c.uri;
}

}  // namespace
}  // namespace quorvel::shell
