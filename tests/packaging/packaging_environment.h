// Where the installation and packaging tests find things and the
// environment they run programs (groff, man, cmake, cpack, dpkg-deb, sh) in.
#ifndef CORVANE_TESTS_PACKAGING_PACKAGING_ENVIRONMENT_H
#define CORVANE_TESTS_PACKAGING_PACKAGING_ENVIRONMENT_H

#include <map>
#include <string>

// The environment the packaging tests run commands in: the quiet
// environment of the end-to-end tests with HOME at `home`, plus the
// locale and terminal settings that make manual pages render the same
// everywhere. TMPDIR is `home` too, so that the temporary files of the
// tools (lintian's among them) go away with it.
std::map<std::string, std::string> packaging_environment(const std::string& home);

// The build directory: the directory that holds the corvane binary.
std::string build_directory();

// A file of the source tree, e.g. source_path("doc/corvane.1").
std::string source_path(const std::string& relative);

#endif
