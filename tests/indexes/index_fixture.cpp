/*
 * Puts messages straight into the global store and reads back the index pages written from it,
 * with the run state reset before each test. Messages are added first and then threaded; only
 * after that is a page written to the temporary directory and read again.
 */
#include "indexes/index_fixture.h"


#include "archive_dir/files.h"
#include "indexes/indexes.h"
#include "mailbox/extract.h"
#include "settings/settings.h"
#include "support/fixed_run_state.h"

void index_test::SetUp() { reset_run_state_at_fixed_time(); }

void index_test::add_message(const message_fields& fields) {
  // Numbers follow the order of the calls, whatever dates the messages carry.
  std::int32_t number = store.last_message_number + 1;
  insert_message(number, fields, message_body{});
  // The sort key loses its reply prefix, while the stored fields keep the full subject.
  insert_sorted_all(number, strip_reply_prefix(fields.subject));
  store.last_message_number = number;
}

std::string index_test::page(const std::string& word) {
  const std::string& dir = out.path();
  if (word == "date") {
    write_date_index(dir, "devel", settings.archives, settings.about);
    return read_file(path_in_dir(dir, settings.date_index_file));
  }
  if (word == "thread") {
    write_thread_index(dir, "devel", settings.archives, settings.about);
    return read_file(path_in_dir(dir, settings.thread_index_file));
  }
  if (word == "subject") {
    write_subject_index(dir, "devel", settings.archives, settings.about);
    return read_file(path_in_dir(dir, settings.subject_index_file));
  }
  // Any word other than the three above ends here, a misspelt one too.
  write_author_index(dir, "devel", settings.archives, settings.about);
  return read_file(path_in_dir(dir, settings.author_index_file));
}

message_fields index_test::message(const std::string& msgid, const std::string& inreplyto,
                                   const std::string& fromdate, const std::string& subject,
                                   const std::string& name) {
  message_fields fields;
  // The time of a test message is given through fromdate alone.
  fields.date = "(no date)";
  fields.name = name;
  fields.email = "someone@example.org";
  fields.msgid = msgid;
  fields.subject = subject;
  fields.inreplyto = inreplyto;
  fields.fromdate = fromdate;
  return fields;
}
