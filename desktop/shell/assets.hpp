// The page and its files, embedded into the program at build time, each
// brotli-compressed, and the answers the application's own scheme gives for a
// requested address. No GTK here: the scheme handler only copies the answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel::shell {

struct EmbeddedAsset {
  const char* path;  // "/index.html", "/assets/..."
  const char* mime;
  const unsigned char* compressed;
  std::size_t compressed_size;
  std::size_t size;  // after decompression
};

// The table the build generated from the page's build output.
std::span<const EmbeddedAsset> embedded_assets();

struct AssetResponse {
  int status = 404;
  std::string reason;
  std::string mime;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// The path part of a request address: without scheme and host, without query
// and fragment; "/" for an empty path.
std::string request_path(std::string_view uri);

// The answer for `uri` from `assets`: the decompressed file with its type and
// the content security policy, "/" meaning "/index.html"; 404 for any other path.
AssetResponse serve_asset(std::span<const EmbeddedAsset> assets, std::string_view uri);

}  // namespace quorvel::shell
