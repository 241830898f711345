#!/usr/bin/env bash
# Formats the C and C++ sources of the repository with clang-format and .clang-format, in place.
#   --check  changes nothing: lists every difference and fails if there is one
# Every tracked .c, .cc, .cpp, .h and .hpp file is ours (nothing is vendored or generated), and so is
# every new one that git does not ignore: a file not yet added is formatted before its first commit.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh format

mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
if [ "${1:-}" = --check ]; then
  if ! clang-format --dry-run -Werror "${files[@]}"; then
    echo "format: $(clang-format --version) wants the changes above; scripts/format.sh makes them" >&2
    exit 1
  fi
else
  clang-format -i "${files[@]}"
fi
