// The settings an archive remembers: those that shape what an update run
// writes. A normal run records them (settings.state, see
// archive_dir/settings_state.h); an update run takes the recorded value of
// each one that no source gives, and refuses a given value that differs,
// so that every page of the archive is written the same way.
#ifndef CORVANE_DRIVER_RECORDED_SETTINGS_H
#define CORVANE_DRIVER_RECORDED_SETTINGS_H

#include <span>
#include <string>

// The names of the recorded settings, in the order of the record.
std::span<const char* const> recorded_setting_names();

// Writes the record of the settings of this run into `dir`.
void record_settings(const std::string& dir);

// For an update run into `dir`: every recorded setting that no source gave
// takes its recorded value. Ends the run through fatal_error, before
// anything is written, when a given setting differs from its record
// ("Archive \"dir\" was built with mime 1, not 0; ...") or when the record
// is damaged. The volume setting is left to the check of the volumes,
// which reports it in its own words. An archive without a record is left
// as it is.
void adopt_recorded_settings(const std::string& dir);

#endif
