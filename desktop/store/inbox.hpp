// The desktop program's side of the inbox folder into which the draft bridge
// drops browser drafts: listing them for every load_data, discarding one, and
// turning one into an article. The inbox is shared with the bridge without a
// lock; only the bridge's rename makes a draft visible.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "common/draft.hpp"
#include "common/result.hpp"
#include "desktop/records/records.hpp"
#include "desktop/store/database.hpp"

namespace quorvel {

inline constexpr const char* kInvalidDraftIdText = "Ungültige Entwurfs-ID";
inline constexpr const char* kDraftNotFoundText = "Entwurf nicht gefunden";

struct ListedDraft {
  Draft draft;
  std::filesystem::path file;  // the file the draft was read from
};

// The waiting drafts with their files, newest receivedAt first (stable for
// equal times). Files that cannot be read or parsed are left out silently, and
// so is every entry that is not a regular file of at most kMaxDraftFileBytes
// (a pipe, a device, a folder, a link to one of them), without blocking.
Result<std::vector<ListedDraft>> list_draft_files();

// The waiting drafts, newest first.
Result<std::vector<Draft>> list_drafts();

// True when `id` reads as a UUID: 32 hex digits, the hyphenated form, that form
// in braces, or "urn:uuid:" followed by it; hex digits in either case.
bool reads_as_uuid(std::string_view id);

// Deletes the file that the first listed draft with this id (byte for byte)
// was read from, whatever its name; nothing else in the inbox is touched.
// "Ungültige Entwurfs-ID" unless the id reads as a UUID; the system's text for
// a missing file when no listed draft has the id, or when another window
// saved or discarded it first.
Status discard_draft(std::string_view id);

// Stores the listed draft with this id as an article ("Im Bestand") together
// with its history entry, then deletes the draft's file. Of any number of
// windows that import the same draft at once, exactly one stores it; the
// others store nothing and answer "Entwurf nicht gefunden". A failure before
// the file is deleted leaves the draft in the inbox.
Result<Article> save_draft(AppState& state, std::string_view id);

}  // namespace quorvel
