#!/usr/bin/env bash
# Builds the page (npm ci when the installed modules are missing or older than
# the lock file, then npm run build) and copies its output into a staging
# folder of the build tree, from which the packer embeds it. A checkout without
# the page's sources embeds the stand-in page instead, so the program still builds.
#
#   build_ui.sh <ui-folder> <placeholder-folder> <staging-folder>
set -euo pipefail
ui=$1 placeholder=$2 staging=$3

rm -rf "$staging.new"
if [[ -f "$ui/package.json" && -f "$ui/index.html" ]]; then
  if ! command -v npm >/dev/null 2>&1; then
    echo "build_ui: npm is missing; scripts/install-deps.sh installs it" >&2
    exit 1
  fi
  # Several build folders may build the same page at once.
  exec 9>"${TMPDIR:-/tmp}/quorvel-ui-$(printf '%s' "$ui" | md5sum | cut -c1-16).lock"
  flock 9
  if [[ ! -f "$ui/node_modules/.package-lock.json" || "$ui/package-lock.json" -nt "$ui/node_modules/.package-lock.json" ]]; then
    (cd "$ui" && npm ci --no-audit --no-fund)
  fi
  (cd "$ui" && npm run build)
  cp -r "$ui/dist" "$staging.new"
else
  echo "build_ui: $ui has no page sources yet; embedding the stand-in page" >&2
  cp -r "$placeholder" "$staging.new"
fi
rm -rf "$staging"
mv "$staging.new" "$staging"
