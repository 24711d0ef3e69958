# Particle layouts: the blocks of ".psysl" files, the layout that reads and
# validates them, and the exporter that turns one into a live emitter.
set(ORB_PARTICLES_LAYOUT ${PROJECT_SOURCE_DIR}/engine/common/particles_layout)

target_sources(orb_particles PRIVATE
  ${ORB_PARTICLES_LAYOUT}/block_editable.cpp
  ${ORB_PARTICLES_LAYOUT}/block_parameter.cpp
  ${ORB_PARTICLES_LAYOUT}/block_parameter_typed.cpp
  ${ORB_PARTICLES_LAYOUT}/block_parameter_spawn_global_position.cpp
  ${ORB_PARTICLES_LAYOUT}/block_modifier_linear_addition.cpp
  ${ORB_PARTICLES_LAYOUT}/block_modifier_velocity_move.cpp
  ${ORB_PARTICLES_LAYOUT}/block_modifier_gravity.cpp
  ${ORB_PARTICLES_LAYOUT}/block_generator_simple.cpp
  ${ORB_PARTICLES_LAYOUT}/block_terminator_conditional.cpp
  ${ORB_PARTICLES_LAYOUT}/block_constructor_generic.cpp
  ${ORB_PARTICLES_LAYOUT}/block_function_distrib.cpp
  ${ORB_PARTICLES_LAYOUT}/block_function_vector_parts.cpp
  ${ORB_PARTICLES_LAYOUT}/block_function_interp_track.cpp
  ${ORB_PARTICLES_LAYOUT}/block_factories.cpp
  ${ORB_PARTICLES_LAYOUT}/path_without_extension.cpp
  ${ORB_PARTICLES_LAYOUT}/particles_layout.cpp
  ${ORB_PARTICLES_LAYOUT}/particles_layout_exporter.cpp
  ${ORB_PARTICLES_LAYOUT}/particles_layout_exporter_render.cpp)

orb_add_tests(NAME particles_layout_tests
  SOURCES
    ${ORB_PARTICLES_LAYOUT}/tests/path_without_extension_test.cpp
    ${ORB_PARTICLES_LAYOUT}/tests/particle_blocks_test.cpp
    ${ORB_PARTICLES_LAYOUT}/tests/particles_layout_test.cpp
    ${ORB_PARTICLES_LAYOUT}/tests/particles_layout_exporter_test.cpp
  LIBS orb_particles orb_test_support)
if(TARGET particles_layout_tests)
  target_compile_definitions(particles_layout_tests PRIVATE
    ORB_PARTICLE_LAYOUTS_DIR="${ORB_PARTICLES_LAYOUT}/tests/layouts")
endif()

orb_add_fuzzer(NAME fuzz_particles_layout
  CORPUS ${ORB_PARTICLES_LAYOUT}/tests/fuzz_corpus
  SOURCES ${ORB_PARTICLES_LAYOUT}/tests/particles_layout_fuzzer.cpp
  LIBS orb_particles)
