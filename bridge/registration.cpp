/*
 * Installs the host by writing the manifest into the program folder's "bridge" folder and then
 * pointing each browser's entry at it; removal undoes both in the opposite order and ignores
 * errors.
 */
#include "bridge/registration.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "bridge/host_registry.hpp"
#include "bridge/io.hpp"
#include "bridge/manifest.hpp"
#include "common/text.hpp"
#include "common/app_data.hpp"

namespace quorvel::bridge {
namespace {

namespace fs = std::filesystem;

std::string manifest_name() { return std::string(kHostName) + ".json"; }

// Creates the file or replaces its contents.
Status write_file(const fs::path& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail(system_text(errno));
  Status written = write_all(fd, bytes);
  // The descriptor is closed even when writing failed; a write error is reported ahead of a close
  // error.
  int closed = ::close(fd);
  if (!written) return written;
  if (closed != 0) return fail(system_text(errno));
  return {};
}

}  // namespace

Status register_host() {
  QV_TRY(fs::path program, running_program_path());
  QV_TRY(fs::path root, program_folder());
  // Chrome needs full paths; a relative root would name a different place
  // from every other working folder.
  std::error_code ec;
  const fs::path folder = fs::absolute(root / "bridge", ec);
  if (ec) return fail(ec.message());
  fs::create_directories(folder, ec);
  if (ec) return fail(ec.message());

  const fs::path manifest = folder / manifest_name();
  // The manifest exists before any browser entry points at it; the program path goes through
  // to_utf8_lossy because manifest_json needs UTF-8 text.
  QV_CHECK(write_file(manifest, manifest_json(to_utf8_lossy(program.string()))));
  return set_host_entry(kHostName, manifest);
}

void unregister_host() {
  remove_host_entry(kHostName);
  auto root = program_folder();
  if (!root) return;
  std::error_code ec;
  // Errors, a missing file among them, land in ec and are dropped.
  fs::remove(*root / "bridge" / manifest_name(), ec);
}

}  // namespace quorvel::bridge
