#!/usr/bin/env bash
# Checks every C and C++ file under version control against the root
# .clang-format; prints the places that differ and fails if any do.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "format: clang-format is missing (Debian package clang-format)" >&2; exit 1; }
git ls-files -z '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' '*.cpp.in' | xargs -0 -r clang-format --dry-run -Werror
