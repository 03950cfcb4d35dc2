// Installing the build tree and building the Debian package from it: the
// binary and the manual page land where a Unix system looks for them, and
// the installed program runs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <regex>
#include <string>

#include "packaging/packaging_environment.h"
#include "settings/settings.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

#ifndef CORVANE_CMAKE_COMMAND
#define CORVANE_CMAKE_COMMAND "cmake"
#endif
#ifndef CORVANE_CPACK_COMMAND
#define CORVANE_CPACK_COMMAND "cpack"
#endif

namespace {

bool is_executable_file(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & S_IXUSR) != 0;
}

// The installed manual page: compressed where gzip was found at build time.
std::string installed_man_page(const std::string& prefix) {
  std::string page = prefix + "/share/man/man1/corvane.1";
  return file_exists(page + ".gz") ? page + ".gz" : page;
}

// Runs an installed corvane binary the way a user would: -z prints the
// usage text with the version and ends with status 1; the sample mailbox
// converts into an archive with its default index.
void expect_binary_works(const std::string& binary, const std::string& sample_mbox) {
  scoped_temp_dir home;
  std::map<std::string, std::string> env = packaging_environment(home.path());

  run_result usage = run_process({{binary, "-z"}, env});
  EXPECT_EQ(usage.status, 1);
  EXPECT_EQ(usage.out.rfind("  usage: corvane -upix [-m \"mbox\"]", 0), 0u) << usage.out;
  EXPECT_NE(usage.out.find(std::string("version: ") + program_version + "\n"), std::string::npos) << usage.out;

  scoped_temp_dir work;
  run_result run =
      run_process({{binary, "-c", "NONE", "-m", sample_mbox, "-d", work.file("archive")}, env});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(file_exists(work.file("archive/index.html")));
}

std::string architecture() {
  scoped_temp_dir home;
  run_result result = run_process({{"dpkg", "--print-architecture"}, packaging_environment(home.path())});
  EXPECT_EQ(result.status, 0) << result.err;
  return result.out.substr(0, result.out.find('\n'));
}

}  // namespace

TEST(Install, PutsTheBinaryAndTheManualPageUnderThePrefix) {
  scoped_temp_dir prefix, home;
  std::map<std::string, std::string> env = packaging_environment(home.path());
  run_result install =
      run_process({{CORVANE_CMAKE_COMMAND, "--install", build_directory(), "--prefix", prefix.path()}, env});
  ASSERT_EQ(install.status, 0) << install.out << install.err;

  std::string binary = prefix.file("bin/corvane");
  ASSERT_TRUE(is_executable_file(binary));
  std::string man_page = installed_man_page(prefix.path());
  ASSERT_TRUE(file_exists(man_page));

  // man finds the page by name under the prefix's manual tree.
  env["MANPATH"] = prefix.file("share/man");
  run_result where = run_process({{"man", "-w", "corvane"}, env});
  EXPECT_EQ(where.status, 0) << where.err;
  EXPECT_EQ(where.out, man_page + "\n");
  run_result shown = run_process({{"man", "corvane"}, env});
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("corvane - turn a Unix mailbox into a static HTML archive"), std::string::npos);

  expect_binary_works(binary, prefix.file("share/doc/corvane/sample.mbox"));
}

TEST(DebianPackage, HoldsTheBinaryAndTheManualPageAndNamesItsDependencies) {
  scoped_temp_dir output, home;
  std::map<std::string, std::string> env = packaging_environment(home.path());
  run_result pack = run_process(
      {{CORVANE_CPACK_COMMAND, "-G", "DEB", "--config", "CPackConfig.cmake", "-B", output.path()}, env, "",
       build_directory()});
  ASSERT_EQ(pack.status, 0) << pack.out << pack.err;

  std::string deb = output.file(std::string("corvane_") + program_version + "_" + architecture() + ".deb");
  ASSERT_TRUE(file_exists(deb)) << pack.out;

  run_result info = run_process({{"dpkg-deb", "--info", deb}, env});
  ASSERT_EQ(info.status, 0) << info.err;
  for (const char* field : {"\n Package: corvane\n", "\n Version: 1.02\n", "\n Section: mail\n",
                            "\n Description: turn a Unix mailbox into a static HTML archive\n"})
    EXPECT_NE(info.out.find(field), std::string::npos) << field << info.out;
  EXPECT_TRUE(std::regex_search(info.out, std::regex("\n Maintainer: [^\n]+ <[^@\n]+@[^>\n]+>\n"))) << info.out;
  // The HTML parser library and the C++ runtime the binary links.
  EXPECT_TRUE(std::regex_search(info.out, std::regex("\n Depends: [^\n]*libgumbo1[ ,(\n]"))) << info.out;
  EXPECT_TRUE(std::regex_search(info.out, std::regex("\n Depends: [^\n]*libstdc\\+\\+6[ ,(\n]"))) << info.out;

  run_result contents = run_process({{"dpkg-deb", "--contents", deb}, env});
  ASSERT_EQ(contents.status, 0) << contents.err;
  std::string listing = "\n" + contents.out;
  EXPECT_TRUE(std::regex_search(listing, std::regex("\n-rwxr-xr-x root/root [^\n]* \\./usr/bin/corvane\n")))
      << contents.out;
  EXPECT_TRUE(std::regex_search(
      listing, std::regex("\n-rw-r--r-- root/root [^\n]* \\./usr/share/man/man1/corvane\\.1\\.gz\n")))
      << contents.out;

  // Unpacked, the program runs from its place in the package.
  run_result unpack = run_process({{"dpkg-deb", "-x", deb, output.file("root")}, env});
  ASSERT_EQ(unpack.status, 0) << unpack.err;
  expect_binary_works(output.file("root/usr/bin/corvane"), output.file("root/usr/share/doc/corvane/sample.mbox"));
}
