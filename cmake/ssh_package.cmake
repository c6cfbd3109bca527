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

# What Debian asks of every package: its copyright file, a changelog and
# manual pages compressed the reproducible way (gzip -9n).
set(ssh_doc ${PROJECT_BINARY_DIR}/zintra-ssh-doc)
file(MAKE_DIRECTORY ${ssh_doc})
string(TIMESTAMP ssh_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${ssh_doc}/changelog
     "zintra-ssh (${PROJECT_VERSION}) unstable; urgency=low\n\n"
     "  * The issue served over SSH, built from the ZINTRA source tree.\n\n"
     " -- the ZINTRA authors <authors@zintra.example.org>  ${ssh_changelog_date}\n")
set(ssh_compressed ${ssh_doc}/changelog.gz)
add_custom_command(OUTPUT ${ssh_doc}/changelog.gz
                   COMMAND gzip -9nkf ${ssh_doc}/changelog
                   DEPENDS ${ssh_doc}/changelog VERBATIM)
foreach(page zintra-session zintra-ssh-setup)
  add_custom_command(OUTPUT ${ssh_doc}/${page}.8.gz
                     COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/docs/man/${page}.8 > ${ssh_doc}/${page}.8.gz
                     DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${page}.8)
  list(APPEND ssh_compressed ${ssh_doc}/${page}.8.gz)
  install(FILES ${ssh_doc}/${page}.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8 COMPONENT ssh)
endforeach()
add_custom_target(zintra_ssh_doc ALL DEPENDS ${ssh_compressed})
install(FILES ${ssh_doc}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zintra-ssh COMPONENT ssh)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zintra-ssh RENAME copyright
        COMPONENT ssh)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified ssh)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME ${CPACK_PACKAGE_NAME})
set(CPACK_DEBIAN_UNSPECIFIED_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_SSH_PACKAGE_NAME zintra-ssh)
set(CPACK_DEBIAN_SSH_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_SSH_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SSH_PACKAGE_DEPENDS "zintra (= ${PROJECT_VERSION}), openssh-server, passwd")
set(CPACK_DEBIAN_SSH_DESCRIPTION
    "ZINTRA issue 7 served over SSH: reader and application form for ssh clients\n zintra-session is the login shell of an account that sshd serves without\n a password: each session reads the issue or fills in the application form\n in a private directory, within idle, session and concurrency limits, and the\n form's application is handed to the operators' spool. Nothing is switched\n on by installing: zintra-ssh-setup makes the account and the sshd drop-in.")
