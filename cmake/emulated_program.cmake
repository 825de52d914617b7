# A program of a cross build that tests start as a child process. On Linux under the build's
# emulator (qemu-user for ARM), the tests start a shell script instead that runs the program
# there: it takes the same arguments, and signals sent to it reach the program, which the
# emulator then is. Elsewhere the tests start the program itself.
#   bounce_runnable(TARGET OUT_VAR)
function(bounce_runnable target out)
  if(CMAKE_CROSSCOMPILING_EMULATOR AND NOT WIN32)
    set(script ${CMAKE_BINARY_DIR}/emulated/${target})
    get_property(made GLOBAL PROPERTY bounce_emulated_${target})
    if(NOT made)
      list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "' '" emulator)
      file(GENERATE OUTPUT ${script}
           CONTENT "#!/bin/sh\nexec '${emulator}' '$<TARGET_FILE:${target}>' \"$@\"\n"
           FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                            WORLD_READ WORLD_EXECUTE)
      set_property(GLOBAL PROPERTY bounce_emulated_${target} TRUE)
    endif()
    set(${out} ${script} PARENT_SCOPE)
  else()
    set(${out} $<TARGET_FILE:${target}> PARENT_SCOPE)
  endif()
endfunction()
