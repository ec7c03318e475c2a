// Lookup and decompression of the embedded page files.
#include "desktop/shell/assets.hpp"

#include <brotli/decode.h>

#include "desktop/shell/app_config.hpp"

namespace quorvel::shell {

std::string request_path(std::string_view uri) {
  if (std::size_t scheme = uri.find("://"); scheme != std::string_view::npos) {
    uri.remove_prefix(scheme + 3);
    std::size_t slash = uri.find('/');
    uri = slash == std::string_view::npos ? std::string_view() : uri.substr(slash);
  }
  // The path is cut at whichever of '?' or '#' comes first, so "/a.js?v=1" gives "/a.js", and "?x"
  // alone gives an empty path, which answers "/".
  uri = uri.substr(0, uri.find_first_of("?#"));
  if (uri.empty()) return "/";
  return std::string(uri);
}

AssetResponse serve_asset(std::span<const EmbeddedAsset> assets, std::string_view uri) {
  std::string path = request_path(uri);
  if (path == "/") path = "/index.html";

  AssetResponse response;
  // The policy header is added before the lookup, so 200, 404 and 500 answers all carry it.
  response.headers.emplace_back("Content-Security-Policy", config::kContentSecurityPolicy);
  // The scan is linear, and the first entry whose path equals the request wins.
  for (const EmbeddedAsset& asset : assets) {
    if (path != asset.path) continue;
    std::string body(asset.size, '\0');
    std::size_t decoded = body.size();
    // The buffer holds exactly the recorded size. A decoder failure, or a decoded length other
    // than that size, gives 500 instead of a short body.
    if (BrotliDecoderDecompress(asset.compressed_size, asset.compressed, &decoded,
                                reinterpret_cast<std::uint8_t*>(body.data())) != BROTLI_DECODER_RESULT_SUCCESS ||
        decoded != asset.size) {
      response.status = 500;
      response.reason = "Internal Server Error";
      response.mime = "text/plain";
      response.body = "Eingebettete Datei beschädigt: " + path;
      return response;
    }
    response.status = 200;
    response.reason = "OK";
    response.mime = asset.mime;
    response.body = std::move(body);
    return response;
  }
  response.status = 404;
  response.reason = "Not Found";
  response.mime = "text/plain";
  response.body = "Nicht gefunden: " + path;
  return response;
}

}  // namespace quorvel::shell
