# Sourced by the test scripts: headless drawing and sound, and the helpers
# every tree shares.
export SDL_VIDEODRIVER=offscreen
export ALSOFT_DRIVERS=null
# Mesa keeps the shaders it compiled in the build folder: hundreds of test
# processes draw with the same few, and compiling them is a good part of a short test.
export MESA_SHADER_CACHE_DISABLE=false
export MESA_SHADER_CACHE_DIR="$PWD/build/shader-cache"
# Offscreen swaps do not wait for a display; tests need no frame pacing.
export ORB_FRAME_PACING=off
jobs=$(nproc)

# The CTest names of every suite of the given test programs, as a regular expression.
programs_regex() {
  local IFS='|'
  echo "^($*)/"
}

# Runs a command as one named stage of the run and says how long it took.
stage() {
  local name=$1 start=$SECONDS
  shift
  echo "== $name"
  "$@"
  echo "== $name: $((SECONDS - start)) s"
}

# ctest under its own X server: tests that need a real window switch SDL to x11 themselves.
# One test more than the cores: some wait for sounds the device plays in real time.
ctest_on_xvfb() {
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$((jobs + 1))" --timeout 900 "$@"
}
