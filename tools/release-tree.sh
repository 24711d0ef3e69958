# Sourced by tools/run-game and tools/run-tests, from the top of the source
# tree: both build the shipped program in build/release the same way.
release_tree=build/release
# Line tables are enough for backtraces and build far faster than full debug
# information; unity batches build the tree in a fraction of the time. They hide
# a source that misses an include: the plain build, the default, fails on it, and
# so does tools/check-self-contained, which the test command runs.
configure_release_tree() {
  local flags="-O2 -g1 -DNDEBUG"
  cmake -S . -B "$release_tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORB_UNITY=ON -DORB_TEST_PCH=ON \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" >/dev/null
}
