#include "driver/recorded_settings.h"

#include <algorithm>
#include <vector>

#include "archive_dir/settings_state.h"
#include "driver/setting_sources.h"
#include "settings/settings.h"

namespace {

// One line per setting; a setting that later shapes pages joins here.
constexpr const char* recorded_names[] = {
    "mime",        "volume",       "search",   "feed",    "theme",         "raw",
    "replyto",     "hideaddresses", "noarchive", "language", "charset",     "label",
    "archives",    "about",        "defaultindex", "reverse", "showheaders", "showhtml",
    "thrdlevels",  "datefields",
    "threadpages",
};

// Settings recorded only when they differ from their default, so that the
// record of an archive built without them stays as it was; a record
// without one holds its default.
struct quiet_default {
  std::string_view name;
  std::string_view value;
};
constexpr quiet_default quiet_defaults[] = {
    {"datefields", "separator"},
    {"threadpages", "0"},
};

bool is_quiet_default(std::string_view name, std::string_view value) {
  return std::any_of(std::begin(quiet_defaults), std::end(quiet_defaults),
                     [&](const quiet_default& d) { return d.name == name && d.value == value; });
}

// Adds the quiet defaults that `values` leaves out.
void add_quiet_defaults(std::vector<recorded_setting>& values) {
  for (const quiet_default& d : quiet_defaults)
    if (std::none_of(values.begin(), values.end(),
                     [&](const recorded_setting& v) { return v.first == d.name; }))
      values.emplace_back(std::string(d.name), std::string(d.value));
}

// The setting that the volumes' own check reports.
constexpr std::string_view checked_with_volumes = "volume";

bool is_recorded(std::string_view name) {
  return std::any_of(std::begin(recorded_names), std::end(recorded_names),
                     [name](const char* recorded) { return name == recorded; });
}

// The value of a decimal or text setting as the record holds it.
std::string value_text(const setting_source& source) {
  if (source.kind == setting_kind::text) return settings.*source.text;
  return std::to_string(settings.*source.decimal);
}

// A value as a message shows it: texts in quotes, numbers as they are.
std::string shown(const setting_source& source, const std::string& value) {
  return source.kind == setting_kind::text ? "\"" + value + "\"" : value;
}

}  // namespace

std::span<const char* const> recorded_setting_names() { return recorded_names; }

void record_settings(const std::string& dir) {
  std::vector<recorded_setting> values;
  for (const char* name : recorded_names)
    if (const setting_source* source = find_setting_source(name))
      if (std::string value = value_text(*source); !is_quiet_default(name, value))
        values.emplace_back(name, std::move(value));
  publish_settings_state(dir, values);
}

void adopt_recorded_settings(const std::string& dir) {
  std::vector<recorded_setting> values;
  settings_record found = load_settings_state(dir, values);
  if (found == settings_record::missing) return;
  if (found == settings_record::damaged)
    fatal_error(format_text("The settings of archive \"%s\" (settings.state) are damaged; rebuild "
                            "it with -x.",
                            dir.c_str()));
  add_quiet_defaults(values);
  for (const auto& [name, value] : values) {
    // A record written by a later version may hold settings this one
    // does not know.
    const setting_source* found_source = find_setting_source(name);
    if (!is_recorded(name) || found_source == nullptr) continue;
    const setting_source& source = *found_source;
    if (!settings.given.contains(name)) {
      assign_setting(source, value);
      continue;
    }
    std::string given = value_text(source);
    if (given == value || name == checked_with_volumes) continue;
    fatal_error(format_text("Archive \"%s\" was built with %s %s, not %s; leave the setting out, "
                            "or rebuild the archive with -x to change it.",
                            dir.c_str(), name.c_str(), shown(source, value).c_str(),
                            shown(source, given).c_str()));
  }
}
