# Installation rules and the Debian package.
#
#   cmake --install build --prefix /usr/local    installs bin/corvane and
#                                                share/man/man1/corvane.1.gz
#   (cd build && cpack -G DEB)                   builds corvane_<version>_<arch>.deb

include(GNUInstallDirs)

set(CORVANE_MAINTAINER "corvane developers <maintainers@corvane.example.org>" CACHE STRING
    "Maintainer named in the Debian package")

# The manual page, compressed as Debian installs manual pages. gzip -n
# leaves out the file name and time stamp, so the package is reproducible.
set(CORVANE_MAN_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/doc/corvane.1)
find_program(CORVANE_GZIP gzip)
if(CORVANE_GZIP)
  set(CORVANE_MAN_PAGE ${CMAKE_CURRENT_BINARY_DIR}/corvane.1.gz)
  add_custom_command(
    OUTPUT ${CORVANE_MAN_PAGE}
    COMMAND sh -c "\"$1\" -9n -c \"$2\" > \"$3\"" sh ${CORVANE_GZIP} ${CORVANE_MAN_SOURCE} ${CORVANE_MAN_PAGE}
    DEPENDS ${CORVANE_MAN_SOURCE}
    COMMENT "Compressing the manual page"
    VERBATIM)
  add_custom_target(corvane_man ALL DEPENDS ${CORVANE_MAN_PAGE})
else()
  set(CORVANE_MAN_PAGE ${CORVANE_MAN_SOURCE})
endif()

install(TARGETS corvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CORVANE_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md examples/sample.mbox DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The tests install the build tree and build the package from it with the
# same CMake that configured it, so the compressed page must exist first.
if(TARGET corvane_test)
  target_compile_definitions(corvane_test PRIVATE
    CORVANE_CMAKE_COMMAND="${CMAKE_COMMAND}"
    CORVANE_CPACK_COMMAND="${CMAKE_CPACK_COMMAND}")
  if(TARGET corvane_man)
    add_dependencies(corvane_test corvane_man)
  endif()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${CORVANE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn a Unix mailbox into a static HTML archive")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CORVANE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${CORVANE_DOCS_URL})
set(CPACK_DEBIAN_PACKAGE_SUGGESTS procmail)
# The summary above is the description's first line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "corvane converts a mailbox into a browsable archive of static HTML pages:
one page per message, with links to the next and previous message, the
message it answers, the next message of its thread and its replies, and
four indexes by date, thread, subject and author.
.
In update mode a mail delivery agent runs it once per incoming message,
adding that message to the archive and linking the older pages to it.")

# The dependencies come from the libraries the binary links (the HTML parser
# library, the C and C++ runtimes). Without dpkg-shlibdeps (package
# dpkg-dev) they are named here instead, without versions.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
find_program(CORVANE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT CORVANE_DPKG_SHLIBDEPS)
  message(STATUS "dpkg-shlibdeps not found: the Debian package names its dependencies without versions")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6, libgumbo1")
endif()

include(CPack)
