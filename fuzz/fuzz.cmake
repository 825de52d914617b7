# The libFuzzer target of the plug-in (BOUNCE_FUZZ=ON, clang), included from the top level once the
# plug-in and the stand-in exist. It loads the built plug-in through the stand-in host, as the
# tests do. Run it with tools/test_legs/fuzz.sh.
add_executable(bounce_fuzz ${CMAKE_CURRENT_LIST_DIR}/bounce_fuzz.cpp)
target_include_directories(bounce_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/tests/robustness)
target_link_libraries(bounce_fuzz PRIVATE bounce_engine standin)
target_compile_definitions(bounce_fuzz PRIVATE BOUNCE_PLUGIN_PATH="$<TARGET_FILE:bounce>")
# libFuzzer is linked as an ordinary archive rather than by -fsanitize=fuzzer, which puts the C++
# library ahead of the shared sanitizer runtime; that runtime must come first.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-runtime-dir
                OUTPUT_VARIABLE bounce_fuzz_rtdir OUTPUT_STRIP_TRAILING_WHITESPACE)
find_file(BOUNCE_LIBFUZZER NAMES libclang_rt.fuzzer-${CMAKE_SYSTEM_PROCESSOR}.a libclang_rt.fuzzer.a
          PATHS ${bounce_fuzz_rtdir} NO_DEFAULT_PATH REQUIRED)
target_link_libraries(bounce_fuzz PRIVATE ${BOUNCE_LIBFUZZER})
add_dependencies(bounce_fuzz bounce)
