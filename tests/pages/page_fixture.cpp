/*
 * Fills the global store by hand and writes article pages from it, so page tests can set each
 * message's fields directly. A test passes fields and lines to add_message, calls finish to thread
 * them, then write_pages, and reads the result with page. SetUp resets the shared run state before
 * each test.
 */
#include "pages/page_fixture.h"

#include <cctype>

#include "archive_dir/files.h"
#include "archive_dir/page_names.h"
#include "mailbox/extract.h"
#include "pages/article_writer.h"
#include "settings/settings.h"
#include "support/fixed_run_state.h"

message_body make_body(const std::vector<std::string_view>& lines) {
  body_builder builder;
  for (std::string_view line : lines) builder.append_body_line(line);
  return keep_body(store.bodies, builder);
}

message_body make_piece_body(const std::vector<body_line>& pieces) {
  body_builder builder;
  for (body_line piece : pieces) builder.append_body_line(piece.text, piece.starts_line);
  return keep_body(store.bodies, builder);
}

message_fields plain_fields(const std::string& name, const std::string& subject,
                            const std::string& inreplyto) {
  message_fields fields;
  fields.date = "(no date)";
  fields.name = name;
  // tolower is undefined for negative char values, so each byte goes through unsigned char first.
  for (char c : name)
    fields.email += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  fields.email += "@x.org";
  fields.subject = subject;
  fields.inreplyto = inreplyto;
  return fields;
}

void page_test::SetUp() { reset_run_state_at_fixed_time(); }

void page_test::add_message(message_fields fields, const std::vector<std::string_view>& lines) {
  std::int32_t number = store.last_message_number + 1;
  if (fields.msgid.empty()) fields.msgid = "m" + std::to_string(number) + "@x.org";
  // The day is number + 1: message 0 gets Jan 01, message 4 gets Jan 05. A date the test has set
  // is kept.
  if (fields.fromdate.empty())
    fields.fromdate = format_text("Fri Jan %02d 10:00:00 1997 UTC", number + 1);
  insert_message(number, fields, make_body(lines));
  insert_sorted_all(number, strip_reply_prefix(fields.subject));
  // Raised last, since the next call takes its number from here.
  store.last_message_number = number;
}

void page_test::write_pages(std::int32_t first) {
  write_articles(out.path(), "devel", settings.overwrite, first);
}

std::string page_test::page(std::int32_t n) const {
  return read_file(path_in_dir(out.path(), page_name(n)));
}
