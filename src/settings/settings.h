// Process-wide settings of one run and the single failure path.
//
// Rules:
//  - `settings` is written only while the run settles its settings
//    (settle_settings, read_config_file); every later phase only reads it.
//  - Text settings hold at most `max_setting_text` characters; a longer text
//    ends the run instead of being cut.
//  - The text "NONE" marks a text setting as unset; as `mbox` it means
//    standard input.
//  - Tests call reset_settings() in SetUp() to start from the defaults.
#ifndef CORVANE_SETTINGS_SETTINGS_H
#define CORVANE_SETTINGS_SETTINGS_H

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>

constexpr std::size_t max_setting_text = 999;

// The program name used in every report, whatever name the program was
// started under.
constexpr const char* program_name = "corvane";

// The version printed by the usage text and linked from every index footer.
constexpr const char* program_version = "1.02";

// The documentation URL, fixed when the program is built.
const char* docs_url();

struct run_settings {
  std::string mbox = "mbox";          // CV_MBOX, cv_mbox, -m
  std::string archives = "..";        // CV_ARCHIVES, cv_archives, -a
  std::string about = "NONE";         // CV_ABOUT, cv_about, -b
  std::string label = "NONE";         // CV_LABEL, cv_label, -l
  std::string dir = "NONE";           // CV_DIR, cv_dir, -d
  std::string defaultindex = "date";  // CV_DEFAULTINDEX, cv_defaultindex
  int progress = 1;                   // CV_PROGRESS, cv_progress, -p sets 1
  int overwrite = 0;                  // CV_OVERWRITE, cv_overwrite, -x sets 1
  int increment = 0;                  // CV_INCREMENT, cv_increment, -u sets 1
  int reverse = 0;                    // CV_REVERSE, cv_reverse
  int showheaders = 1;                // CV_SHOWHEADERS, cv_showheaders
  int showhtml = 1;                   // CV_SHOWHTML, cv_showhtml
  int thrdlevels = 2;                 // CV_THRDLEVELS, cv_thrdlevels
  long dirmode = 0755;                // CV_DIRMODE, cv_dirmode (strtol base 0)
  long filemode = 0644;               // CV_FILEMODE, cv_filemode (strtol base 0)
  int mime = 0;                       // CV_MIME, cv_mime: 1 decodes MIME mail
  int attachlimit = 10000000;         // CV_ATTACHLIMIT, cv_attachlimit: bytes
  int feed = 0;                       // CV_FEED, cv_feed: write the Atom feed
  int search = 0;                     // CV_SEARCH, cv_search: write the search page and index
  int threads = 0;                    // CV_THREADS, cv_threads; 0: one per online CPU
  int noarchive = 0;                  // CV_NOARCHIVE, cv_noarchive: 1 leaves out X-No-Archive mail
  int hideaddresses = 0;              // CV_HIDEADDRESSES, cv_hideaddresses: 1 writes "a at b.org"
  std::string volume = "0";           // CV_VOLUME, cv_volume: 0, year, quarter, month, week, day
  std::string datefields = "separator"; // CV_DATEFIELDS, cv_datefields: separator, date, received
  int raw = 0;                        // CV_RAW, cv_raw: 1 (2 for mboxrd) saves messages and threads as sent
  std::string replyto = "NONE";       // CV_REPLYTO, cv_replyto: the list address of reply links
  int theme = 0;                      // CV_THEME, cv_theme: 1 writes the modern form of every page
  int threadpages = 0;                // CV_THREADPAGES, cv_threadpages: 1 writes a page per thread
  std::string language = "en";        // CV_LANGUAGE, cv_language: the lang of themed pages
  std::string charset = "NONE";       // CV_CHARSET, cv_charset: what themed pages declare with mime 0
  int append = 0;                     // CV_APPEND, cv_append: 1 adds every message of an update run's input
  int skipduplicates = 0;             // CV_SKIPDUPLICATES, cv_skipduplicates: 1 leaves out copies
  std::string remove = "NONE";        // CV_REMOVE, cv_remove: ids and page numbers to remove (-u)
  std::string configfile = "~/.cvrc"; // CV_CONFIGFILE, -c
  bool read_stdin = false;            // on when CV_MBOX is "NONE"; -i

  // The names of the settings that a source (environment, option or
  // configuration file) set, as against those left at their defaults.
  std::set<std::string, std::less<>> given;

  // Derived once the sources are read: the file names of the four indexes,
  // one of which is "index.html" as `defaultindex` says.
  std::string date_index_file = "index.html";
  std::string thread_index_file = "thread.html";
  std::string subject_index_file = "subject.html";
  std::string author_index_file = "author.html";
};

extern run_settings settings;

// Puts every setting back to its default.
void reset_settings();

// Writes "corvane: <message>" and the options hint to standard error and
// ends the process with status 255. Never returns.
[[noreturn]] void fatal_error(std::string_view message);

// Sets what fatal_error does before the process ends (nullptr: nothing):
// removing what a failed run must not leave behind.
void set_fatal_cleanup(void (*cleanup)());

// Formats like printf into a std::string; used for the messages that carry
// a value ("Couldn't write \"%s\".").
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));

#endif
