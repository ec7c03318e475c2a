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
set -euo pipefail

if [[ $# -ne 4 ]]; then
  echo "usage: $0 <package> <version> <platform> <secret-key>" >&2
  exit 2
fi
package=$1 version=$2 platform=$3 secret_key=$4

# The updater's version syntax: MAJOR.MINOR.PATCH, optionally -pre.release and +build.
number='(0|[1-9][0-9]*)'
pre_id='(0|[1-9][0-9]*|[0-9]*[A-Za-z-][0-9A-Za-z-]*)'
build_id='[0-9A-Za-z-]+'
version_syntax="^[vV]?$number\\.$number\\.$number(-$pre_id(\\.$pre_id)*)?(\\+$build_id(\\.$build_id)*)?\$"
if [[ ! $version =~ $version_syntax ]]; then
  echo "sign-release: \"$version\" is not a version (MAJOR.MINOR.PATCH[-pre][+build])" >&2
  exit 2
fi
if [[ ! $platform =~ ^[A-Za-z0-9._-]+$ ]]; then
  echo "sign-release: \"$platform\" is not a platform name (letters, digits, . _ -)" >&2
  exit 2
fi
if [[ ! -f $package ]]; then
  echo "sign-release: no package at $package" >&2
  exit 2
fi

minisign -S -s "$secret_key" -m "$package" -x "$package.minisig" -t "kontavista $version $platform" >&2
base64 -w 0 "$package.minisig"
echo
