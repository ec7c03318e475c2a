// Reading the endpoint's release description and choosing whether it is an update.
#include "desktop/shell/updater/release.hpp"

#include <vector>

#include "common/json_value.hpp"
#include "desktop/shell/updater/minisign.hpp"
#include "desktop/shell/updater/version.hpp"

namespace quorvel::update {
namespace {

// Opens every failure caused by the description's own content.
constexpr const char* kInvalid = "Ungültige Update-Beschreibung: ";

// JSON null counts as absent: a required member then fails and an optional one yields an empty
// string. A present member of another type fails even when it is optional.
Result<std::string> text_member(const json::Value& object, std::string_view name, bool required) {
  const json::Value* v = object.find(name);
  if (v == nullptr || v->is_null()) {
    if (required) return fail(std::string(kInvalid) + "es fehlt \"" + std::string(name) + "\"");
    return std::string();
  }
  if (!v->is_string()) return fail(std::string(kInvalid) + "\"" + std::string(name) + "\" ist kein Text");
  return v->as_string();
}

// Accepts only ASCII letters, digits, "_", "-" and ".", and needs at least one character, so a
// platform name can never bring a space into the three-part comment.
bool is_platform_name(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                   c == '-' || c == '.';
    if (!allowed) return false;
  }
  return true;
}

// Splits at every single space; two spaces in a row give an empty part.
std::vector<std::string_view> split_at_spaces(std::string_view text) {
  std::vector<std::string_view> parts;
  while (true) {
    std::size_t space = text.find(' ');
    parts.push_back(text.substr(0, space));
    if (space == std::string_view::npos) return parts;
    text.remove_prefix(space + 1);
  }
}

}  // namespace

Result<SignedRelease> parse_release_comment(std::string_view comment) {
  // Example: "kontavista 0.3.0 linux-x86_64" gives three parts. A leading, trailing or doubled
  // space yields an empty or fourth part, and the comment is refused.
  std::vector<std::string_view> parts = split_at_spaces(comment);
  if (parts.size() != 3 || parts[0] != kReleaseCommentProgram || !parse_version(parts[1]) ||
      !is_platform_name(parts[2]))
    return fail("Der signierte Kommentar \"" + std::string(comment) + "\" hat nicht die Form \"" +
                std::string(kReleaseCommentProgram) + " <Version> <Plattform>\".");
  // The version is kept as written, so check_release_comment can compare it textually with the
  // description's version.
  return SignedRelease{std::string(parts[1]), std::string(parts[2])};
}

Status check_release_comment(std::string_view comment, const ReleaseDescription& release,
                             std::string_view current_version, std::string_view platform) {
  QV_TRY(SignedRelease signed_release, parse_release_comment(comment));
  // This is textual equality, not precedence: "0.3.0+b1" and "0.3.0" differ and are refused.
  if (signed_release.version != release.version)
    return fail("Das Paket ist für Version " + signed_release.version + " signiert, angeboten wird es als Version " +
                release.version + ".");
  // parse_release_comment has already parsed this text, so offered always holds a value.
  std::optional<Version> offered = parse_version(signed_release.version);
  std::optional<Version> current = parse_version(current_version);
  // An unreadable current version is reported with the same "not newer" text.
  if (!current || compare_versions(*offered, *current) <= 0)
    return fail("Version " + signed_release.version + " ist nicht neuer als die installierte Version " +
                std::string(current_version) + ".");
  if (signed_release.platform != platform)
    return fail("Das Paket ist für die Plattform \"" + signed_release.platform + "\" signiert, dieses Programm ist für \"" +
                std::string(platform) + "\".");
  return {};
}

Result<ReleaseDescription> parse_release(std::string_view json_text, std::string_view platform) {
  Result<json::Value> parsed = json::parse_value(json_text);
  if (!parsed) return fail(std::string(kInvalid) + parsed.error());
  const json::Value& root = *parsed;
  if (!root.is_object()) return fail(std::string(kInvalid) + "kein Objekt");

  ReleaseDescription release;
  QV_TRY(release.version, text_member(root, "version", true));
  QV_TRY(release.notes, text_member(root, "notes", false));
  QV_TRY(release.date, text_member(root, "pub_date", false));

  const json::Value* platforms = root.find("platforms");
  if (platforms == nullptr || !platforms->is_object())
    return fail(std::string(kInvalid) + "es fehlt \"platforms\"");
  // A missing entry for this platform is not an error: url and signature stay empty, and
  // newer_release then reports no update.
  if (const json::Value* entry = platforms->find(platform)) {
    if (!entry->is_object()) return fail(std::string(kInvalid) + "Plattform-Eintrag ist kein Objekt");
    QV_TRY(release.url, text_member(*entry, "url", true));
    QV_TRY(std::string signature_b64, text_member(*entry, "signature", true));
    // The member holds the .minisig file in base64. Only that layer is removed here;
    // parse_signature reads the file later.
    Result<std::string> signature = decode_base64(signature_b64);
    if (!signature) return fail(std::string(kInvalid) + "Signatur ist kein Base64");
    release.signature = std::move(*signature);
  }
  return release;
}

Result<std::optional<ReleaseDescription>> newer_release(ReleaseDescription release,
                                                        std::string_view current_version) {
  std::optional<Version> offered = parse_version(release.version);
  // An unreadable version is a failure, unlike a version that is merely not newer.
  if (!offered) return fail(std::string(kInvalid) + "Version \"" + release.version + "\" ist unlesbar");
  std::optional<Version> current = parse_version(current_version);
  if (!current) return fail("Eigene Version \"" + std::string(current_version) + "\" ist unlesbar");
  // "Not newer" and "no package" both succeed with an empty optional, so the caller cannot tell
  // them apart. For example, offered 0.3.0 against current 0.3.0 compares to 0.
  if (compare_versions(*offered, *current) <= 0 || release.url.empty())
    return std::optional<ReleaseDescription>();
  return std::optional<ReleaseDescription>(std::move(release));
}

}  // namespace quorvel::update
