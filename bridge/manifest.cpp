#include "bridge/manifest.hpp"

#include "common/json_writer.hpp"

namespace quorvel::bridge {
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
