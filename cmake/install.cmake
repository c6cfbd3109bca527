# What `cmake --install` puts under the prefix and what `cpack -G DEB` packs:
# the two programs, their manual pages, the reader's bash completion, the
# changelog and the licence as Debian keeps them (tools/lint-package.sh
# checks the package with lintian). Read after the whole tree, so the
# programs' targets exist wherever their folders are.
include(GNUInstallDirs)

# zintra_gzip(<source> <output>): <output> as gzip -9n makes it (no name or
# time inside, so a build repeats byte for byte), at build time.
set(zintra_package_files)
function(zintra_gzip source output)
  add_custom_command(OUTPUT ${output} COMMAND gzip -9nc ${source} > ${output} DEPENDS ${source} VERBATIM)
  list(APPEND zintra_package_files ${output})
  set(zintra_package_files ${zintra_package_files} PARENT_SCOPE)
endfunction()

set(package_dir ${PROJECT_BINARY_DIR}/package)
file(MAKE_DIRECTORY ${package_dir})
foreach(program reader applyform)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    zintra_gzip(${PROJECT_SOURCE_DIR}/docs/man/${program}.1 ${package_dir}/${program}.1.gz)
    install(FILES ${package_dir}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()
if(TARGET reader AND ZINTRA_READER_COMPLETION)
  install(FILES ${ZINTRA_READER_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endif()
zintra_gzip(${PROJECT_SOURCE_DIR}/docs/package/changelog ${package_dir}/changelog.gz)
install(FILES ${package_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The licence in Debian's copyright format: LICENSE's text from its grant on,
# each line indented and blank lines as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(FIND "${licence}" "Permission is hereby granted" grant)
string(SUBSTRING "${licence}" ${grant} -1 licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
file(CONFIGURE OUTPUT ${package_dir}/copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: zintra
Upstream-Contact: @ZINTRA_MAINTAINER@

Files: *
Copyright: 2026 the ZINTRA authors
License: Expat

License: Expat
 ${licence}
" @ONLY)
install(FILES ${package_dir}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
add_custom_target(package_files ALL DEPENDS ${zintra_package_files})

set(CPACK_PACKAGE_NAME zintra)
set(CPACK_PACKAGE_VENDOR "the ZINTRA authors")
set(CPACK_PACKAGE_CONTACT "${ZINTRA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZINTRA_MAINTAINER}")
# Debian's synopsis (at most 80 characters, not starting with the package's
# name) and its description, in lines of at most 80 (CPack puts the synopsis
# before it).
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "electronic magazine and application form on an emulated DOS text screen")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Issue 7 of ZINTRA, the electronic magazine of the ANSI-art group QoRIX, as
two programs for a modern terminal: reader presents the issue (a title
picture, drop-down menus of thirteen entries, an article viewer), applyform
is the application form of the group's message network. Both draw an
emulated 80x25 colour text screen with code page 437 glyphs.")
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
# The optional SSH service's package, beside the main one.
include(${CMAKE_CURRENT_LIST_DIR}/ssh_package.cmake)
include(CPack)
