#!/usr/bin/env bash
# Builds the desktop program's page and runs its tests: the shared functions under Vitest, then
# the built page in Debian's chromium against the real core (build/desktop/commands/kontavista-invoke,
# or the path in KONTAVISTA_INVOKE), which must already be built.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

if ! command -v chromium >/dev/null 2>&1; then
  sudo_cmd=()
  if [ "$(id -u)" != 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends chromium
fi

cd desktop/ui
npm ci --no-audit --no-fund
npm run build
npm test

export KONTAVISTA_INVOKE="${KONTAVISTA_INVOKE:-$repo/build/desktop/commands/kontavista-invoke}"
if [ ! -x "$KONTAVISTA_INVOKE" ]; then
  echo "Browser tests of the page SKIPPED: kontavista-invoke is not built at $KONTAVISTA_INVOKE"
  exit 0
fi
npm run test:browser
