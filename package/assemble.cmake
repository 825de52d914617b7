# Writes the package folder; run by the max_package target (package/CMakeLists.txt) with
# PACKAGE_DIR, ZIP, DEBUG_DIR, DEBUG_ZIP, SOURCE_DIR, INFO, EXTERNALS (both Windows externals)
# and OBJCOPY_X64, OBJCOPY_X86 (the mingw-w64 objcopy of each architecture).
foreach(var PACKAGE_DIR ZIP DEBUG_DIR DEBUG_ZIP SOURCE_DIR INFO EXTERNALS OBJCOPY_X64 OBJCOPY_X86)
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
file(REMOVE_RECURSE ${PACKAGE_DIR} ${ZIP} ${DEBUG_DIR} ${DEBUG_ZIP})
file(MAKE_DIRECTORY ${PACKAGE_DIR}/externals ${DEBUG_DIR})

# The externals without their debug info, which is most of their size: it goes into NAME.debug
# in DEBUG_DIR, and the external keeps a link to that file (its name and checksum), which
# debuggers follow when the file lies beside the external.
foreach(f IN LISTS EXTERNALS)
  get_filename_component(name ${f} NAME)
  if(name STREQUAL "bounce.mxe64")
    set(objcopy ${OBJCOPY_X64})
  else()
    set(objcopy ${OBJCOPY_X86})
  endif()
  if(NOT objcopy OR NOT EXISTS ${objcopy})
    message(FATAL_ERROR "no mingw-w64 objcopy for ${name} (Debian: binutils-mingw-w64)")
  endif()
  execute_process(COMMAND ${objcopy} --only-keep-debug ${f} ${DEBUG_DIR}/${name}.debug
                  RESULT_VARIABLE failed)
  if(NOT failed)
    execute_process(COMMAND ${objcopy} --strip-all --add-gnu-debuglink=${DEBUG_DIR}/${name}.debug
                            ${f} ${PACKAGE_DIR}/externals/${name}
                    RESULT_VARIABLE failed)
  endif()
  if(failed)
    message(FATAL_ERROR "could not split the debug info of ${f}")
  endif()
endforeach()

file(COPY ${SOURCE_DIR}/package/help ${SOURCE_DIR}/package/docs ${SOURCE_DIR}/package/init
          ${SOURCE_DIR}/package/examples
     DESTINATION ${PACKAGE_DIR})
file(COPY ${SOURCE_DIR}/package/README.md ${SOURCE_DIR}/package/icon.png ${SOURCE_DIR}/LICENSE
          ${INFO}
     DESTINATION ${PACKAGE_DIR})

foreach(pair "${PACKAGE_DIR};${ZIP}" "${DEBUG_DIR};${DEBUG_ZIP}")
  list(GET pair 0 dir)
  list(GET pair 1 zip)
  get_filename_component(parent ${dir} DIRECTORY)
  get_filename_component(folder ${dir} NAME)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip ${folder}
                  WORKING_DIRECTORY ${parent} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not write ${zip}")
  endif()
endforeach()
message(STATUS "Max package: ${PACKAGE_DIR} (and ${ZIP}); debug info: ${DEBUG_DIR} (and ${DEBUG_ZIP})")
