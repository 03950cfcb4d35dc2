/*
 * Keeps one table that ties each setting's names to its member of the global settings object, and
 * turns text from any source into a typed value there. A caller gets a row from
 * find_setting_source or setting_sources and hands it to assign_setting, which picks the parser by
 * the row's kind. Every successful assignment also enters the name in settings.given, which
 * adopt_recorded_settings later consults to tell given settings from absent ones. Text that is too
 * long or a number outside a row's range ends the run instead.
 */
#include "driver/setting_sources.h"

#include "settings/setting_values.h"

#include <cctype>
#include <climits>
#include <cstdlib>

namespace {

using rs = run_settings;

// The ranges of corvane's own settings.
constexpr setting_range on_off{0, 1};
constexpr setting_range raw_forms{0, 2};         // off, mbox, mboxrd
constexpr setting_range thread_counts{0, 1024};  // 0: one per online CPU
constexpr setting_range byte_counts{0, INT_MAX};

// Each row fills just the member pointer that its kind selects, since assign_setting dereferences
// that one unchecked; a decimal row with a range needs a nullptr in the mode place before it. The
// first column must match the names in recorded_names, because record_settings silently skips a
// name it can't find here. The configfile row has a null third name, so code reading that column
// must allow for null.
const setting_source sources[] = {
    {"mbox", "CV_MBOX", "cv_mbox", setting_kind::text, &rs::mbox},
    {"archives", "CV_ARCHIVES", "cv_archives", setting_kind::text, &rs::archives},
    {"about", "CV_ABOUT", "cv_about", setting_kind::text, &rs::about},
    {"label", "CV_LABEL", "cv_label", setting_kind::text, &rs::label},
    {"dir", "CV_DIR", "cv_dir", setting_kind::text, &rs::dir},
    {"defaultindex", "CV_DEFAULTINDEX", "cv_defaultindex", setting_kind::text, &rs::defaultindex},
    {"progress", "CV_PROGRESS", "cv_progress", setting_kind::decimal, nullptr, &rs::progress},
    {"overwrite", "CV_OVERWRITE", "cv_overwrite", setting_kind::decimal, nullptr, &rs::overwrite},
    {"increment", "CV_INCREMENT", "cv_increment", setting_kind::decimal, nullptr, &rs::increment},
    {"reverse", "CV_REVERSE", "cv_reverse", setting_kind::decimal, nullptr, &rs::reverse},
    {"showheaders", "CV_SHOWHEADERS", "cv_showheaders", setting_kind::decimal, nullptr,
     &rs::showheaders},
    {"showhtml", "CV_SHOWHTML", "cv_showhtml", setting_kind::decimal, nullptr, &rs::showhtml},
    {"thrdlevels", "CV_THRDLEVELS", "cv_thrdlevels", setting_kind::decimal, nullptr,
     &rs::thrdlevels},
    {"dirmode", "CV_DIRMODE", "cv_dirmode", setting_kind::mode, nullptr, nullptr, &rs::dirmode},
    {"filemode", "CV_FILEMODE", "cv_filemode", setting_kind::mode, nullptr, nullptr, &rs::filemode},
    {"mime", "CV_MIME", "cv_mime", setting_kind::decimal, nullptr, &rs::mime, nullptr, on_off},
    {"attachlimit", "CV_ATTACHLIMIT", "cv_attachlimit", setting_kind::decimal, nullptr,
     &rs::attachlimit, nullptr, byte_counts},
    {"feed", "CV_FEED", "cv_feed", setting_kind::decimal, nullptr, &rs::feed, nullptr, on_off},
    {"search", "CV_SEARCH", "cv_search", setting_kind::decimal, nullptr, &rs::search, nullptr, on_off},
    {"threads", "CV_THREADS", "cv_threads", setting_kind::decimal, nullptr, &rs::threads, nullptr, thread_counts},
    {"noarchive", "CV_NOARCHIVE", "cv_noarchive", setting_kind::decimal, nullptr, &rs::noarchive, nullptr, on_off},
    {"hideaddresses", "CV_HIDEADDRESSES", "cv_hideaddresses", setting_kind::decimal, nullptr,
     &rs::hideaddresses, nullptr, on_off},
    {"volume", "CV_VOLUME", "cv_volume", setting_kind::text, &rs::volume},
    {"datefields", "CV_DATEFIELDS", "cv_datefields", setting_kind::text, &rs::datefields},
    {"raw", "CV_RAW", "cv_raw", setting_kind::decimal, nullptr, &rs::raw, nullptr, raw_forms},
    {"replyto", "CV_REPLYTO", "cv_replyto", setting_kind::text, &rs::replyto},
    {"theme", "CV_THEME", "cv_theme", setting_kind::decimal, nullptr, &rs::theme, nullptr, on_off},
    {"threadpages", "CV_THREADPAGES", "cv_threadpages", setting_kind::decimal, nullptr,
     &rs::threadpages, nullptr, on_off},
    {"language", "CV_LANGUAGE", "cv_language", setting_kind::text, &rs::language},
    {"charset", "CV_CHARSET", "cv_charset", setting_kind::text, &rs::charset},
    {"append", "CV_APPEND", "cv_append", setting_kind::decimal, nullptr, &rs::append, nullptr, on_off},
    {"skipduplicates", "CV_SKIPDUPLICATES", "cv_skipduplicates", setting_kind::decimal, nullptr,
     &rs::skipduplicates, nullptr, on_off},
    {"remove", "CV_REMOVE", "cv_remove", setting_kind::text, &rs::remove},
    {"configfile", "CV_CONFIGFILE", nullptr, setting_kind::text, &rs::configfile},
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Needs a row with a range, which assign_setting checks first. Unlike read_decimal it doesn't
// clamp: a refused value ends the run, so the dereference below is reached only with a number.
int read_ranged(const setting_source& source, std::string_view value) {
  std::optional<int> number = read_bounded(value, source.range->low, source.range->high);
  if (!number)
    fatal_error(bounded_setting_message(source.name, value, source.range->low, source.range->high));
  return *number;
}

}  // namespace

std::span<const setting_source> setting_sources() { return sources; }

// Compares the whole name, case included, and gives null for an unknown one, which
// adopt_recorded_settings relies on to pass over settings it doesn't know.
const setting_source* find_setting_source(std::string_view name) {
  for (const setting_source& source : sources)
    if (name == source.name) return &source;
  return nullptr;
}

// Reads like atoi: leading space, one optional sign, then digits up to the first other character.
// So "12abc" gives 12, and "" or "abc" gives 0 without an error.
int read_decimal(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  // Accumulate towards the sign so INT_MIN is reachable, and stop growing
  // at the bound: atoi's overflow is undefined, ours saturates.
  long long value = 0;
  for (; at < text.size() && is_digit(text[at]); ++at) {
    value = value * 10 + (text[at] - '0');
    // Capping after every digit keeps the next multiplication far inside long long, however many
    // digits follow.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  // The cap is one above INT_MAX, so "-2147483648" and anything lower give INT_MIN, while "-5"
  // takes the plain negation.
  if (negative) return value > INT_MAX ? INT_MIN : static_cast<int>(-value);
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// Base 0 lets the prefix choose the base: "0755" is octal (493), "0x1ed" is hexadecimal (also
// 493), but "755" is decimal 755. Text without a number gives 0.
long read_mode(std::string_view text) {
  // strtol needs a terminating null, which a string_view doesn't promise.
  std::string terminated(text);
  return std::strtol(terminated.c_str(), nullptr, 0);
}

std::string setting_too_long_message(std::string_view name) {
  return format_text("The %.*s setting is longer than %zu characters.",
                     static_cast<int>(name.size()), name.data(), max_setting_text);
}

void assign_text_setting(std::string& target, std::string_view name, std::string_view value) {
  // Checked before the assignment, so a refused value never reaches the target; exactly
  // max_setting_text bytes still pass.
  if (value.size() > max_setting_text) fatal_error(setting_too_long_message(name));
  target.assign(value);
  settings.given.emplace(name);
}

void assign_setting(const setting_source& source, std::string_view value) {
  switch (source.kind) {
    case setting_kind::text:
      assign_text_setting(settings.*source.text, source.name, value);
      break;
    case setting_kind::decimal:
      settings.*source.decimal = source.range ? read_ranged(source, value) : read_decimal(value);
      break;
    case setting_kind::mode:
      settings.*source.mode = read_mode(value);
      break;
  }
  // Values adopted from an archive's record pass through here too and count as given from then on.
  settings.given.emplace(source.name);
}
