# The optional package zintra-ssh: zintra-session, zintra-ssh-setup, the
# sshd drop-in and the documented settings, with their manual pages.
# Installing it switches nothing on: the drop-in and the settings go to
# /usr/share/zintra-ssh, and only `zintra-ssh-setup` (run by the
# administrator) makes the account and puts the drop-in in place.
# Read from install.cmake before CPack: the main package stays `zintra`.
include(GNUInstallDirs)
if(NOT TARGET zintra-session)
  return()
endif()

install(TARGETS zintra-session RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ssh)
install(PROGRAMS ${PROJECT_BINARY_DIR}/session/installed/zintra-ssh-setup DESTINATION ${CMAKE_INSTALL_SBINDIR}
        COMPONENT ssh)
install(FILES ${PROJECT_SOURCE_DIR}/session/sshd/zintra.conf ${PROJECT_SOURCE_DIR}/session/sshd/session.conf
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zintra-ssh COMPONENT ssh)

# What Debian asks of every package, made as the main package's are
# (install.cmake): its changelog and manual pages through zintra_gzip, the
# same copyright file.
set(ssh_doc ${PROJECT_BINARY_DIR}/package/zintra-ssh)
file(MAKE_DIRECTORY ${ssh_doc})
set(zintra_package_files)
zintra_gzip(${PROJECT_SOURCE_DIR}/docs/package/zintra-ssh.changelog ${ssh_doc}/changelog.gz)
install(FILES ${ssh_doc}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zintra-ssh COMPONENT ssh)
install(FILES ${PROJECT_BINARY_DIR}/package/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zintra-ssh COMPONENT ssh)
foreach(page zintra-session zintra-ssh-setup)
  zintra_gzip(${PROJECT_SOURCE_DIR}/docs/man/${page}.8 ${ssh_doc}/${page}.8.gz)
  install(FILES ${ssh_doc}/${page}.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8 COMPONENT ssh)
endforeach()
add_custom_target(zintra_ssh_package_files ALL DEPENDS ${zintra_package_files})

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified ssh)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME ${CPACK_PACKAGE_NAME})
set(CPACK_DEBIAN_UNSPECIFIED_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_SSH_PACKAGE_NAME zintra-ssh)
set(CPACK_DEBIAN_SSH_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_SSH_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SSH_PACKAGE_DEPENDS "zintra (= ${PROJECT_VERSION}), openssh-server, passwd")
set(CPACK_DEBIAN_SSH_DESCRIPTION
    "zintra-session is the login shell of an account that sshd serves without\na password: each session reads the issue or fills in the application form\nin a private directory, within idle, session and concurrency limits, and the\nform's application is handed to the operators' spool. Nothing is switched\non by installing: zintra-ssh-setup makes the account and the sshd drop-in.")
