# bounce~ in a real Pd (tests/pd): each check runs Pd in batch mode under a timeout. They skip
# (exit 77) when pd is not installed; render also skips without bounce-render. deken writes the
# deken package with tools/make_deken.py and checks its layout even without Pd.
set(BOUNCE_PD_PYTHON /usr/bin/python3)
if(TARGET bounce_pd)
  set(bounce_pd_dir $<TARGET_FILE_DIR:bounce_pd>)
else()
  set(bounce_pd_dir NONE) # m_pd.h was missing: nothing was built to test
endif()
if(TARGET bounce-render)
  set(bounce_pd_renderer $<TARGET_FILE:bounce-render>)
else()
  set(bounce_pd_renderer NONE)
endif()
foreach(check render help creation messages floats deken)
  add_test(NAME pd.${check}
    COMMAND ${BOUNCE_PD_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/pd/pd_check.py ${check}
            --external-dir ${bounce_pd_dir} --renderer ${bounce_pd_renderer}
            --build-dir ${PROJECT_BINARY_DIR} --version ${PROJECT_VERSION}
            --work ${CMAKE_CURRENT_BINARY_DIR}/pd_work/${check})
  set_tests_properties(pd.${check} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
endforeach()
