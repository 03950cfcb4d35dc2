/*
 * Loads the header state of an archive and walks its pages from number 0 upward. Fields the state
 * gives for a page are compared one by one with those parsed from the page.
 */
#include "support/state_check.h"

#include <sys/stat.h>

#include "archive_dir/files.h"
#include "archive_dir/page_names.h"
#include "support/temp_dir.h"
#include "update/archive_reader.h"
#include "update/header_state.h"

state_check check_header_state(const std::string& dir) {
  state_check check;
  header_state state = header_state::load(dir);
  for (std::int32_t n = 0;; ++n) {
    std::string path = path_in_dir(dir, page_name(n));
    struct stat status;
    // The first page that stat fails on ends the walk, so pages behind a gap are not compared.
    if (::stat(path.c_str(), &status) != 0) break;
    std::optional<message_fields> known = state.fields(n, identity_of(status));
    // A page without known fields is neither counted nor a fault.
    if (!known) continue;
    ++check.trusted;
    message_fields read = fields_from_page(read_file(path));
    const std::pair<const char*, bool> same[] = {
        {"received", known->fromdate == read.fromdate}, {"sent", known->date == read.date},
        {"name", known->name == read.name},             {"email", known->email == read.email},
        {"subject", known->subject == read.subject},    {"id", known->msgid == read.msgid},
        {"inreplyto", known->inreplyto == read.inreplyto}};
    for (const auto& [field, equal] : same)
      if (!equal) check.faults.push_back(page_name(n) + ": " + field + " differs");
  }
  return check;
}
