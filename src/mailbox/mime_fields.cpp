/*
 * Turns a message's raw header block into the fields the store keeps. The block is split into
 * named headers, each value is cleaned or decoded, and header_line then puts it back into "Name:
 * value" form so that the plain-mail extraction can take the field from it. Reply ids are gathered
 * during the pass but settled only after it, because In-Reply-To outranks References whichever
 * comes first. The two uncut functions repeat the same steps for one header without the length
 * bound.
 */
#include "mailbox/mime_fields.h"

#include <string>

#include "mailbox/extract.h"
#include "mime/header_text.h"
#include "mime/sender_name.h"
#include "mime/utf8_text.h"

namespace {

// `value` without a UTF-8 sequence cut short at its end: the plain-mail
// extraction cuts at a byte count.
std::string whole_characters(std::string value) {
  std::size_t lead = value.size();
  // Steps back over at most three continuation bytes, the most a UTF-8 sequence has after its lead
  // byte.
  while (lead > 0 && value.size() - lead < 3 &&
         (static_cast<unsigned char>(value[lead - 1]) & 0xC0) == 0x80)
    --lead;
  if (lead == 0) return value;
  --lead;
  auto byte = static_cast<unsigned char>(value[lead]);
  std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
  // For a value ending in E2 82, lead stops at E2, length is 3 and only 2 bytes are there, so both
  // go. A complete last character stays.
  if (value.size() - lead < length) value.resize(lead);
  return value;
}

std::string header_line(std::string_view name, std::string_view value) {
  std::string line(name);
  line += ": ";
  line += value;
  line += '\n';
  return line;
}

// The complete ids ("<...>") of `value`, without their brackets and
// backslashes, cut at max_msgid.
std::vector<std::string> complete_ids(std::string_view value) {
  std::vector<std::string> ids;
  // An unclosed "<" ends the search, and an empty "<>" gives no id. The search goes on after the
  // closing bracket, so "<a<b>" gives the single id "a<b".
  for (std::size_t open = value.find('<'); open != std::string_view::npos;
       open = value.find('<', open + 1)) {
    std::size_t close = value.find('>', open);
    if (close == std::string_view::npos) break;
    std::string id;
    for (char c : value.substr(open + 1, close - open - 1))
      if (c != '\\') id += c;
    if (!id.empty()) ids.push_back(std::string(cut_utf8(id, max_msgid)));
    open = close;
  }
  return ids;
}

}  // namespace

header_findings extract_mime_fields(std::string_view block, message_fields& fields) {
  header_findings found;
  std::string in_reply_to;
  std::string references;
  bool has_in_reply_to = false;
  static constexpr std::string_view read[] = {"Date",    "From",        "Message-Id",
                                              "Subject", "In-Reply-To", "References"};
  // Each occurrence overwrites the one before, which makes the last of a repeated header count.
  for (const mime_header& header : read_header_block(block, read)) {
    if (is_header(header.name, "Date")) {
      fields.date = whole_characters(extract_date(header_line("Date", clean_header_text(header.value))));
      found.date_seen = true;
    } else if (is_header(header.name, "From")) {
      extract_sender(header_line("From", decode_header_text(header.value)), fields.name, fields.email);
      std::string name = sender_name(header.value);
      // Only the name is replaced here; the email stays as extract_sender took it from the decoded
      // line.
      if (!name.empty()) fields.name = std::string(cut_utf8(name, max_name));
      fields.name = whole_characters(fields.name);
      fields.email = whole_characters(fields.email);
    } else if (is_header(header.name, "Message-Id")) {
      fields.msgid =
          whole_characters(extract_message_id(header_line("Message-Id", clean_header_text(header.value))));
    } else if (is_header(header.name, "Subject")) {
      fields.subject =
          whole_characters(extract_subject(header_line("Subject", decode_header_text(header.value))));
      found.subject_seen = true;
    } else if (is_header(header.name, "In-Reply-To")) {
      in_reply_to = clean_header_text(header.value);
      has_in_reply_to = true;
    } else if (is_header(header.name, "References")) {
      references = clean_header_text(header.value);
    }
  }
  // The separator date comes from the plain-mail reading of the "From "
  // line; it goes on the same UTF-8 page.
  fields.fromdate = std::string(cut_utf8(clean_header_text(fields.fromdate), max_fromdate));
  std::vector<std::string> replied = complete_ids(in_reply_to);
  std::vector<std::string> referenced = complete_ids(references);
  // References lists ancestors oldest first, so its last id is the nearest parent. For "<a> <b>",
  // In-Reply-To gives a and References gives b.
  if (!replied.empty())
    fields.inreplyto = replied.front();
  else if (!referenced.empty())
    fields.inreplyto = referenced.back();
  else if (has_in_reply_to)
    fields.inreplyto =
        whole_characters(extract_reply_reference(header_line("In-Reply-To", in_reply_to)));
  return found;
}

std::string uncut_subject(std::string_view block) {
  std::string subject;
  static constexpr std::string_view read[] = {"Subject"};
  for (const mime_header& header : read_header_block(block, read))
    subject = extract_whole_subject(header_line("Subject", decode_header_text(header.value)));
  return subject;
}

std::string uncut_message_id(std::string_view block) {
  std::string id;
  static constexpr std::string_view read[] = {"Message-Id"};
  // Ids are cleaned but not decoded, as in extract_mime_fields.
  for (const mime_header& header : read_header_block(block, read))
    id = extract_whole_message_id(header_line("Message-Id", clean_header_text(header.value)));
  return id;
}
