// The desktop program's side of the inbox folder into which the draft bridge
// drops browser drafts: listing them for every load_data, discarding one, and
// turning one into an article. The inbox is shared with the bridge without a
// lock; only the bridge's rename makes a draft visible.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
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

// The waiting drafts that are still to become articles, newest first: a draft
// whose article is stored already (its import was killed or failed after the
// article's commit) is left out, and its file is deleted unless another
// window holds the draft just then. The caller holds the database lock.
Result<std::vector<Draft>> list_waiting_drafts(sqlite::Connection& conn);

// The id of the article that the draft with this id becomes: the same UUID
// in its lower-case hyphenated form. The id reads as a UUID.
std::string article_id_of_draft(std::string_view draft_id);

// The removal of an imported draft's file, which can fail for reasons outside
// the program (a file or folder the user may not change). The system's own by
// default; tests put in one that fails, or ends the process, at that moment.
struct DraftSteps {
  int (*unlink)(const char* path) = ::unlink;
};

// Stores the listed draft with this id as an article ("Im Bestand") together
// with its history entry, then deletes the draft's file, and answers the
// article. The article takes the draft's id (article_id_of_draft), in the same
// transaction as everything else of it, so a draft becomes one article at
// most, whatever happens: when its article is stored already, because an
// earlier import was killed or failed to delete the file after its commit,
// nothing more is stored, the file is deleted and that article is answered.
// Of any number of windows that import the same draft at once, exactly one
// stores it; the others store nothing and answer "Entwurf nicht gefunden". A
// failure before the commit leaves the draft in the inbox; a file that cannot
// be deleted after the commit still answers the article, and the draft stays
// in the inbox but no longer in the list (list_waiting_drafts).
Result<Article> save_draft(AppState& state, std::string_view id, const DraftSteps& steps = {});

}  // namespace quorvel
