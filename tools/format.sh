#!/usr/bin/env bash
# Formats the C++ lines changed since a base commit with the tree's .clang-format (only the
# changed lines, so untouched code keeps its layout).
#   tools/format.sh check [BASE]   show what would change; exits non-zero when anything would
#   tools/format.sh apply [BASE]   format the changed lines in place
# BASE defaults to where the branch left main.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
mode=${1:-check}
base=${2:-$(git merge-base HEAD main)}
case "$mode" in
check)
  out=$(git clang-format --diff --extensions cpp,h "$base" || true)
  case "$out" in
  "" | "no modified files to format" | "clang-format did not modify any files") exit 0 ;;
  esac
  echo "$out"
  exit 1
  ;;
apply) git clang-format --force --extensions cpp,h "$base" ;;
*) echo "usage: tools/format.sh check|apply [BASE]" >&2; exit 2 ;;
esac
