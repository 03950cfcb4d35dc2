// The fields of a message read from its whole header block, for modern
// mail (settings.mime on).
//
// Header names match in any letter case and folded headers are unfolded.
// Subject and From are decoded (encoded words, 8-bit text) to UTF-8; no
// value holds a control character. The sender's name is the one
// sender_name reads, when it reads one, else what the plain-mail
// extraction takes from the decoded From line. Values are taken with the same
// forgiving extraction as plain mail and cut at the same bounds, counted
// in bytes but never inside a UTF-8 sequence.
#ifndef CORVANE_MAILBOX_MIME_FIELDS_H
#define CORVANE_MAILBOX_MIME_FIELDS_H

#include <string_view>

#include "store/store.h"

// What a header block gave.
struct header_findings {
  bool subject_seen = false;
  bool date_seen = false;
};

// Sets the date, sender, id, subject and reply reference in `fields` from
// `block`, the raw header lines of a message (without its separator line).
// The reply reference is the first complete "<id>" of In-Reply-To; without
// one, the last complete "<id>" of References; without one, what the
// plain-mail extraction takes from In-Reply-To ("dated: ...", "message of
// ..."). An id is cut at max_msgid, as the message's own id is, so a reply
// to a message with a long id still finds it. A header that occurs twice
// counts with its last occurrence. Fields whose header is missing are left
// as they are, except the separator date, which is made UTF-8 without
// control characters like the others.
header_findings extract_mime_fields(std::string_view block, message_fields& fields);

// The id of the message whose header lines `block` holds, as the store
// would take it from modern mail but not cut at max_msgid: from the last
// "Message-Id:" header, found in any letter case and unfolded. Empty when
// there is none.
std::string uncut_message_id(std::string_view block);

// The subject of the message whose header lines `block` holds, decoded and
// unfolded as extract_mime_fields takes it but not cut at max_subject;
// empty when it has no Subject header.
std::string uncut_subject(std::string_view block);

#endif
