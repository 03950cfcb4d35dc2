// The manual page doc/corvane.1: it renders without a warning, and it
// documents what the program really has — every option of the usage text,
// every setting with its variable, key and default, every error message in
// the sources, the exit statuses and the version.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "driver/setting_sources.h"
#include "packaging/packaging_environment.h"
#include "settings/settings.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

std::string man_source() { return source_path("doc/corvane.1"); }

// The page rendered as plain text, 80 columns, without bold or underline.
std::string rendered_page() {
  scoped_temp_dir home;
  run_result result = run_process({
      {"groff", "-man", "-Tutf8", "-rLL=80n", "-P-cbou", man_source()}, packaging_environment(home.path())});
  EXPECT_EQ(result.status, 0) << result.err;
  return result.out;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The lines of one top-level section of the rendered page: from the line
// after its heading up to the next heading (a line starting in column 0).
std::vector<std::string> section(const std::string& page, const std::string& heading) {
  std::vector<std::string> lines = split_lines(page), result;
  bool inside = false;
  for (const std::string& line : lines) {
    bool is_heading = !line.empty() && line[0] != ' ';
    if (is_heading) {
      inside = line == heading;
      continue;
    }
    if (inside) result.push_back(line);
  }
  return result;
}

// Runs of white space become one blank, so that a text broken over two
// lines of the page is still found.
std::string flattened(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + " ";
  return std::regex_replace(text, std::regex("\\s+"), " ");
}

// The tagged entries of a section (.TP paragraphs): the tag, the first word
// after the seven columns of indentation, with the text of the entry up to
// the next tag.
struct tagged_entry {
  std::string tag;
  std::string first_line;  // without the indentation
  std::string text;
};

std::vector<tagged_entry> tagged_entries(const std::vector<std::string>& lines) {
  std::vector<tagged_entry> entries;
  const std::string indent(7, ' ');
  for (const std::string& line : lines) {
    bool is_tag = line.size() > indent.size() && line.compare(0, indent.size(), indent) == 0 &&
                  line[indent.size()] != ' ';
    if (is_tag) {
      std::string rest = line.substr(indent.size());
      entries.push_back({rest.substr(0, rest.find(' ')), rest, ""});
    }
    if (!entries.empty()) entries.back().text += line + "\n";
  }
  for (tagged_entry& entry : entries) entry.text = flattened({entry.text});
  return entries;
}

const tagged_entry* find_entry(const std::vector<tagged_entry>& entries, const std::string& tag) {
  for (const tagged_entry& entry : entries)
    if (entry.tag == tag) return &entry;
  return nullptr;
}

// The text with the characters that are special in a regular expression
// escaped.
std::string regex_literal(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(text, special, R"(\$&)");
}

// Every message the sources hand to fatal_error as a literal, directly or
// through format_text, e.g. "Couldn't write \"%s\".".
std::vector<std::string> fatal_messages_in_sources() {
  static const std::regex call(R"re(fatal_error\(\s*(?:format_text\(\s*)?"((?:[^"\\]|\\.)*)")re");
  std::vector<std::string> messages;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(source_path("src"))) {
    if (entry.path().extension() != ".cpp") continue;
    std::string code = read_file(entry.path().string());
    for (auto match = std::sregex_iterator(code.begin(), code.end(), call); match != std::sregex_iterator();
         ++match)
      messages.push_back(std::regex_replace((*match)[1].str(), std::regex(R"(\\(.))"), "$1"));
  }
  return messages;
}

// A message format as a pattern over the page, every conversion ("%s",
// "%lo") standing for one word the page writes in its place.
std::regex message_pattern(const std::string& format) {
  static const std::regex conversion("%[-#0-9.*lhz]*[a-zA-Z]");
  std::string pattern;
  std::size_t at = 0;
  for (auto match = std::sregex_iterator(format.begin(), format.end(), conversion);
       match != std::sregex_iterator(); ++match) {
    pattern += regex_literal(format.substr(at, match->position() - at)) + "[^ \"]+";
    at = match->position() + match->length();
  }
  return std::regex(pattern + regex_literal(format.substr(at)));
}

std::string octal(long value) {
  char text[32];
  std::snprintf(text, sizeof text, "0%lo", value);
  return text;
}

}  // namespace

TEST(ManPage, GroffPrintsNoWarning) {
  scoped_temp_dir home;
  run_result result =
      run_process({{"groff", "-man", "-Tutf8", "-ww", man_source()}, packaging_environment(home.path())});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_NE(result.out, "");
}

TEST(ManPage, ManRendersItCleanly) {
  scoped_temp_dir home;
  run_result result =
      run_process({{"man", "--warnings", "-l", man_source()}, packaging_environment(home.path())});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_NE(result.out.find("corvane - turn a Unix mailbox into a static HTML archive"), std::string::npos);
  for (const char* heading : {"SYNOPSIS", "DESCRIPTION", "OPTIONS", "SETTINGS", "CONFIGURATION FILE", "FILES",
                              "UPDATE MODE", "EXIT STATUS", "DIAGNOSTICS", "ENVIRONMENT", "EXAMPLES"})
    EXPECT_NE(result.out.find(std::string("\n") + heading + "\n"), std::string::npos) << heading;
}

TEST(ManPage, NamesTheVersionOfTheProgram) {
  std::string source = read_file(man_source());
  EXPECT_NE(source.find(std::string("\"corvane ") + program_version + "\""), std::string::npos);
  scoped_temp_dir home;
  run_result usage = run_corvane({{"-z"}, quiet_environment(home.path()), "", ""});
  EXPECT_NE(usage.out.find(std::string("version: ") + program_version + "\n"), std::string::npos);
}

TEST(ManPage, DescribesEveryOptionOfTheUsageText) {
  scoped_temp_dir home;
  run_result usage = run_corvane({{"-z"}, quiet_environment(home.path()), "", ""});
  ASSERT_EQ(usage.status, 1);
  std::set<std::string> usage_options{"-z", "-h"};
  static const std::regex option_line(R"((?:^|\n)(?:options:| ) +(-[a-z]) : )");
  for (auto match = std::sregex_iterator(usage.out.begin(), usage.out.end(), option_line);
       match != std::sregex_iterator(); ++match)
    usage_options.insert((*match)[1].str());
  ASSERT_EQ(usage_options.size(), 12u) << usage.out;

  // A tag names one option or several ("-z, -h"); its argument follows.
  std::set<std::string> documented;
  static const std::regex leading_option(R"(^(-[a-z]),? +)");
  for (const tagged_entry& entry : tagged_entries(section(rendered_page(), "OPTIONS"))) {
    std::string rest = entry.first_line;
    std::smatch match;
    while (std::regex_search(rest, match, leading_option)) {
      documented.insert(match[1].str());
      rest = match.suffix();
    }
  }
  EXPECT_EQ(documented, usage_options);
}

TEST(ManPage, DescribesEverySettingWithItsVariableKeyAndDefault) {
  std::vector<tagged_entry> entries = tagged_entries(section(rendered_page(), "SETTINGS"));
  const run_settings defaults;
  for (const setting_source& source : setting_sources()) {
    SCOPED_TRACE(source.name);
    const tagged_entry* entry = find_entry(entries, source.name);
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->text.find(std::string("environment ") + source.variable), std::string::npos) << entry->text;
    if (source.config_key != nullptr)
      EXPECT_NE(entry->text.find(std::string("key ") + source.config_key), std::string::npos) << entry->text;
    else
      EXPECT_NE(entry->text.find("no key"), std::string::npos) << entry->text;

    std::string default_text;
    switch (source.kind) {
      case setting_kind::text: {
        const std::string& value = defaults.*source.text;
        bool derived = value == "NONE" && (std::string(source.name) == "label" || source.name == std::string("dir"));
        default_text = derived ? "Default: the last part of mbox" : "Default " + value;
        break;
      }
      case setting_kind::decimal:
        default_text = "Default " + std::to_string(defaults.*source.decimal);
        break;
      case setting_kind::mode:
        default_text = "Default " + octal(defaults.*source.mode);
        break;
    }
    EXPECT_NE(entry->text.find(default_text), std::string::npos) << entry->text;
  }
}

TEST(ManPage, ListsEveryErrorMessageOfTheSources) {
  std::string page = rendered_page();
  std::string diagnostics = flattened(section(page, "DIAGNOSTICS"));
  EXPECT_NE(diagnostics.find("corvane: message corvane: type \"corvane -z\" for options."), std::string::npos);

  std::vector<std::string> messages = fatal_messages_in_sources();
  ASSERT_GE(messages.size(), 6u);
  messages.push_back(setting_too_long_message("name"));
  for (const std::string& message : messages) {
    SCOPED_TRACE(message);
    EXPECT_TRUE(std::regex_search(diagnostics, message_pattern(message))) << diagnostics;
  }
}

TEST(ManPage, NamesEveryEnvironmentVariableAndExitStatus) {
  std::string page = rendered_page();
  std::string environment = flattened(section(page, "ENVIRONMENT"));
  std::vector<std::string> variables{"HOME", "TZ", "SOURCE_DATE_EPOCH"};
  for (const setting_source& source : setting_sources()) variables.push_back(source.variable);
  for (const std::string& variable : variables)
    EXPECT_TRUE(std::regex_search(environment, std::regex("(^| )" + variable + "[ ,]"))) << variable;

  std::set<std::string> statuses;
  for (const tagged_entry& entry : tagged_entries(section(page, "EXIT STATUS"))) statuses.insert(entry.tag);
  EXPECT_EQ(statuses, (std::set<std::string>{"0", "1", "255"}));
}
