# The plug-in through the stand-in host, loaded from its built file as the host loads it.
if(TARGET bounce AND TARGET standin)
  add_executable(bounce_plugin_tests bounce_plugin_test.cpp)
  target_link_libraries(bounce_plugin_tests PRIVATE bounce_engine standin GTest::gtest_main)
  target_compile_definitions(bounce_plugin_tests PRIVATE BOUNCE_PLUGIN_PATH="$<TARGET_FILE:bounce>")
  add_dependencies(bounce_plugin_tests bounce)
  gtest_discover_tests(bounce_plugin_tests DISCOVERY_TIMEOUT 60)
endif()
