# The plug-in through the stand-in host, loaded from its built file as the host loads it.
add_executable(bounce_plugin_tests bounce_plugin_test.cpp)
target_link_libraries(bounce_plugin_tests PRIVATE bounce_test_support standin GTest::gtest_main)
target_compile_definitions(bounce_plugin_tests PRIVATE BOUNCE_PLUGIN_PATH="$<TARGET_FILE:bounce>")
add_dependencies(bounce_plugin_tests bounce)
gtest_discover_tests(bounce_plugin_tests DISCOVERY_TIMEOUT 60)

# Scores through the real plug-in, by the renderer's player.
if(TARGET bounce_render_lib)
  add_executable(bounce_render_tests bounce_render_test.cpp)
  target_link_libraries(bounce_render_tests PRIVATE bounce_test_support bounce_render_lib standin GTest::gtest_main)
  target_include_directories(bounce_render_tests PRIVATE ${PROJECT_SOURCE_DIR}/render)
  target_compile_definitions(bounce_render_tests PRIVATE BOUNCE_PLUGIN_PATH="$<TARGET_FILE:bounce>")
  add_dependencies(bounce_render_tests bounce)
  gtest_discover_tests(bounce_render_tests DISCOVERY_TIMEOUT 60)
endif()
