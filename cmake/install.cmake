# What `cmake --install BUILD [--prefix DIR]` puts where, each where its host looks by convention
# (the README's bounce-render section lists it):
#   bin/bounce-render
#   lib/bounce/                               bounce.so and the stand-in host's libMaxAPI.so and
#                                             libMaxAudio.so, which only the renderer uses
#   lib/pd/extra/bounce~/                     bounce~.pd_linux and bounce~-help.pd
#   share/SuperCollider/Extensions/Bounce/    the extension folder: plugins/, Classes/, HelpSource/
# On Windows the renderer, the plug-in and the two host DLLs go together into bin/ (a DLL is found
# beside the program that loads it); the Max package is made apart (package/).
include(GNUInstallDirs)

if(WIN32)
  set(bounce_plugin_default ${CMAKE_INSTALL_BINDIR})
else()
  set(bounce_plugin_default ${CMAKE_INSTALL_LIBDIR}/bounce)
endif()
set(BOUNCE_INSTALL_PLUGIN_DIR ${bounce_plugin_default} CACHE STRING
    "Where the renderer's plug-in and host libraries go, relative to the prefix")
# Pd reads lib/pd/extra under its prefix whatever the system's library directory is called.
set(BOUNCE_INSTALL_PD_DIR lib/pd/extra/bounce~ CACHE STRING
    "Where the Pd external and its help patch go, relative to the prefix")
set(BOUNCE_INSTALL_SC_DIR ${CMAKE_INSTALL_DATADIR}/SuperCollider/Extensions/Bounce CACHE STRING
    "Where the SuperCollider extension folder goes, relative to the prefix")

if(TARGET bounce-render)
  # The renderer finds its plug-in and libraries from where it lies, so an installed tree works
  # under any prefix and can be moved as a whole.
  file(RELATIVE_PATH bounce_plugin_rel /prefix/${CMAKE_INSTALL_BINDIR}
       /prefix/${BOUNCE_INSTALL_PLUGIN_DIR})
  if(bounce_plugin_rel STREQUAL "")
    set(bounce_plugin_rel .)
  endif()
  target_compile_definitions(bounce-render PRIVATE
    BOUNCE_INSTALLED_PLUGIN_DIR="${bounce_plugin_rel}")
  if(NOT WIN32)
    set_target_properties(bounce-render PROPERTIES INSTALL_RPATH "$ORIGIN/${bounce_plugin_rel}")
    set_target_properties(bounce MaxAudio PROPERTIES INSTALL_RPATH "$ORIGIN")
  endif()
  install(TARGETS bounce-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(TARGETS bounce MaxAPI MaxAudio
          LIBRARY DESTINATION ${BOUNCE_INSTALL_PLUGIN_DIR}
          RUNTIME DESTINATION ${BOUNCE_INSTALL_PLUGIN_DIR}
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}/bounce EXCLUDE_FROM_ALL)
endif()

if(TARGET bounce_pd)
  install(TARGETS bounce_pd LIBRARY DESTINATION ${BOUNCE_INSTALL_PD_DIR})
  install(FILES ${PROJECT_SOURCE_DIR}/pd/bounce~-help.pd DESTINATION ${BOUNCE_INSTALL_PD_DIR})
endif()

if(TARGET bounce_sc)
  # The folder as the build lays it out (sc/CMakeLists.txt), the server plug-in through install()
  # so that it loses the build's run path.
  install(TARGETS bounce_sc LIBRARY DESTINATION ${BOUNCE_INSTALL_SC_DIR}/plugins)
  install(DIRECTORY ${PROJECT_BINARY_DIR}/sc/Bounce/ DESTINATION ${BOUNCE_INSTALL_SC_DIR}
          PATTERN plugins EXCLUDE)
endif()
