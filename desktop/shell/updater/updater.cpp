// Check, download, verification and installation of updates.
#include "desktop/shell/updater/updater.hpp"

#include "desktop/shell/updater/http_fetch.hpp"
#include "desktop/shell/updater/install.hpp"

namespace quorvel::update {

Result<Updater> Updater::create(UpdaterSettings settings) {
  // The key is decoded first, so a bad key is reported even when the endpoint is also wrong.
  QV_TRY(MinisignPublicKey key, decode_public_key_setting(settings.public_key));
  if (!settings.endpoint.starts_with("https://"))
    return fail("Update-Endpunkt muss eine HTTPS-Adresse sein: " + settings.endpoint);
  return Updater(std::move(settings), key);
}

Result<std::optional<ReleaseDescription>> Updater::check(std::chrono::milliseconds timeout) const {
  FetchOptions options;
  options.timeout = timeout;
  // 1 << 20 is 1 MiB, the largest body that fetch may accept for the description.
  options.max_bytes = 1 << 20;  // a release description is a few hundred bytes
  options.ca_file = settings_.ca_file;
  QV_TRY(std::string body, fetch(settings_.endpoint, options));
  QV_TRY(ReleaseDescription release, parse_release(body, settings_.platform));
  return newer_release(std::move(release), settings_.current_version);
}

Status Updater::download_and_install(const ReleaseDescription& release,
                                     const std::function<void(const DownloadEvent&)>& on_event) const {
  // Only refusals carry kUpdateRefused. Failures passed on through QV_TRY, such as network errors
  // or an unreadable version, keep their own text.
  auto refused = [](const std::string& reason) { return fail(std::string(kUpdateRefused) + reason); };
  // Whatever handed us the release, an older or equal version is never installed.
  QV_TRY(std::optional<ReleaseDescription> newer, newer_release(release, settings_.current_version));
  if (!newer)
    return refused("Version " + release.version + " ist nicht neuer als die installierte Version " +
                   settings_.current_version + ".");
  Result<MinisignSignature> signature = parse_signature(release.signature);
  if (!signature) return refused("Die Signaturdatei ist unlesbar (" + signature.error() + ").");
  // The signature's form and the signed comment, which binds the package to a
  // version and a platform, are judged before anything is downloaded.
  if (Status comment = verify_trusted_comment(key_, *signature); !comment) return refused(comment.error());
  if (Status bound = check_release_comment(signature->trusted_comment, release, settings_.current_version,
                                           settings_.platform);
      !bound)
    return refused(bound.error());

  FetchOptions options;
  options.max_bytes = settings_.max_package_bytes;
  options.ca_file = settings_.ca_file;
  // Both callbacks capture on_event by reference, so they must not outlive this call.
  options.on_started = [&](std::optional<std::uint64_t> total) {
    if (on_event) on_event({DownloadEvent::Kind::Started, total});
  };
  options.on_chunk = [&](std::uint64_t n) {
    // Each event carries the chunk's own length, not a running total; keeping a total is up to the
    // receiver.
    if (on_event) on_event({DownloadEvent::Kind::Progress, n});
  };
  QV_TRY(std::string package, fetch(release.url, options));
  // Finished is sent only after fetch succeeds; a failed download ends without it.
  if (on_event) on_event({DownloadEvent::Kind::Finished, std::nullopt});

  // The whole downloaded package is checked before the program file is touched; on a mismatch
  // nothing is written.
  if (Status verified = verify(key_, *signature, package); !verified) return refused(verified.error());
  // Install failures come back without the kUpdateRefused prefix.
  return replace_program_file(settings_.program, package);
}

}  // namespace quorvel::update
