// Installing the build tree and building the Debian package from it: the
// binary, the manual page and the documentation land where a Unix system
// looks for them, the installed program runs, and lintian finds nothing
// to mend in the package.
//
// The lintian check needs Debian's lintian. Without it the check is
// skipped, except where the environment variable CI is set: there it fails.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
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

// Builds the Debian package from the build tree into `dir`; gives the
// package's path (which does not exist when building failed).
std::string build_package(const scoped_temp_dir& dir, const std::map<std::string, std::string>& env) {
  run_result pack = run_process(
      {{CORVANE_CPACK_COMMAND, "-G", "DEB", "--config", "CPackConfig.cmake", "-B", dir.path()}, env, "",
       build_directory()});
  EXPECT_EQ(pack.status, 0) << pack.out << pack.err;
  return dir.file(std::string("corvane_") + program_version + "_" + architecture() + ".deb");
}

// True when the gzip header of `bytes` holds neither a file name nor a
// time stamp, as `gzip -n` writes it.
bool has_bare_gzip_header(const std::string& bytes) {
  constexpr unsigned char name_flag = 0x08;
  return bytes.size() > 8 && bytes.compare(0, 2, "\x1f\x8b") == 0 && (bytes[3] & name_flag) == 0 &&
         bytes.compare(4, 4, std::string(4, '\0')) == 0;
}

}  // namespace

TEST(Install, PutsTheBinaryTheManualPageAndTheDocumentationUnderThePrefix) {
  scoped_temp_dir prefix, home;
  std::map<std::string, std::string> env = packaging_environment(home.path());
  run_result install =
      run_process({{CORVANE_CMAKE_COMMAND, "--install", build_directory(), "--prefix", prefix.path()}, env});
  ASSERT_EQ(install.status, 0) << install.out << install.err;

  std::string binary = prefix.file("bin/corvane");
  ASSERT_TRUE(is_executable_file(binary));
  std::string man_page = installed_man_page(prefix.path());
  ASSERT_TRUE(file_exists(man_page));
  for (const char* file : {"README.md", "sample.mbox", "changelog.gz", "copyright"})
    EXPECT_TRUE(file_exists(prefix.file(std::string("share/doc/corvane/") + file))) << file;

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

TEST(DebianPackage, HoldsTheProgramAndItsDocumentationAndNamesItsDependencies) {
  scoped_temp_dir output, home;
  std::map<std::string, std::string> env = packaging_environment(home.path());
  std::string deb = build_package(output, env);
  ASSERT_TRUE(file_exists(deb));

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
  for (const char* entry : {"-rwxr-xr-x root/root [^\n]* \\./usr/bin/corvane",
                            "-rw-r--r-- root/root [^\n]* \\./usr/share/man/man1/corvane\\.1\\.gz",
                            "-rw-r--r-- root/root [^\n]* \\./usr/share/doc/corvane/changelog\\.gz",
                            "-rw-r--r-- root/root [^\n]* \\./usr/share/doc/corvane/copyright"})
    EXPECT_TRUE(std::regex_search(listing, std::regex(std::string("\n") + entry + "\n"))) << entry << contents.out;

  // Unpacked, the program runs from its place in the package.
  std::string root = output.file("root");
  run_result unpack = run_process({{"dpkg-deb", "-x", deb, root}, env});
  ASSERT_EQ(unpack.status, 0) << unpack.err;
  expect_binary_works(root + "/usr/bin/corvane", root + "/usr/share/doc/corvane/sample.mbox");

  // The compressed files carry no name or time of their own, and the
  // changelog's newest release is the version packaged.
  for (const char* file : {"/usr/share/man/man1/corvane.1.gz", "/usr/share/doc/corvane/changelog.gz"})
    EXPECT_TRUE(has_bare_gzip_header(read_file(root + file))) << file;
  run_result changelog = run_process({{"gzip", "-dc", root + "/usr/share/doc/corvane/changelog.gz"}, env});
  ASSERT_EQ(changelog.status, 0) << changelog.err;
  EXPECT_TRUE(std::regex_search(changelog.out, std::regex(std::string("(^|\n)corvane \\(") + program_version +
                                                              "\\) unstable; urgency=medium\n")))
      << changelog.out;
  std::string copyright = read_file(root + "/usr/share/doc/corvane/copyright");
  for (const char* field : {"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n",
                            "\nCopyright: 2026 The corvane developers\nLicense: Expat\n Permission is hereby"})
    EXPECT_NE(copyright.find(field), std::string::npos) << field << copyright;
}

TEST(DebianPackage, LintianFindsNoErrorAndNoWarning) {
  scoped_temp_dir output, home;
  std::map<std::string, std::string> env = packaging_environment(home.path());
  if (find_program("lintian", env["PATH"]).empty()) {
    const char* ci = std::getenv("CI");
    if (ci == nullptr || *ci == '\0') GTEST_SKIP() << "lintian is not installed";
    FAIL() << "lintian is not installed; with CI set the package must be checked";
  }
  std::string deb = build_package(output, env);
  ASSERT_TRUE(file_exists(deb));

  // Informational and pedantic tags are listed too, each with its
  // explanation, so that a failure shows everything lintian said.
  run_result lint =
      run_process({{"lintian", "--fail-on", "error,warning", "--info", "--display-info", "--pedantic", deb}, env});
  EXPECT_EQ(lint.status, 0) << lint.out << lint.err;
  EXPECT_FALSE(std::regex_search("\n" + lint.out, std::regex("\n[EW]: "))) << lint.out;
}
