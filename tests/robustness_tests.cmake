# Robustness tests of the plug-in through the stand-in host: message storms, bad input, lifecycle,
# denormals, and real-time safety of perform. Included once, from the top level or from tests/.
include_guard(GLOBAL)
if(NOT (TARGET bounce AND TARGET standin))
  return()
endif()
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
include(GoogleTest)
set(bounce_robustness_dir ${CMAKE_CURRENT_LIST_DIR}/robustness)

add_executable(robustness_tests
  ${bounce_robustness_dir}/storm_test.cpp
  ${bounce_robustness_dir}/bad_input_test.cpp
  ${bounce_robustness_dir}/lifecycle_test.cpp
  ${bounce_robustness_dir}/denormal_test.cpp)
target_link_libraries(robustness_tests PRIVATE bounce_engine standin GTest::gtest_main
                      Threads::Threads)
target_compile_definitions(robustness_tests PRIVATE BOUNCE_PLUGIN_PATH="$<TARGET_FILE:bounce>")
add_dependencies(robustness_tests bounce)
gtest_discover_tests(robustness_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS robustness)

# The perform path watched from outside: the program defines the host operations itself, so the
# plug-in's calls reach it first (it forwards them), and it wraps the perform routine the
# plug-in installs. Its symbols must be visible to the plug-in, hence ENABLE_EXPORTS.
add_executable(rt_safety_tests
  ${bounce_robustness_dir}/rt_safety_test.cpp
  ${bounce_robustness_dir}/host_watch.cpp)
target_link_libraries(rt_safety_tests PRIVATE bounce_engine standin GTest::gtest_main
                      ${CMAKE_DL_LIBS})
target_compile_definitions(rt_safety_tests PRIVATE BOUNCE_PLUGIN_PATH="$<TARGET_FILE:bounce>")
set_target_properties(rt_safety_tests PROPERTIES ENABLE_EXPORTS ON)
add_dependencies(rt_safety_tests bounce)
gtest_discover_tests(rt_safety_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS robustness)
