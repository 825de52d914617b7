#!/usr/bin/env bash
# Every C and C++ source formatted as .clang-format says (clang-format 14, as Debian 12 has it).
set -euo pipefail
cd "$(dirname "$0")/../.."
find engine host pd sc web standin render tests bench fuzz tools -type f \
  \( -name '*.c' -o -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
  xargs -0 clang-format --dry-run -Werror
echo "format: every source formatted"
