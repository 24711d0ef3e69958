# The video player of subsystem 6, part of orb_sound: Ogg Theora videos
# decoded into dynamic texture frames. Included from the sound library's
# CMakeLists.txt, so paths start from the project.
set(ORB_VIDEO ${PROJECT_SOURCE_DIR}/engine/internals/video)
if(NOT TARGET PkgConfig::THEORA)
  pkg_check_modules(THEORA REQUIRED IMPORTED_TARGET theora)
endif()

target_sources(orb_sound_archive PRIVATE
  ${ORB_VIDEO}/video_man.cpp
  ${ORB_VIDEO}/video_player.cpp
  ${ORB_VIDEO}/yuv_to_bgra.cpp)
target_link_libraries(orb_sound_archive PUBLIC orb_renderer PkgConfig::THEORA)

if(ORB_TESTS OR ORB_BENCH)
  pkg_check_modules(THEORAENC REQUIRED IMPORTED_TARGET theoraenc)
  add_library(orb_theora_test_video STATIC ${ORB_VIDEO}/tests/theora_test_video.cpp)
  target_include_directories(orb_theora_test_video PUBLIC ${PROJECT_SOURCE_DIR}/engine/internals)
  target_link_libraries(orb_theora_test_video PUBLIC PkgConfig::THEORAENC)
endif()

orb_add_tests(NAME video_tests
  SOURCES
    ${ORB_VIDEO}/tests/yuv_to_bgra_test.cpp
    ${ORB_VIDEO}/tests/video_player_test.cpp
    ${ORB_VIDEO}/tests/video_man_test.cpp
    ${PROJECT_SOURCE_DIR}/engine/internals/engine/tests/render_test_world.cpp
    ${PROJECT_SOURCE_DIR}/engine/internals/engine/tests/drawing_test_support.cpp
  LIBS orb_sound orb_scene orb_test_support orb_theora_test_video)
if(TARGET video_tests)
  target_compile_definitions(video_tests PRIVATE ORB_SAMPLE_DATA_DIR="${PROJECT_SOURCE_DIR}/data/resources")
endif()

orb_add_fuzzer(NAME fuzz_video_player
  CORPUS ${ORB_VIDEO}/fuzz/video_corpus
  SOURCES ${ORB_VIDEO}/fuzz/video_player_fuzzer.cpp
  LIBS orb_sound)
