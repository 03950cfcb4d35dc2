// The table of the settings that come from the environment, the command
// line and the configuration file, and the one way their texts are read.
//
// Rules:
//  - Text settings take the text unchanged, but a text longer than
//    max_setting_text ends the run (it is never cut).
//  - Decimal settings read a number the way atoi does (leading white space,
//    a sign, digits up to the first non-digit; no digits give 0), except that
//    a number beyond the range of int gives INT_MAX or INT_MIN.
//  - Decimal settings with a range (the settings of corvane's own) are read
//    strictly instead: digits alone, white space around them allowed, the
//    number within the range; any other text ends the run with a message
//    that lists the values allowed (see bounded_setting_message).
//  - Mode settings read a number the way strtol with base 0 does ("0x..."
//    hexadecimal, "0..." octal, else decimal).
//  - Every setting a source assigns is noted as given (settings.given).
#ifndef CORVANE_DRIVER_SETTING_SOURCES_H
#define CORVANE_DRIVER_SETTING_SOURCES_H

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "settings/settings.h"

enum class setting_kind { text, decimal, mode };

// The values a decimal setting of corvane's own may take: low to high.
struct setting_range {
  int low;
  int high;
};

struct setting_source {
  const char* name;        // the setting's own name, e.g. "mbox"
  const char* variable;    // its environment variable, e.g. "CV_MBOX"
  const char* config_key;  // its configuration key, e.g. "cv_mbox"; nullptr: none
  setting_kind kind;
  std::string run_settings::*text = nullptr;  // set when kind is text
  int run_settings::*decimal = nullptr;       // set when kind is decimal
  long run_settings::*mode = nullptr;         // set when kind is mode
  std::optional<setting_range> range = {};    // decimal read strictly within it
};

// Every setting with an environment variable, in the documented order:
// mbox, archives, about, label, dir, defaultindex, progress, overwrite,
// increment, reverse, showheaders, showhtml, thrdlevels, dirmode, filemode,
// mime, attachlimit, feed, search, threads, noarchive, hideaddresses,
// volume, datefields, raw, replyto, theme, language, charset, append,
// skipduplicates, configfile.
std::span<const setting_source> setting_sources();

// The setting called `name` (as "mime"), or nullptr.
const setting_source* find_setting_source(std::string_view name);

// atoi of `text`, saturating at INT_MAX / INT_MIN instead of overflowing.
// Examples: " -3x" -> -3, "yes" -> 0, "" -> 0.
int read_decimal(std::string_view text);

// strtol of `text` with base 0. Examples: "0755" -> 493, "0x1ed" -> 493,
// "493" -> 493, "9" -> 9, "09" -> 0.
long read_mode(std::string_view text);

// The report for a text setting longer than max_setting_text, e.g.
// "The label setting is longer than 999 characters.".
std::string setting_too_long_message(std::string_view name);

// Stores `value` into the text setting `target` called `name` and notes
// the setting as given. Ends the run through fatal_error when `value` is longer than
// max_setting_text.
void assign_text_setting(std::string& target, std::string_view name, std::string_view value);

// Stores `value`, read as the kind of `source` says, into its setting, and
// notes the setting as given. Ends the run through fatal_error when a
// setting with a range gets a value outside it.
void assign_setting(const setting_source& source, std::string_view value);

#endif
