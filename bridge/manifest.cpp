#include "bridge/manifest.hpp"

#include "common/json_writer.hpp"

namespace quorvel::bridge {
namespace {

// Length of the longest prefix of `s` at i that is a well-formed UTF-8
// sequence or the start of one (at least 1), and whether it is complete.
std::size_t maximal_part(std::string_view s, std::size_t i, bool& complete) {
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = at(i);
  complete = false;
  if (c < 0x80) {
    complete = true;
    return 1;
  }
  std::size_t len;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 1;
  }
  std::size_t k = 1;
  for (; k < len && i + k < s.size(); ++k) {
    unsigned char b = at(i + k);
    bool ok = k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
    if (!ok) return k;
  }
  complete = k == len;
  return k;
}

}  // namespace

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    bool complete;
    std::size_t len = maximal_part(bytes, i, complete);
    if (complete) out.append(bytes.substr(i, len));
    else out += "\xEF\xBF\xBD";
    i += len;
  }
  return out;
}

std::string manifest_json(std::string_view program_path) {
  // Members in the byte order of their names, as Chrome writes its own.
  json::Writer w(json::Layout::Pretty);
  w.begin_object();
  w.key("allowed_origins");
  w.begin_array();
  w.string(kAllowedOrigin);
  w.end_array();
  w.key("description");
  w.string("Quorvel manueller Entwurf");
  w.key("name");
  w.string(kHostName);
  w.key("path");
  w.string(program_path);
  w.key("type");
  w.string("stdio");
  w.end_object();
  return w.take();
}

}  // namespace quorvel::bridge
