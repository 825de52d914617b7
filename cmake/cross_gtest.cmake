# GoogleTest for a cross build: Debian ships its libraries for the build machine only, so the
# sources it ships (libgtest-dev, /usr/src/googletest) are compiled here for the target, and
# find_package(GTest) is pointed at these targets.
set(BOUNCE_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
if(NOT EXISTS ${BOUNCE_GTEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "no GoogleTest sources in ${BOUNCE_GTEST_SOURCE_DIR} (Debian: libgtest-dev)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${BOUNCE_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Their code, not ours: the project's warnings stay off it and off its headers.
foreach(t gtest gtest_main gmock gmock_main)
  if(TARGET ${t})
    target_compile_options(${t} PRIVATE -w)
    get_target_property(inc ${t} INTERFACE_INCLUDE_DIRECTORIES)
    set_target_properties(${t} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${inc}")
  endif()
endforeach()
set(bounce_gtest_config ${CMAKE_BINARY_DIR}/gtest-config)
file(WRITE ${bounce_gtest_config}/GTestConfig.cmake
     "# GTest::gtest and GTest::gtest_main are built in this tree (cmake/cross_gtest.cmake).\n")
set(GTest_DIR ${bounce_gtest_config} CACHE PATH "" FORCE)
