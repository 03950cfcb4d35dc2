/*
 * Gathers the first Received header, when a source needs it, as header lines pass, then chooses
 * the message's date from the configured sources. Lines go to note_header_line in order, date()
 * follows, and forget() must come before the next message.
 */
#include "mailbox/message_dating.h"

#include <algorithm>

#include "dates/clock.h"
#include "dates/date_choice.h"
#include "settings/settings.h"

namespace {

// A header longer than this is not a Received header of real mail; the
// rest is not kept.
constexpr std::size_t max_received = 4096;

bool begins(std::string_view line, std::string_view start) {
  return line.substr(0, start.size()) == start;
}

}  // namespace

// sources_ is declared before the two flags, so it is filled when they are worked out from it.
message_dating::message_dating()
    : sources_(read_date_sources(settings.datefields).value_or(std::vector{date_source::separator})),
      active_(!separator_only(sources_)),
      wants_received_(std::find(sources_.begin(), sources_.end(), date_source::received) !=
                      sources_.end()) {}

void message_dating::note_header_line(std::string_view line, bool starts_line) {
  if (!wants_received_ || !starts_line) return;
  bool continues = begins(line, " ") || begins(line, "\t");
  if (in_received_ && continues) {
    // Checked before appending, so the text may end past max_received by part of a line.
    if (received_.size() < max_received) received_.append(line);
    return;
  }
  in_received_ = false;
  // received_seen_ holds until forget(), so later Received headers are passed over.
  if (received_seen_ || !begins(line, "Received:")) return;
  received_seen_ = in_received_ = true;
  received_.assign(line.substr(0, max_received));
}

void message_dating::date(message_fields& fields) const {
  if (active_) {
    date_texts texts{fields.fromdate, fields.date, received_};
    fields.dated = chosen_date(sources_, texts, now_date_number());
  }
}

void date_from_page(message_fields& fields) {
  if (settings.datefields == "separator") return;
  message_dating dating;
  dating.date(fields);
}

void message_dating::forget() {
  received_seen_ = in_received_ = false;
  received_.clear();
}
