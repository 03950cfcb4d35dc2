// Settling the settings: defaults, then environment variables, then
// command-line options, then the configuration file, then derived values;
// an update run then takes the settings the archive recorded for those
// that no source gave (see recorded_settings.h).
#ifndef CORVANE_DRIVER_OPTIONS_H
#define CORVANE_DRIVER_OPTIONS_H

// Settles every setting of `settings` from the environment, the options
// ("?zhixupm:l:d:a:b:c:") and the configuration file, then derives `dir`,
// `label` and the four index file names. Prints the usage text and exits
// with status 1 for -z, -h, -? and rejected options; ends the run through
// fatal_error for "-m" together with standard input, a text setting
// longer than max_setting_text, a volume that is no period, a setting of
// corvane's own outside its range (see setting_sources.h), a language
// that is no language tag or a charset (other than NONE) that is no
// character set name.
void settle_settings(int argc, char** argv);

// Writes the usage and version text to standard output and exits with
// status 1.
[[noreturn]] void print_usage();

#endif
