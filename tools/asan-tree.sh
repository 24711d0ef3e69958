# Sourced by tools/run-sanitized and tools/fuzz-campaign, from the top of the
# source tree: the clang trees under AddressSanitizer and UndefinedBehaviorSanitizer
# that build every unit test and every fuzzer. The test command's tree only
# replays the fuzzers' corpora, so its libraries count no coverage; a
# campaign's tree does, to find new inputs. They are the asan and fuzz presets
# of CMakePresets.json.
source tools/test-environment.sh
asan_tree=build/asan
configure_asan_tree() {
  cmake --preset asan >/dev/null
}
configure_fuzz_campaign_tree() {
  cmake --preset fuzz >/dev/null
  asan_tree=build/fuzz
}
# The path of a program built in the tree.
asan_program() {
  find "$asan_tree" -type f -name "$1" -perm -u+x | head -n 1
}
# Every fuzzer checks its inputs for leaks as it runs them; the check at exit
# would only see the graphics driver's own, unloaded with it.
export ASAN_FUZZ_OPTIONS=detect_leaks=1:leak_check_at_exit=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
