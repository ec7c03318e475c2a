#include "desktop/store/inbox.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>
#include <utility>

#include "common/private_files.hpp"
#include "desktop/store/articles.hpp"
#include "desktop/store/rows.hpp"

namespace quorvel {
namespace fs = std::filesystem;

namespace {

Result<fs::path> inbox_dir() {
  QV_TRY(fs::path data, data_dir());
  fs::path inbox = data / kInboxFolderName;
  QV_CHECK(create_private_folders(inbox));
  return inbox;
}

// The extension is what follows the name's last dot; a name whose only dot is
// its first character has none.
bool has_json_extension(const std::string& name) {
  auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  return name.compare(dot + 1, std::string::npos, "json") == 0;
}

// The whole file, or nothing when it is not a draft the bridge could have
// written. Anyone who can write into the inbox can put anything there under a
// ".json" name: a pipe, a socket, a device, a folder, a link to one of them, a
// huge file. Opening does not block (a pipe without a writer opens at once)
// and never makes a terminal the program's own, and what is judged is the
// opened file itself, not the name, which could be swapped in between: only a
// regular file of at most kMaxDraftFileBytes is read, and no more than that
// is ever read from it.
std::optional<std::string> read_draft_file(const fs::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct CloseFd {
    int fd;
    ~CloseFd() { ::close(fd); }
  } close_fd{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxDraftFileBytes) return std::nullopt;
  std::string bytes;
  char buf[8192];
  for (;;) {
    ssize_t got = ::read(fd, buf, sizeof buf);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) return bytes;
    bytes.append(buf, static_cast<std::size_t>(got));
    // The file grew after it was measured.
    if (bytes.size() > kMaxDraftFileBytes) return std::nullopt;
  }
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool hyphenated(std::string_view s) {
  if (s.size() != 36) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen_place ? s[i] != '-' : !is_hex(s[i])) return false;
  }
  return true;
}

// The first listed draft whose id is `id` byte for byte, or null.
const ListedDraft* first_listed(const std::vector<ListedDraft>& listed, std::string_view id) {
  auto found = std::find_if(listed.begin(), listed.end(), [&](const ListedDraft& l) { return l.draft.id == id; });
  return found == listed.end() ? nullptr : &*found;
}

// Deletes the file the draft was listed from, whatever its name: deleting by
// id would miss a draft whose file is named otherwise, and would hit whatever
// the listing passed over under "<id>.json" (a pipe, a folder). unlink, not
// fs::remove, so that not even an empty folder put there in the meantime goes.
Status remove_listed(const ListedDraft& listed) {
  if (::unlink(listed.file.c_str()) != 0) return fail_errno(errno);
  return {};
}

// The right to turn one listed draft into an article or to discard it, held
// from before the article is stored until the file is gone. Every window and
// every script that lists the same draft may try at once; an exclusive lock on
// the draft's file lets them go one after the other, and whoever comes after
// the first finds the file deleted and does nothing. The lock ends with its
// process, so a window that is killed on the way leaves the draft in the
// inbox for the next try, neither lost nor hidden.
class DraftClaim {
 public:
  DraftClaim(const DraftClaim&) = delete;
  DraftClaim& operator=(const DraftClaim&) = delete;
  DraftClaim(DraftClaim&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  ~DraftClaim() {
    if (fd_ >= 0) ::close(fd_);
  }

  // The claim, waiting while another holds it; nullopt when the draft's file
  // is gone by then (or was never a file one could claim), or the system's
  // text when the file cannot be opened or locked. With `wait` false, nullopt
  // at once as well when another holds the claim.
  static Result<std::optional<DraftClaim>> take(const ListedDraft& listed, bool wait = true) {
    // Without blocking and without becoming the program's terminal, in case
    // something else has taken the name since the listing.
    int fd = ::open(listed.file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) return std::optional<DraftClaim>();
      return fail_errno(errno);
    }
    DraftClaim claim(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail_errno(errno);
    if (!S_ISREG(st.st_mode)) return std::optional<DraftClaim>();
    int locked;
    do {
      locked = ::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0 && !wait && errno == EWOULDBLOCK) return std::optional<DraftClaim>();
    if (locked != 0) return fail_errno(errno);
    // Whoever held the claim before has deleted the file.
    if (::fstat(fd, &st) != 0) return fail_errno(errno);
    if (st.st_nlink == 0) return std::optional<DraftClaim>();
    return std::optional<DraftClaim>(std::move(claim));
  }

 private:
  explicit DraftClaim(int fd) : fd_(fd) {}
  int fd_;
};

// True when the article that the draft becomes is stored. The draft's id
// reads as a UUID.
Result<bool> article_stored(sqlite::Statement& lookup, std::string_view draft_id) {
  QV_CHECK(lookup.reset());
  QV_CHECK(lookup.bind_text(1, article_id_of_draft(draft_id)));
  return lookup.step();
}

ArticleInput article_input_of(const Draft& d) {
  ArticleInput in;
  in.name = d.title;
  in.platform = d.platform;
  in.sourceUrl = d.link;
  in.notes = d.note;
  in.status = "Im Bestand";
  in.askingPriceCents = d.priceCents;
  return in;
}

}  // namespace

