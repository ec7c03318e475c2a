#!/usr/bin/env bash
# Runs a libFuzzer target for a bounded time over a corpus seeded from the
# shared JSON test vectors (when present) in a temporary folder.
set -euo pipefail
target=$1
seconds=${2:-30}
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
vectors="$(dirname "$0")/../../shared/vectors/JSONTestSuite/test_parsing"
if [ -d "$vectors" ]; then cp "$vectors"/*.json "$corpus"/ 2>/dev/null || true; fi
printf '{"id":"a","title":" t ","priceCents":5,"link":"","platform":"","note":"","receivedAt":""}' > "$corpus/draft.json"
mkdir -p "$(dirname "$target")/fuzz-artifacts"
"$target" -artifact_prefix="$(dirname "$target")/fuzz-artifacts/" -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 "$corpus" 2>&1 | tail -n 15
