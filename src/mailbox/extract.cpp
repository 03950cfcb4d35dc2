#include "mailbox/extract.h"

// Placeholders until the extraction rules land.
std::string extract_date(std::string_view) { return "(no date)"; }
std::string extract_from_line_date(std::string_view) { return {}; }
void extract_sender(std::string_view, std::string& name, std::string& email) {
  name = "(no name)";
  email = "(no email)";
}
std::string extract_message_id(std::string_view) { return {}; }
std::string extract_subject(std::string_view) { return "(no subject)"; }
std::string extract_reply_reference(std::string_view) { return {}; }
std::string strip_reply_prefix(std::string_view subject) { return std::string(subject); }
void reply_reference_from_subject(std::string&, std::string_view) {}
