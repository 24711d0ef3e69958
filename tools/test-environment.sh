# Sourced by the test scripts: headless drawing and sound, and the helpers
# every tree shares.
export SDL_VIDEODRIVER=offscreen
export ALSOFT_DRIVERS=null
export MESA_SHADER_CACHE_DISABLE=true
# Offscreen swaps do not wait for a display; tests need no frame pacing.
export ORB_FRAME_PACING=off
jobs=$(nproc)
# Sanitizers need little optimisation; line tables keep their reports readable and build fast.
sanitized_flags="-O1 -g1"

# Test programs that belong with the shipped build: the program's own tests
# and the automated player. The release tree runs them; the sanitizer trees leave them out.
release_tests=(orbelline_tests program_run_tests player_tests player_smoke_tests player_run_tests player_play_tests)
# The CTest names of every suite of the given test programs, as a regular expression.
programs_regex() {
  local IFS='|'
  echo "^($*)/"
}
release_tests_regex=$(programs_regex "${release_tests[@]}")

# Runs a command as one named stage of the run and says how long it took.
stage() {
  local name=$1 start=$SECONDS
  shift
  echo "== $name"
  "$@"
  echo "== $name: $((SECONDS - start)) s"
}

# ctest under its own X server: tests that need a real window switch SDL to x11 themselves.
ctest_on_xvfb() {
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs" --timeout 900 "$@"
}
