/*
 * Publishes the built-in stylesheet text into an archive folder, in one piece, with the thread
 * rules joined on when the settings ask for them.
 */
#include "page_format/stylesheet.h"

#include "archive_dir/files.h"
#include "archive_dir/output_file.h"
#include "embedded/stylesheet_text.h"
#include "embedded/thread_stylesheet_text.h"
#include "page_format/themed_frame.h"
#include "settings/settings.h"

std::string_view stylesheet() { return stylesheet_text; }

void write_stylesheet(const std::string& dir, int overwrite) {
  std::string path = path_in_dir(dir, stylesheet_file);
  // An existing file is left as it is even if settings.threadpages has been turned on since, so it
  // gains no thread rules.
  if (overwrite == 0 && is_regular_file(path)) return;
  if (settings.threadpages == 0) {
    publish_file(path, stylesheet_text);
    return;
  }
  // The rules of the thread pages follow, in an archive that has them.
  std::string text(stylesheet_text);
  text += thread_stylesheet_text;
  publish_file(path, text);
}
