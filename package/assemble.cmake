# Writes the package folder; run by the max_package target (package/CMakeLists.txt) with
# PACKAGE_DIR, ZIP, SOURCE_DIR, INFO and EXTERNALS (both Windows externals).
foreach(var PACKAGE_DIR ZIP SOURCE_DIR INFO EXTERNALS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "assemble.cmake needs -D${var}=...")
  endif()
endforeach()

set(have_x64 FALSE)
set(have_x86 FALSE)
foreach(f IN LISTS EXTERNALS)
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "${f} is missing: build both Windows builds first "
                        "(package/make_package.sh), or set BOUNCE_PACKAGE_OTHER_EXTERNAL")
  endif()
  get_filename_component(name ${f} NAME)
  if(name STREQUAL "bounce.mxe64")
    set(have_x64 TRUE)
  elseif(name STREQUAL "bounce.mxe")
    set(have_x86 TRUE)
  endif()
endforeach()
if(NOT have_x64 OR NOT have_x86)
  message(FATAL_ERROR "the package needs bounce.mxe64 and bounce.mxe; given: ${EXTERNALS}")
endif()

# A fresh folder each time, so nothing of an earlier package lingers.
file(REMOVE_RECURSE ${PACKAGE_DIR} ${ZIP})
file(MAKE_DIRECTORY ${PACKAGE_DIR}/externals ${PACKAGE_DIR}/examples)
file(COPY ${EXTERNALS} DESTINATION ${PACKAGE_DIR}/externals)
file(COPY ${SOURCE_DIR}/package/help ${SOURCE_DIR}/package/docs ${SOURCE_DIR}/package/init
     DESTINATION ${PACKAGE_DIR})
file(COPY ${SOURCE_DIR}/package/README.md DESTINATION ${PACKAGE_DIR})
file(COPY ${INFO} DESTINATION ${PACKAGE_DIR})
file(GLOB scores ${SOURCE_DIR}/examples/*.score)
file(COPY ${scores} DESTINATION ${PACKAGE_DIR}/examples)

get_filename_component(parent ${PACKAGE_DIR} DIRECTORY)
get_filename_component(folder ${PACKAGE_DIR} NAME)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip ${folder}
                WORKING_DIRECTORY ${parent} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not write ${ZIP}")
endif()
message(STATUS "Max package: ${PACKAGE_DIR} (and ${ZIP})")
