# Tests of the stand-in host and the renderer; included from tests/CMakeLists.txt.

# A small signal plug-in of our own, so these tests do not depend on the engine.
add_library(standin_fixture MODULE fixtures/fixture_plugin.c)
target_include_directories(standin_fixture PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/fixtures)
target_link_libraries(standin_fixture PRIVATE MaxAPI MaxAudio)
set_target_properties(standin_fixture PROPERTIES PREFIX "" C_STANDARD 11 C_STANDARD_REQUIRED ON)

add_executable(standin_tests standin_test.cpp)
target_include_directories(standin_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/fixtures)
target_link_libraries(standin_tests PRIVATE standin GTest::gtest_main)
target_compile_definitions(standin_tests PRIVATE
  STANDIN_FIXTURE_PATH="$<TARGET_FILE:standin_fixture>")
add_dependencies(standin_tests standin_fixture)
gtest_discover_tests(standin_tests DISCOVERY_TIMEOUT 60)

if(TARGET bounce_render_lib)
  add_executable(score_tests score_test.cpp)
  target_link_libraries(score_tests PRIVATE bounce_render_lib GTest::gtest_main)
  gtest_discover_tests(score_tests DISCOVERY_TIMEOUT 60)

  add_executable(render_smoke_tests render_smoke_test.cpp render_files_test.cpp)
  target_link_libraries(render_smoke_tests PRIVATE bounce_render_lib bounce_test_support
                        GTest::gtest_main)
  bounce_runnable(bounce-render render_program)
  target_compile_definitions(render_smoke_tests PRIVATE
    STANDIN_FIXTURE_PATH="$<TARGET_FILE:standin_fixture>"
    BOUNCE_RENDER_PATH="${render_program}"
    SCRATCH_DIR="${CMAKE_CURRENT_BINARY_DIR}/render_smoke")
  if(CMAKE_CROSSCOMPILING_EMULATOR AND NOT WIN32)
    target_compile_definitions(render_smoke_tests PRIVATE BOUNCE_RENDER_EMULATED)
  endif()
  # The renderer finds the real plug-in beside itself where a test gives no --plugin.
  add_dependencies(render_smoke_tests standin_fixture bounce-render bounce)
  gtest_discover_tests(render_smoke_tests DISCOVERY_TIMEOUT 60)
endif()
