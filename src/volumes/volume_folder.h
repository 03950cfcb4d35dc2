// Which volume's folder a message's indexes are in.
#ifndef CORVANE_VOLUMES_VOLUME_FOLDER_H
#define CORVANE_VOLUMES_VOLUME_FOLDER_H

#include <string>

#include "dates/volume_period.h"
#include "store/store.h"

// The period of settings.volume (none for 0).
volume_period volume_setting_period();

// The name of the volume of a message under settings.volume ("1997-04",
// "undated", ...), from its separator date; empty with volume 0.
std::string volume_of(const message_fields& fields);

// The folder of that volume with a "/" behind it, as links from the
// archive directory write it: "1997-04/"; empty with volume 0.
std::string volume_folder_of(const message_fields& fields);

#endif
