#!/usr/bin/env bash
# Checks that every tracked C++ file (.h, .cpp) is formatted as .clang-format
# says, without changing any: clang-format --dry-run --Werror names each
# place that differs. To apply the format:
#
#     git ls-files -z '*.h' '*.cpp' | xargs -0 clang-format -i
#
# Usage: check-format.sh [SOURCE_DIR]. Exit status 0 when all are formatted,
# 1 when one is not, 77 (skipped) when clang-format or the list of tracked
# files is not to be had.
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$top"

# Debian 12's clang-format is version 14; other versions format a few
# constructs differently, so the versioned name comes first.
format=
for name in clang-format-14 clang-format; do
  if command -v "$name" >/dev/null; then
    format=$name
    break
  fi
done
if [[ -z "$format" ]]; then
  echo "skipped: clang-format is not installed (Debian package clang-format)"
  exit 77
fi
if ! command -v git >/dev/null || ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "skipped: $top is not a git checkout, so the tracked files are unknown"
  exit 77
fi

mapfile -d '' files < <(git ls-files -z -- '*.h' '*.cpp')
if [[ ${#files[@]} -eq 0 ]]; then
  echo "no tracked C++ files in $top" >&2
  exit 1
fi
# Files deleted in the working tree but still tracked are not checked.
present=()
for file in "${files[@]}"; do
  [[ -f "$file" ]] && present+=("$file")
done
if printf '%s\0' "${present[@]}" | xargs -0 "$format" --dry-run --Werror; then
  echo "${#present[@]} C++ files formatted as .clang-format says ($format)"
else
  echo "some files differ from .clang-format; apply it with:" >&2
  echo "    git ls-files -z '*.h' '*.cpp' | xargs -0 $format -i" >&2
  exit 1
fi
