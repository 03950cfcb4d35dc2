// The table of the settings that come from the environment, the command
// line and the configuration file, and the one way their texts are read.
//
// Rules:
//  - Text settings take the text unchanged, but a text longer than
//    max_setting_text ends the run (it is never cut).
//  - Decimal settings read a number the way atoi does (leading white space,
//    a sign, digits up to the first non-digit; no digits give 0), except that
//    a number beyond the range of int gives INT_MAX or INT_MIN.
//  - Mode settings read a number the way strtol with base 0 does ("0x..."
//    hexadecimal, "0..." octal, else decimal).
#ifndef CORVANE_DRIVER_SETTING_SOURCES_H
#define CORVANE_DRIVER_SETTING_SOURCES_H

#include <span>
#include <string>
#include <string_view>

#include "settings/settings.h"

enum class setting_kind { text, decimal, mode };

struct setting_source {
  const char* name;        // the setting's own name, e.g. "mbox"
  const char* variable;    // its environment variable, e.g. "CV_MBOX"
  const char* config_key;  // its configuration key, e.g. "cv_mbox"; nullptr: none
  setting_kind kind;
  std::string run_settings::*text = nullptr;  // set when kind is text
  int run_settings::*decimal = nullptr;       // set when kind is decimal
  long run_settings::*mode = nullptr;         // set when kind is mode
};

// Every setting with an environment variable, in the documented order:
// mbox, archives, about, label, dir, defaultindex, progress, overwrite,
// increment, reverse, showheaders, showhtml, thrdlevels, dirmode, filemode,
// mime, attachlimit, feed, search, threads, noarchive, hideaddresses,
// volume, raw, replyto, theme, language, charset, configfile.
std::span<const setting_source> setting_sources();

// atoi of `text`, saturating at INT_MAX / INT_MIN instead of overflowing.
// Examples: " -3x" -> -3, "yes" -> 0, "" -> 0.
int read_decimal(std::string_view text);

// strtol of `text` with base 0. Examples: "0755" -> 493, "0x1ed" -> 493,
// "493" -> 493, "9" -> 9, "09" -> 0.
long read_mode(std::string_view text);

// The report for a text setting longer than max_setting_text, e.g.
// "The label setting is longer than 999 characters.".
std::string setting_too_long_message(std::string_view name);

// Stores `value` into the text setting `target` called `name`.
// Ends the run through fatal_error when `value` is longer than
// max_setting_text.
void assign_text_setting(std::string& target, std::string_view name, std::string_view value);

// Stores `value`, read as the kind of `source` says, into its setting.
void assign_setting(const setting_source& source, std::string_view value);

#endif
