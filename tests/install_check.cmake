# `cmake --install` into a scratch prefix: exactly the files the README lists, each where it
# belongs, and an installed renderer that runs from there on its own (its plug-in and libraries
# found from where it lies, not from the build) and renders the bits of the build's renderer.
# Run by ctest (tests/CMakeLists.txt) with BUILD_DIR, PREFIX, WORK, SCORE, the install
# directories (PLUGIN_DIR, PD_DIR, SC_DIR, BIN_DIR) and WITH_PD, WITH_SC.
cmake_minimum_required(VERSION 3.20)

function(fail what)
  message(FATAL_ERROR "install: ${what}")
endfunction()

file(REMOVE_RECURSE ${PREFIX} ${PREFIX}.moved ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT code EQUAL 0)
  fail("cmake --install exited ${code}:\n${out}")
endif()

set(expected ${BIN_DIR}/bounce-render ${PLUGIN_DIR}/bounce.so ${PLUGIN_DIR}/libMaxAPI.so
    ${PLUGIN_DIR}/libMaxAudio.so)
if(WITH_PD)
  list(APPEND expected ${PD_DIR}/bounce~.pd_linux ${PD_DIR}/bounce~-help.pd)
endif()
if(WITH_SC)
  # The extension folder as the build lays it out, which holds at least these three.
  file(GLOB_RECURSE sc_files RELATIVE ${BUILD_DIR}/sc/Bounce ${BUILD_DIR}/sc/Bounce/*)
  foreach(f plugins/Bounce.so Classes/Bounce.sc HelpSource/Classes/Bounce.schelp)
    if(NOT f IN_LIST sc_files)
      fail("the build's extension folder has no ${f}")
    endif()
  endforeach()
  foreach(f ${sc_files})
    list(APPEND expected ${SC_DIR}/${f})
  endforeach()
endif()
file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
  string(REPLACE ";" "\n  " installed_lines "${installed}")
  string(REPLACE ";" "\n  " expected_lines "${expected}")
  fail("installed\n  ${installed_lines}\nexpected\n  ${expected_lines}")
endif()

# Moved as a whole, the tree still works: nothing in it names the prefix it was installed to.
file(REMOVE_RECURSE ${PREFIX}.moved)
file(RENAME ${PREFIX} ${PREFIX}.moved)
set(renderer ${PREFIX}.moved/${BIN_DIR}/bounce-render)
execute_process(COMMAND ${renderer} --version RESULT_VARIABLE code OUTPUT_VARIABLE version
                ERROR_VARIABLE err)
if(NOT code EQUAL 0 OR NOT version MATCHES "^bounce-render [0-9]")
  fail("${renderer} --version: exit ${code}, '${version}' ${err}")
endif()

# No --plugin: the installed renderer must find the installed plug-in, and only the run path
# written at install may lead it to the host libraries.
foreach(which installed build)
  if(which STREQUAL "installed")
    set(program ${renderer})
  else()
    set(program ${BUILD_DIR}/bin/bounce-render)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH
                          ${program} -q ${SCORE} -o ${WORK}/${which}.f64
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT code EQUAL 0)
    fail("${program} exited ${code}:\n${out}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/installed.f64 ${WORK}/build.f64
                RESULT_VARIABLE differ)
if(differ)
  fail("the installed renderer's output differs from the build's")
endif()
message(STATUS "install: the prefix holds the listed files; its bounce-render, moved, renders "
               "the build's bits")
