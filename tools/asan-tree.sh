# Sourced by tools/run-sanitized and tools/fuzz-campaign: the clang tree under
# AddressSanitizer and UndefinedBehaviorSanitizer that builds the fuzzers and
# the memory-safety tests.
asan_tree=build/asan
configure_asan_tree() {
  # Sanitizers need little optimisation; line tables keep their reports readable and build fast.
  local flags="-O1 -g1"
  CC=clang CXX=clang++ cmake -S . -B "$asan_tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" \
    -DORB_FUZZ=ON -DORB_BENCH=OFF -DORB_SANITIZE=address,undefined -DORB_UNITY=ON >/dev/null
}
# The path of a program built in the tree.
asan_program() {
  find "$asan_tree" -type f -name "$1" -perm -u+x | head -n 1
}
