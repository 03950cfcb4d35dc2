/*
 * Turns the volume setting and a message's date into the folder its indexes go in; a setting that
 * does not parse counts as no volumes, giving empty names.
 */
#include "volumes/volume_folder.h"

#include "dates/volume_period.h"
#include "settings/settings.h"
#include "store/message_date.h"

volume_period volume_setting_period() {
  return parse_volume_period(settings.volume).value_or(volume_period::none);
}

std::string volume_of(const message_fields& fields) {
  volume_period period = volume_setting_period();
  if (period == volume_period::none) return {};
  return volume_name(period, message_date(fields));
}

std::string volume_folder_of(const message_fields& fields) {
  std::string name = volume_of(fields);
  return name.empty() ? name : name + "/";
}
