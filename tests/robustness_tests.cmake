# Robustness tests of the plug-in through the stand-in host: message storms, bad input, lifecycle,
# denormals, and real-time safety of perform. Included from tests/CMakeLists.txt.
find_package(Threads REQUIRED)
set(bounce_robustness_dir ${CMAKE_CURRENT_SOURCE_DIR}/robustness)

add_executable(robustness_tests
  ${bounce_robustness_dir}/storm_test.cpp
  ${bounce_robustness_dir}/bad_input_test.cpp
  ${bounce_robustness_dir}/lifecycle_test.cpp
  ${bounce_robustness_dir}/denormal_test.cpp)
target_link_libraries(robustness_tests PRIVATE bounce_test_support standin GTest::gtest_main
                      Threads::Threads)
target_compile_definitions(robustness_tests PRIVATE BOUNCE_PLUGIN_PATH="$<TARGET_FILE:bounce>")
add_dependencies(robustness_tests bounce)
gtest_discover_tests(robustness_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS robustness)

# Real-time safety of perform. On Linux the program also watches the perform path from outside:
# it defines the host operations itself, so the plug-in's calls reach it first (it forwards them),
# and it wraps the perform routine the plug-in installs. Its symbols must be visible to the
# plug-in, hence ENABLE_EXPORTS. Elsewhere the stand-in's counts alone are checked.
add_executable(rt_safety_tests ${bounce_robustness_dir}/rt_safety_test.cpp)
target_link_libraries(rt_safety_tests PRIVATE bounce_test_support standin GTest::gtest_main)
target_compile_definitions(rt_safety_tests PRIVATE BOUNCE_PLUGIN_PATH="$<TARGET_FILE:bounce>")
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  target_sources(rt_safety_tests PRIVATE ${bounce_robustness_dir}/host_watch.cpp)
  target_compile_definitions(rt_safety_tests PRIVATE BOUNCE_HOST_WATCH=1)
  target_link_libraries(rt_safety_tests PRIVATE ${CMAKE_DL_LIBS})
  set_target_properties(rt_safety_tests PROPERTIES ENABLE_EXPORTS ON)
endif()
add_dependencies(rt_safety_tests bounce)
if(BOUNCE_SANITIZE STREQUAL "realtime")
  target_compile_options(rt_safety_tests PRIVATE -fsanitize=realtime)
  target_link_options(rt_safety_tests PRIVATE -fsanitize=realtime)
endif()
gtest_discover_tests(rt_safety_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS robustness)
