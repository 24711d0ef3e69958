#!/usr/bin/env bash
# Rebuilds the seed corpus from the golden files of the tests and a few
# hand-made stores.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
golden=$here/../tests/golden
corpus=$here/corpus
rm -rf "$corpus"
mkdir -p "$corpus"
cp "$golden/profiles_example.bin" "$golden/profiles_example.dat" "$golden/tagged_example.bin" "$corpus/"

# Two profiles in XML; the second current, with a game of mixed values.
printf '%s' '<profiles current="b"><profile name="a" /><profile name="b"><archive version="1" name="game"><serializable><bool value="1" /><int value="-3" /><float value="0.25" /><string value="hall" /><wstring value="x" /><serializable><int value="1" /><serializable><float value="1" /><float value="2" /><float value="3" /></serializable></serializable><serializable><int value="1" /><uint value="7" /><float value="2" /></serializable></serializable></archive></profile></profiles>' \
  > "$corpus/two_profiles.dat"

# The same game in the binary store: current "b", two profiles.
payload='0f000000 7b000000 01000000 01 07000000 fdffffff 0a000000 0000803e 0c000000 04000000 68616c6c 0d000000 01000000 7800 0f000000 28000000 07000000 01000000 0f000000 18000000 0a000000 0000803f 0a000000 00000040 0a000000 00004040 0f000000 18000000 07000000 01000000 06000000 07000000 0a000000 00000040'
size=$(printf '%s' "$payload" | tr -d ' ' | wc -c)
size=$((size / 2))
printf '01000000 62 02000000 01000000 61 00000000 01000000 62 01000000 04000000 67616d65 01000000 %08x %s' \
  "$(( ((size & 0xff) << 24) | ((size & 0xff00) << 8) | ((size >> 8) & 0xff00) | (size >> 24) ))" "$payload" \
  | xxd -r -p > "$corpus/two_profiles.bin"
