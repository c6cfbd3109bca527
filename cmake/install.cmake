# What `cmake --install` puts under the prefix and what `cpack -G DEB` packs:
# the two programs, their manual pages, the reader's bash completion and the
# licence. Read after the whole
# tree, so the programs' targets exist wherever their folders are.
include(GNUInstallDirs)

foreach(program reader applyform)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${PROJECT_SOURCE_DIR}/docs/man/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()
if(TARGET reader AND ZINTRA_READER_COMPLETION)
  install(FILES ${ZINTRA_READER_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME zintra)
set(CPACK_PACKAGE_VENDOR "the ZINTRA authors")
set(CPACK_PACKAGE_CONTACT "the ZINTRA authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ZINTRA issue 7: an electronic magazine and an application form on an emulated DOS text screen")
set(CPACK_PACKAGE_DESCRIPTION
    "Issue 7 of ZINTRA, the electronic magazine of the ANSI-art group QoRIX, as two programs for a modern terminal: reader presents the issue, applyform is the application form of the group's message network.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The programs need only the C and C++ runtime; dpkg-shlibdeps (dpkg-dev)
# gives the exact versions where it and file(1), which CPack runs first, are
# installed.
find_program(ZINTRA_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(ZINTRA_FILE file)
if(ZINTRA_DPKG_SHLIBDEPS AND ZINTRA_FILE)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()
include(CPack)
