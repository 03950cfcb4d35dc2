#include "driver/options.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "driver/config_file.h"
#include "driver/recorded_settings.h"
#include "dates/volume_period.h"
#include "driver/setting_sources.h"
#include "settings/setting_values.h"
#include "settings/settings.h"

namespace {

constexpr const char* option_letters = "?zhixupm:l:d:a:b:c:";

void read_environment() {
  for (const setting_source& source : setting_sources()) {
    if (const char* value = std::getenv(source.variable)) assign_setting(source, value);
  }
}

// Puts the option parser back to its start, so that the settings can be
// settled more than once in one process (the tests do).
void restart_option_parser() {
#ifdef __GLIBC__
  optind = 0;  // glibc: also forgets its position inside a group of letters
#else
  optind = 1;
#endif
}

// Reads the command-line options; gives whether "-m" was among them.
bool read_options(int argc, char** argv) {
  restart_option_parser();
  bool mbox_given = false;
  int letter;
  while ((letter = ::getopt(argc, argv, option_letters)) != -1) {
    switch (letter) {
      case 'm':
        assign_text_setting(settings.mbox, "mbox", optarg);
        mbox_given = true;
        break;
      case 'a':
        assign_text_setting(settings.archives, "archives", optarg);
        break;
      case 'b':
        assign_text_setting(settings.about, "about", optarg);
        break;
      case 'l':
        assign_text_setting(settings.label, "label", optarg);
        break;
      case 'd':
        assign_text_setting(settings.dir, "dir", optarg);
        break;
      case 'c':
        assign_text_setting(settings.configfile, "configfile", optarg);
        break;
      case 'x':
        settings.overwrite = 1;
        break;
      case 'i':
        settings.read_stdin = true;
        break;
      case 'p':
        settings.progress = 1;
        break;
      case 'u':
        settings.increment = 1;
        break;
      default:  // -z, -h, -?, and every option the parser rejects
        print_usage();
    }
  }
  return mbox_given;
}

// The text after the last "/" of `path`, or all of it without a "/".
std::string last_component(const std::string& path) {
  return path.substr(path.rfind('/') + 1);  // npos + 1 is 0
}

void derive_dir_and_label() {
  if (settings.read_stdin && settings.dir == "NONE") settings.dir = "archive";
  if (settings.dir == "NONE") settings.dir = last_component(settings.mbox);
  if (settings.label == "NONE") settings.label = last_component(settings.mbox);
}

std::string index_file_name(std::string_view index) {
  return settings.defaultindex == index ? "index.html" : std::string(index) + ".html";
}

void name_index_files() {
  settings.date_index_file = index_file_name("date");
  settings.thread_index_file = index_file_name("thread");
  settings.subject_index_file = index_file_name("subject");
  settings.author_index_file = index_file_name("author");
}

// The values themed pages carry, checked before anything is written (the
// theme itself is checked as it is read).
void check_theme_settings() {
  if (!is_language_tag(settings.language))
    fatal_error(format_text("The language setting \"%s\" is no language tag (such as en or pt-BR).",
                            settings.language.c_str()));
  if (settings.charset != "NONE" && !is_charset_name(settings.charset))
    fatal_error(format_text("The charset setting \"%s\" is no character set name (such as iso-8859-1).",
                            settings.charset.c_str()));
}

// The messages to remove, named in a form they can be found by, and only
// for an update run.
void check_remove_setting() {
  if (settings.remove == "NONE") return;
  std::string bad;
  if (!read_removal_items(settings.remove, bad))
    fatal_error(format_text("The remove setting names \"%s\", which is neither a Message-ID nor a "
                            "page number.",
                            bad.c_str()));
  if (settings.increment == 0) fatal_error("The remove setting takes effect in an update run (-u).");
  if (settings.append != 0)
    fatal_error("The remove and append settings do not go together; remove messages in a run of its own.");
}

}  // namespace

void settle_settings(int argc, char** argv) {
  reset_settings();
  read_environment();
  settings.read_stdin = settings.mbox == "NONE";
  bool mbox_given = read_options(argc, argv);
  read_config_file(settings.configfile);
  derive_dir_and_label();
  if (settings.increment != 0) adopt_recorded_settings(settings.dir);
  name_index_files();
  if (mbox_given && settings.read_stdin) fatal_error("Can't read from file and stdin at once.");
  if (!parse_volume_period(settings.volume))
    fatal_error(format_text("The volume setting \"%s\" is not one of 0, year, quarter, month, "
                            "week or day.",
                            settings.volume.c_str()));
  if (!read_date_sources(settings.datefields))
    fatal_error(format_text("The datefields setting \"%s\" is not a list of separator, date and "
                            "received joined by colons.",
                            settings.datefields.c_str()));
  check_theme_settings();
  check_remove_setting();
}
