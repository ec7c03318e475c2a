#include "bridge/draft_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <system_error>

#include "bridge/io.hpp"
#include "common/ids.hpp"
#include "common/private_files.hpp"
#include "common/temp_files.hpp"

namespace quorvel::bridge {

namespace fs = std::filesystem;

namespace {

// "<identifier>.tmp", the name a draft is written under before its rename.
bool is_draft_temp_name(std::string_view name) {
  constexpr std::string_view suffix = ".tmp";
  return name.size() == 36 + suffix.size() && name.substr(36) == suffix && is_random_identifier(name.substr(0, 36));
}

// Writes the draft under its temporary name and renames it. The identifier
// is new, so the file cannot exist yet. Opening it exclusively and without
// following links means that nothing planted under that name (a link to some
// other file) can take the write elsewhere. The file is 0600 whatever the
// umask: a draft is part of the books. A failure removes it again.
Status write_into(const fs::path& inbox, const Draft& draft) {
  HeldTempFile tmp(inbox / (draft.id + ".tmp"));
  if (int err = tmp.create([&] { return create_private_file(tmp.path()); })) return fail(system_text(err));
  QV_CHECK(write_all(tmp.fd(), serialize_draft(draft)));
  // A failed close can mean lost data on some file systems; it counts.
  if (int err = tmp.close_for_writing()) return fail(system_text(err));
  if (int err = tmp.rename_to(inbox / (draft.id + ".json"), std::rename)) return fail(system_text(err));
  return {};
}

}  // namespace

Status write_draft_file(const fs::path& inbox, const Draft& draft) {
  // Folders made here are the owner's alone (0700), like the draft itself.
  QV_CHECK(create_private_folders(inbox));
  Status written = write_into(inbox, draft);
  // Drafts whose writing an earlier start did not finish (it was killed): the
  // inbox holds few files, so looking after each write costs next to
  // nothing. A draft that another running start is writing is held and
  // stays. Done after the write, so that nothing under this draft's own
  // temporary name is ever taken for stale and written over.
  remove_stale_files(inbox, is_draft_temp_name);
  return written;
}

}  // namespace quorvel::bridge
