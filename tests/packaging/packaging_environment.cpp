/*
 * Builds the environment for packaging commands by overwriting entries of quiet_environment's map,
 * and derives the build directory and source paths from two compile-time macros.
 */
#include "packaging/packaging_environment.h"

#include "support/run_binary.h"

std::map<std::string, std::string> packaging_environment(const std::string& home) {
  std::map<std::string, std::string> env = quiet_environment(home);
  env["PATH"] = "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin";
  env["LANG"] = "C.UTF-8";
  env["MANWIDTH"] = "80";
  env["TERM"] = "dumb";
  env["TMPDIR"] = home;
  return env;
}

std::string build_directory() {
  std::string binary = CORVANE_BINARY;
  return binary.substr(0, binary.rfind('/'));
}

std::string source_path(const std::string& relative) { return std::string(CORVANE_SOURCE_DIR) + "/" + relative; }
