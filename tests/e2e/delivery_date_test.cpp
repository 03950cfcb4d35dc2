// A delivery whose message came without a separator line (some delivery
// agents pipe the message alone): the run's time dates it, with the line a
// delivery agent writes, so that the archive ends as if the agent had
// written that line; a normal run's mailbox keeps its reading.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "e2e/archive_tree.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

std::string source_file(const std::string& relative) {
  return std::string(CORVANE_SOURCE_DIR) + "/" + relative;
}

constexpr const char* arrival_epoch = "952423200";  // Tue 7 Mar 2000 10:00:00 UTC
constexpr const char* arrival_date = "Tue Mar  7 10:00:00 2000";

// A monthly archive of the volume fixture (December 1999 to February
// 2000) with raw on and `env` besides, and one delivery into it at the
// arrival time.
class delivered_archive {
 public:
  explicit delivered_archive(const std::map<std::string, std::string>& env)
      : env_(quiet_environment(home_.path())) {
    env_["CV_VOLUME"] = "month";
    env_["CV_RAW"] = "1";
    for (const auto& [name, value] : env) env_[name] = value;
  }

  std::string dir() const { return work_.file("out"); }
  std::string file(const std::string& name) const { return read_file(dir() + "/" + name); }

  // The normal run, then the delivery of `message`; "" when both succeed.
  std::string build_and_deliver(const std::string& message) {
    run_result built = run_corvane(
        {{"-c", "NONE", "-m", source_file("tests/e2e/volumes/input.mbox"), "-d", dir()}, env_, "", ""});
    if (built.status != 0) return "normal run: " + built.err;
    std::map<std::string, std::string> env = env_;
    env["SOURCE_DATE_EPOCH"] = arrival_epoch;
    run_result delivered = run_corvane({{"-c", "NONE", "-u", "-i", "-d", dir()}, env, message, ""});
    return delivered.status == 0 ? "" : "delivery: " + delivered.err;
  }

 private:
  scoped_temp_dir home_, work_;
  std::map<std::string, std::string> env_;
};

const std::string headers_and_body =
    "Subject: March figures\n"
    "Date: Mon, 6 Mar 2000 18:00:00 +0000\n"
    "Message-Id: <march@example.org>\n"
    "\n"
    "The figures are in.\n";

}  // namespace

TEST(DeliveryDate, MessageWithoutSeparatorIsDatedByItsArrival) {
  struct {
    const char* label;
    std::map<std::string, std::string> env;
    std::string from_header;
    std::string made_separator;
  } cases[] = {
      {"plain mail", {}, "From: Gina <gina@example.org>\n",
       std::string("From gina@example.org ") + arrival_date + "\n"},
      {"modern mail", {{"CV_MIME", "1"}}, "From: =?UTF-8?Q?Gina?= <gina@example.org>\n",
       std::string("From gina@example.org ") + arrival_date + "\n"},
      {"no sender", {}, "", std::string("From MAILER-DAEMON ") + arrival_date + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string message = c.from_header + headers_and_body;
    delivered_archive bare(c.env), with_line(c.env);
    ASSERT_EQ(bare.build_and_deliver(message), "");
    ASSERT_EQ(with_line.build_and_deliver(c.made_separator + message), "");
    // Byte for byte the archive of the delivery that brought the line.
    EXPECT_EQ(compare_trees(with_line.dir(), bare.dir(), {}), "");
    EXPECT_NE(bare.file("0007.html").find(std::string("<!-- received=\"") + arrival_date + " UTC\" -->\n"),
              std::string::npos)
        << bare.file("0007.html").substr(0, 200);
    EXPECT_NE(bare.file("2000-03/index.html").find("March figures"), std::string::npos);
    EXPECT_NE(bare.file("index.html").find("2000-03/"), std::string::npos);
    EXPECT_EQ(bare.file("t/0007.mbox"), c.made_separator + message);
  }
}

// A normal run's first message without a separator line has no separator
// date, as before: it goes to the undated volume, whatever the run's time.
TEST(DeliveryDate, NormalRunKeepsAMessageWithoutSeparatorUndated) {
  scoped_temp_dir home, work;
  std::map<std::string, std::string> env = quiet_environment(home.path());
  env["CV_VOLUME"] = "month";
  std::string dir = work.file("out");
  run_result built = run_corvane({{"-c", "NONE", "-i", "-d", dir}, env,
                                  "From: Gina <gina@example.org>\n" + headers_and_body, ""});
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_NE(read_file(dir + "/0000.html").find("<!-- received=\"\" -->\n"), std::string::npos);
  EXPECT_TRUE(file_exists(dir + "/undated/index.html"));
}