Result<std::vector<ListedDraft>> list_draft_files() {
  QV_TRY(fs::path inbox, inbox_dir());
  std::error_code ec;
  fs::directory_iterator it(inbox, ec);
  if (ec) return fail(ec.message());
  std::vector<ListedDraft> out;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return fail(ec.message());
    const fs::path& file = it->path();
    if (!has_json_extension(file.filename().string())) continue;
    auto bytes = read_draft_file(file);
    if (!bytes) continue;
    auto draft = parse_draft(*bytes);
    if (!draft.ok()) continue;
    out.push_back(ListedDraft{std::move(draft).value(), file});
  }
  if (ec) return fail(ec.message());
  std::stable_sort(out.begin(), out.end(), [](const ListedDraft& a, const ListedDraft& b) {
    return a.draft.receivedAt > b.draft.receivedAt;
  });
  return out;
}

Result<std::vector<Draft>> list_drafts() {
  QV_TRY(auto listed, list_draft_files());
  std::vector<Draft> out;
  out.reserve(listed.size());
  for (auto& l : listed) out.push_back(std::move(l.draft));
  return out;
}

bool reads_as_uuid(std::string_view id) {
  if (id.size() == 32) return std::all_of(id.begin(), id.end(), is_hex);
  if (id.size() == 38 && id.front() == '{' && id.back() == '}') return hyphenated(id.substr(1, 36));
  if (id.size() == 45 && id.substr(0, 9) == "urn:uuid:") return hyphenated(id.substr(9));
  return hyphenated(id);
}

std::string article_id_of_draft(std::string_view draft_id) {
  std::string hex;
  for (char c : draft_id.substr(draft_id.starts_with("urn:uuid:") ? 9 : 0)) {
    if (is_hex(c)) hex.push_back(c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  for (std::size_t at : {8u, 13u, 18u, 23u}) {
    if (hex.size() > at) hex.insert(at, 1, '-');
  }
  return hex;
}

Result<std::vector<Draft>> list_waiting_drafts(sqlite::Connection& conn) {
  QV_TRY(auto listed, list_draft_files());
  QV_TRY(auto lookup, conn.prepare("SELECT 1 FROM articles WHERE id=?1"));
  std::vector<Draft> out;
  out.reserve(listed.size());
  for (auto& l : listed) {
    if (reads_as_uuid(l.draft.id)) {
      QV_TRY(bool imported, article_stored(lookup, l.draft.id));
      if (imported) {
        // Not while a window that imports it holds it: that one deletes it.
        auto claim = DraftClaim::take(l, false);
        if (claim && *claim) (void)remove_listed(l);
        continue;
      }
    }
    out.push_back(std::move(l.draft));
  }
  return out;
}

Status discard_draft(std::string_view id) {
  if (!reads_as_uuid(id)) return fail(kInvalidDraftIdText);
  QV_TRY(auto listed, list_draft_files());
  const ListedDraft* found = first_listed(listed, id);
  if (!found) return fail_errno(ENOENT);
  // Not while another window is saving the draft as an article.
  QV_TRY(std::optional<DraftClaim> claim, DraftClaim::take(*found));
  if (!claim) return fail_errno(ENOENT);
  return remove_listed(*found);
}

Result<Article> save_draft(AppState& state, std::string_view id, const DraftSteps& steps) {
  QV_TRY(auto listed, list_draft_files());
  const ListedDraft* found = first_listed(listed, id);
  if (!found) return fail(kDraftNotFoundText);
  // Held until the file is deleted: another window that imports the same
  // draft meanwhile waits, then finds it gone and stores nothing.
  QV_TRY(std::optional<DraftClaim> claim, DraftClaim::take(*found));
  if (!claim) return fail(kDraftNotFoundText);
  Article article;
  {
    QV_TRY(DbGuard db, lock_db(state));
    sqlite::Connection& conn = *db;
    // Checked before anything is stored: the article's id is made from it.
    if (!reads_as_uuid(id)) return fail(kInvalidDraftIdText);
    const std::string article_id = article_id_of_draft(id);
    // The file outlives the commit when the window is killed in between or
    // the file cannot be deleted; the article under the draft's id tells the
    // next try that the draft is stored already, so it stores nothing more.
    QV_TRY(Article stored, with_transaction(conn, [&]() -> Result<Article> {
      QV_TRY(auto lookup, conn.prepare("SELECT data FROM articles WHERE id=?1"));
      QV_CHECK(lookup.bind_text(1, article_id));
      QV_TRY(bool exists, lookup.step());
      if (exists) return read_article_row(lookup);
      return insert_article_with_id(conn, article_input_of(found->draft), false, article_id);
    }));
    article = std::move(stored);
  }
  // The article is stored, so the import has happened whatever the deletion
  // does: a file that cannot be deleted (or is gone already) is no longer
  // offered, as its article exists, and a later listing deletes it once it
  // can. Answering the deletion's failure would tell the user that an import
  // failed which did not.
  (void)steps.unlink(found->file.c_str());
  return article;
}

}  // namespace quorvel
