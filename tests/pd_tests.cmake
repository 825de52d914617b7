# bounce~ in a real Pd (tests/pd): each check runs Pd in batch mode under a timeout. They skip
# (exit 77) when pd is not installed; render also skips without bounce-render. deken writes the
# deken package with tools/make_deken.py and checks its layout even without Pd.
set(BOUNCE_PD_PYTHON /usr/bin/python3)
# A cross build run under an emulator tests its external in a Pd of its own architecture: the
# target's puredata-core unpacked in BOUNCE_PD_ROOT (usr/lib/puredata/bin/pd and the libraries
# it needs, as tools/install_deps.sh unpacks arm64's), run under qemu-user without real-time
# scheduling (its watchdog would be a second program to emulate). Without one they skip.
set(BOUNCE_PD_ROOT "" CACHE PATH "The target's Pd, unpacked, for a cross build's Pd tests")
set(bounce_pd_program "")
if(CMAKE_CROSSCOMPILING_EMULATOR AND NOT WIN32)
  set(bounce_pd_program NONE)
  if(BOUNCE_PD_ROOT)
    set(bounce_pd_program ${CMAKE_BINARY_DIR}/emulated/pd)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "' '" emulator)
    file(GENERATE OUTPUT ${bounce_pd_program}
         CONTENT "#!/bin/sh\nexec '${emulator}' -E 'LD_LIBRARY_PATH=${BOUNCE_PD_ROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}' '${BOUNCE_PD_ROOT}/usr/lib/puredata/bin/pd' -nrt \"$@\"\n"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                          WORLD_READ WORLD_EXECUTE)
  endif()
endif()
set(bounce_pd_args "")
if(bounce_pd_program)
  set(bounce_pd_args --pd ${bounce_pd_program})
endif()
if(TARGET bounce_pd)
  set(bounce_pd_dir $<TARGET_FILE_DIR:bounce_pd>)
else()
  set(bounce_pd_dir NONE) # m_pd.h was missing: nothing was built to test
endif()
# The renderer the render check compares Pd with: this build's, or another build's (a cross
# build's reads no WAV files without the target's libsndfile; every build renders the same bits).
set(BOUNCE_PD_RENDERER "" CACHE FILEPATH "bounce-render for the Pd render check (default: this build's)")
if(BOUNCE_PD_RENDERER)
  set(bounce_pd_renderer ${BOUNCE_PD_RENDERER})
elseif(TARGET bounce-render)
  bounce_runnable(bounce-render bounce_pd_renderer)
else()
  set(bounce_pd_renderer NONE)
endif()
# The deken package is made and checked from the native build, whose binutils read its external.
set(bounce_pd_checks render help creation messages floats)
if(NOT CMAKE_CROSSCOMPILING)
  list(APPEND bounce_pd_checks deken)
endif()
foreach(check ${bounce_pd_checks})
  add_test(NAME pd.${check}
    COMMAND ${BOUNCE_PD_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/pd/pd_check.py ${check}
            --external-dir ${bounce_pd_dir} --renderer ${bounce_pd_renderer}
            --build-dir ${PROJECT_BINARY_DIR} --version ${PROJECT_VERSION}
            --work ${CMAKE_CURRENT_BINARY_DIR}/pd_work/${check} ${bounce_pd_args})
  set_tests_properties(pd.${check} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
endforeach()
