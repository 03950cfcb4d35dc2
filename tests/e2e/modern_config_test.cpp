// The shipped configuration for modern lists: it builds the sample into an
// archive with every feature it names, and a delivery into that archive
// without any setting writes what a delivery with the file writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/split_mailbox.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string source_file(const std::string& relative) {
  return std::string(CORVANE_SOURCE_DIR) + "/" + relative;
}

// Every file below `dir` by its path inside it, but the volume tables,
// which record the identities of the pages (inodes, times).
std::map<std::string, std::string> tree(const std::string& dir) {
  // Keys are relative to `dir`, so two archives in different places can be compared key by key.
  // Directories get no entry of their own, so an empty one goes unnoticed.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file() && entry.path().filename() != "volume.state")
      files[fs::relative(entry.path(), dir).string()] = read_file(entry.path().string());
  return files;
}

// The map iterates in key order, so two of these lists compare equal without sorting.
std::vector<std::string> names(const std::map<std::string, std::string>& files) {
  std::vector<std::string> out;
  for (const auto& [name, text] : files) out.push_back(name);
  return out;
}

}  // namespace

TEST(ModernConfig, BuildsTheSampleWithEveryFeatureAndDeliveriesNeedNoSettings) {
  scoped_temp_dir home, work;
  const std::string config = source_file("examples/modern.cvrc");
  std::vector<std::string> messages = split_messages(read_file(source_file("examples/sample.mbox")));
  ASSERT_GT(messages.size(), 2u);
  std::string older;
  // The last message is held back for the deliveries below. With three messages, k takes 0 and 1,
  // and messages.back() is the third.
  for (std::size_t k = 0; k + 1 < messages.size(); ++k) older += messages[k];
  write_file(work.file("list.mbox"), older);
  std::map<std::string, std::string> env = quiet_environment(home.path());
  env["CV_PROGRESS"] = "0";
  std::string bare = work.file("bare"), with_file = work.file("with-file");
  // Both archives start from the same build with the file, so a later difference can only come
  // from how the delivery was run.
  for (const std::string& dir : {bare, with_file}) {
    run_result build = run_corvane({{"-c", config, "-m", work.file("list.mbox"), "-d", dir}, env, "", ""});
    ASSERT_EQ(build.status, 0) << build.err;
  }

  std::map<std::string, std::string> built = tree(bare);
  struct {
    const char* feature;
    const char* file;
  } features[] = {
      {"theme", "corvane.css"},          {"volume month", "1997-11/index.html"},
      {"volume month", "2003-02/thread.html"}, {"search", "search.html"},
      {"feed", "atom.xml"},              {"raw", "0000.txt"},
      {"raw", "t/0000.mbox"},            {"record", "settings.state"},
  };
  for (const auto& f : features) EXPECT_EQ(built.count(f.file), 1u) << f.feature << ": " << f.file;
  // operator[] gives an empty string for a page that is missing, so the search fails as an
  // expectation instead of ending the test.
  EXPECT_NE(built["0000.html"].find("corvane.css"), std::string::npos);
  EXPECT_NE(built["index.html"].find("1997-11/"), std::string::npos);
  // One search for the whole block also checks that these lines stand next to each other in this
  // order.
  EXPECT_NE(built["settings.state"].find("\nmime 1\nvolume month\nsearch 1\nfeed 1\ntheme 1\nraw 1\n"),
            std::string::npos)
      << built["settings.state"];

  // With NONE and the same environment as the other run, the features can only come from what the
  // archive itself holds.
  run_result alone = run_corvane({{"-u", "-i", "-c", "NONE", "-d", bare}, env, messages.back(), ""});
  ASSERT_EQ(alone.status, 0) << alone.err;
  run_result given = run_corvane({{"-u", "-i", "-c", config, "-d", with_file}, env, messages.back(), ""});
  ASSERT_EQ(given.status, 0) << given.err;
  std::map<std::string, std::string> delivered = tree(bare), expected = tree(with_file);
  // The loop below walks only `expected`, so a file found only in `delivered` shows up here alone.
  EXPECT_EQ(names(delivered), names(expected));
  for (const auto& [name, text] : expected) {
    SCOPED_TRACE(name);
    // EXPECT_TRUE keeps a mismatch from printing two whole files; the trace names the one that
    // differs.
    EXPECT_TRUE(delivered[name] == text);
  }
  // Two deliveries that both wrote nothing would also leave equal trees, so these look for the new
  // message's own files.
  EXPECT_EQ(delivered.count("2004-01/index.html"), 1u);
  EXPECT_NE(delivered["atom.xml"].find("0012.html"), std::string::npos);
  EXPECT_EQ(delivered.count("0012.txt"), 1u);
}
