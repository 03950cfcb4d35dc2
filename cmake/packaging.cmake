# Installation rules and the Debian package.
#
#   cmake --install build --prefix /usr/local    installs bin/corvane,
#                                                share/man/man1/corvane.1.gz and
#                                                share/doc/corvane/
#   (cd build && cpack -G DEB)                   builds corvane_<version>_<arch>.deb

include(GNUInstallDirs)

set(CORVANE_MAINTAINER "corvane developers <maintainers@corvane.example.org>" CACHE STRING
    "Maintainer named in the Debian package")

# Files compressed as Debian installs them. gzip -9n compresses best and
# leaves out the file name and time stamp, so the package is reproducible.
# Each rule writes a new name first and renames it, so a failed step never
# leaves an output that passes for finished.
find_program(CORVANE_GZIP gzip)

# Sets `result` to the file to install for `source`: `name`.gz in the build
# tree, made by a build rule, or `source` itself when gzip is missing.
function(corvane_compressed source name result)
  if(NOT CORVANE_GZIP)
    set(${result} ${source} PARENT_SCOPE)
    return()
  endif()
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND sh -c "\"$1\" -9n -c \"$2\" > \"$3.new\" && mv \"$3.new\" \"$3\"" sh ${CORVANE_GZIP} ${source} ${compressed}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  set(${result} ${compressed} PARENT_SCOPE)
endfunction()

corvane_compressed(${CMAKE_CURRENT_SOURCE_DIR}/doc/corvane.1 corvane.1 CORVANE_MAN_PAGE)

# CHANGELOG.md in the form of a Debian changelog (see the awk script).
find_program(CORVANE_AWK NAMES awk mawk gawk REQUIRED)
set(CORVANE_CHANGELOG_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/CHANGELOG.md)
set(CORVANE_CHANGELOG_SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian_changelog.awk)
set(CORVANE_DEBIAN_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog)
add_custom_command(
  OUTPUT ${CORVANE_DEBIAN_CHANGELOG}
  COMMAND sh -c "\"$1\" -v package=corvane -v maintainer=\"$2\" -f \"$3\" \"$4\" > \"$5.new\" && mv \"$5.new\" \"$5\""
          sh ${CORVANE_AWK} ${CORVANE_MAINTAINER} ${CORVANE_CHANGELOG_SCRIPT} ${CORVANE_CHANGELOG_SOURCE}
          ${CORVANE_DEBIAN_CHANGELOG}
  DEPENDS ${CORVANE_CHANGELOG_SOURCE} ${CORVANE_CHANGELOG_SCRIPT}
  COMMENT "Writing the Debian changelog"
  VERBATIM)
corvane_compressed(${CORVANE_DEBIAN_CHANGELOG} changelog CORVANE_CHANGELOG)
add_custom_target(corvane_docs ALL DEPENDS ${CORVANE_MAN_PAGE} ${CORVANE_CHANGELOG})

# The copyright file in Debian's machine-readable form, its holder and
# licence text taken from LICENSE.
set(CORVANE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CORVANE_LICENSE})
file(READ ${CORVANE_LICENSE} license)
string(FIND "${license}" "Permission is hereby granted" license_start)
if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)" OR license_start EQUAL -1)
  message(FATAL_ERROR "LICENSE lacks its copyright line or its permission text")
endif()
set(CORVANE_COPYRIGHT_HOLDER ${CMAKE_MATCH_1})
string(SUBSTRING "${license}" ${license_start} -1 license)
string(STRIP "${license}" license)
# Each line of the text indented by one blank, an empty line written " .".
string(REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " CORVANE_LICENSE_TEXT " ${license}")
set(CORVANE_COPYRIGHT ${CMAKE_CURRENT_BINARY_DIR}/copyright)
configure_file(cmake/copyright.in ${CORVANE_COPYRIGHT} @ONLY)

install(TARGETS corvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (cpack, cmake --install --strip) also drops the
# sections a stripped program has no use for, as Debian's own tools do.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(
    COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:corvane>\"
    COMMAND_ERROR_IS_FATAL ANY)
endif()")
install(FILES ${CORVANE_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md examples/sample.mbox ${CORVANE_CHANGELOG} ${CORVANE_COPYRIGHT}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Built hardened, as Debian builds its programs: libc calls checked against
# the buffer sizes the compiler knows (which takes optimization), and every
# symbol bound at start so that the offset table can be made read-only.
# The test sources are left as they are; the library they test is the
# program's.
if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  foreach(target corvane_core corvane)
    target_compile_definitions(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  endforeach()
endif()
target_link_options(corvane PRIVATE LINKER:-z,relro,-z,now)

# The tests install the build tree and build the package from it with the
# same CMake that configured it, so the compressed files must exist first.
if(TARGET corvane_test)
  target_compile_definitions(corvane_test PRIVATE
    CORVANE_CMAKE_COMMAND="${CMAKE_COMMAND}"
    CORVANE_CPACK_COMMAND="${CMAKE_CPACK_COMMAND}")
  add_dependencies(corvane_test corvane_docs)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${CORVANE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn a Unix mailbox into a static HTML archive")
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${CORVANE_LICENSE})
# Directories and control files get the modes Debian expects whatever the
# umask of whoever builds the package.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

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
# library, the MIME and decompression libraries, the C and C++ runtimes).
# Without dpkg-shlibdeps (package dpkg-dev) they are named here instead,
# without versions.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
find_program(CORVANE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT CORVANE_DPKG_SHLIBDEPS)
  message(STATUS "dpkg-shlibdeps not found: the Debian package names its dependencies without versions")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libc6, libgcc-s1, libstdc++6, libgumbo1, libgmime-3.0-0, zlib1g, libbz2-1.0, liblzma5, libzstd1")
endif()

include(CPack)
