// The content type of an embedded file by its name's ending. Shared by the
// build-time asset packer and the tests.
#pragma once

#include <string_view>

namespace quorvel::shell {

inline std::string_view mime_type_for(std::string_view path) {
  struct Row {
    std::string_view ending, type;
  };
  static constexpr Row kTypes[] = {
      {".html", "text/html"},        {".js", "text/javascript"}, {".mjs", "text/javascript"},
      {".css", "text/css"},          {".png", "image/png"},      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},      {".woff2", "font/woff2"},   {".woff", "font/woff"},
      {".json", "application/json"}, {".txt", "text/plain"},     {".webp", "image/webp"},
  };
  for (const Row& row : kTypes)
    if (path.ends_with(row.ending)) return row.type;
  return "application/octet-stream";
}

}  // namespace quorvel::shell
