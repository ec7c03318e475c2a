#include "bridge/draft_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "bridge/io.hpp"
#include "common/private_files.hpp"

namespace quorvel::bridge {

namespace fs = std::filesystem;

Status write_draft_file(const fs::path& inbox, const Draft& draft) {
  // Folders made here are the owner's alone (0700), like the draft itself.
  QV_CHECK(create_private_folders(inbox));

  const fs::path tmp = inbox / (draft.id + ".tmp");
  const fs::path final_path = inbox / (draft.id + ".json");

  // The identifier is new, so the file cannot exist yet. Opening it
  // exclusively and without following links means that nothing planted under
  // that name (a link to some other file) can take the write elsewhere. The
  // file is 0600 whatever the umask: a draft is part of the books.
  int fd = create_private_file(tmp);
  if (fd < 0) return fail(system_text(errno));
  Status written = write_all(fd, serialize_draft(draft));
  // A failed close can mean lost data on some file systems; it counts.
  int closed = ::close(fd);
  if (!written) return written;
  if (closed != 0) return fail(system_text(errno));

  if (std::rename(tmp.c_str(), final_path.c_str()) != 0) return fail(system_text(errno));
  return {};
}

}  // namespace quorvel::bridge
