# Sourced by tools/run-game and tools/run-tests, from the top of the source
# tree: both build the shipped program in build/release the same way, as the
# release preset of CMakePresets.json sets it up (an IDE opening the preset
# finds the same tree). Its unity batches hide a source that misses an
# include: the plain build, the default, fails on it, and so does
# tools/check-self-contained, which the test command runs.
release_tree=build/release
configure_release_tree() {
  cmake --preset release >/dev/null
}
