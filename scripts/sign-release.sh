#!/usr/bin/env bash
# Signs a release package for the updater with the real minisign tool. The
# signature's trusted comment, which the release key signs together with the
# package, binds the package to its version and platform in the one form the
# program accepts:
#
#   kontavista <version> <platform>
#
#   scripts/sign-release.sh <package> <version> <platform> <secret-key>
#
# Writes <package>.minisig (minisign asks for the key's password, if it has
# one) and prints the base64 text of that file: the value of the "signature"
# member of the platform's entry in the release description. <version> must be
# the description's "version" and <platform> the entry's name (the program's
# build setting QUORVEL_UPDATE_PLATFORM, e.g. linux-x86_64).
#
# Whether the program can read that version and platform is decided by the
# program's own reader, built as release_comment_check: the script builds it
# in (or finds it up to date in) the build folder, build/ of this checkout or
# QUORVEL_BUILD_DIR; QUORVEL_RELEASE_CHECK names the built tool directly.
# Nothing is signed for a version the program would refuse.
set -euo pipefail

if [[ $# -ne 4 ]]; then
  echo "usage: $0 <package> <version> <platform> <secret-key>" >&2
  exit 2
fi
package=$1 version=$2 platform=$3 secret_key=$4
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

checker=${QUORVEL_RELEASE_CHECK:-}
if [[ -z $checker ]]; then
  build=${QUORVEL_BUILD_DIR:-$root/build}
  if [[ ! -f $build/CMakeCache.txt ]]; then
    echo "sign-release: no configured build folder at $build; build the program first (README, \"Releases\")" \
      "or set QUORVEL_BUILD_DIR" >&2
    exit 2
  fi
  if ! cmake --build "$build" --target release_comment_check >&2; then
    echo "sign-release: release_comment_check could not be built in $build" >&2
    exit 2
  fi
  checker=$build/desktop/shell/release_comment_check
fi
if [[ ! -x $checker ]]; then
  echo "sign-release: the program's version check $checker is missing" >&2
  exit 2
fi
if ! comment=$("$checker" "$version" "$platform"); then
  echo "sign-release: not signed: the program would refuse this release" >&2
  exit 2
fi
if [[ ! -f $package ]]; then
  echo "sign-release: no package at $package" >&2
  exit 2
fi

# The program accepts only minisign's hashed form "ED" (the key signs the
# package's BLAKE2b-512 hash), which minisign -S makes unless told -l. The
# form is checked before the signature takes its place beside the package.
unchecked=$package.minisig.unchecked
trap 'rm -f "$unchecked"' EXIT
minisign -S -s "$secret_key" -m "$package" -x "$unchecked" -t "$comment" >&2
if [[ $(sed -n 2p "$unchecked" | base64 -d 2>/dev/null | head -c 2) != ED ]]; then
  echo "sign-release: minisign made no hashed (ED) signature; nothing was signed" >&2
  exit 1
fi
mv "$unchecked" "$package.minisig"
base64 -w 0 "$package.minisig"
echo
