// The text of one part of a thread's page (settings.threadpages): every
// message of the part as a section of its own, in thread order, each with
// the anchor of its number, its sender, date, subject (where it differs
// from its parent's), a link to its own page and its body as that page
// shows it; around them the links back to the indexes and to the other
// parts. The page lies in the thread folder, one below the archive.
//
// Layout without the theme (the plain frame of the article pages):
//   <title>LABEL: SUBJECT (whole thread)</title>
//   <h1>SUBJECT</h1>
//   <p>
//   <ul> ... links to the indexes, parts ... </ul>
//   <p>
//   <b>Messages:</b> 250 (101 to 200 on this page)
//   <hr>
//   <dl><dd><h2><a name="7">NAME</a></h2>    (a <dl><dd> a level, four at most)
//   <i>DATE</i> <a href="../0007.html">[ message page ]</a><br>
//   <b>Subject:</b> SUBJECT<br>                       (only where it differs)
//   BODY
//   </dd></dl>
//   ...
// With the theme, the themed frame with <header>, <nav>, a <main> of
// <article id="7" class="depth-1"> sections and quoted passages collapsed
// (see collapsed_quotes).
#ifndef CORVANE_THREAD_PAGES_THREAD_PAGE_H
#define CORVANE_THREAD_PAGES_THREAD_PAGE_H

#include <cstdint>
#include <span>
#include <string>

#include "store/store.h"

// The deepest indentation a section gets; deeper replies stand at it.
constexpr int deepest_thread_indent = 4;

// One message of a thread page, its fields as its page heads with them
// and its body as its page shows it (article_body).
struct thread_section {
  std::int32_t number = -1;
  int depth = 0;              // 0 for the thread's first message, parent's + 1
  bool shows_subject = true;  // its subject differs from its parent's
  message_fields fields;
  std::string body;
};

// Which part of which thread a page is, and what it links.
struct thread_part {
  std::int32_t first = -1;  // the thread's first message, which names it
  std::int32_t part = 0;    // from 0
  std::int32_t parts = 1;
  std::int32_t messages = 0;  // in the whole thread
  std::int32_t first_place = 0;  // where the part's first message stands in the thread
  std::string subject;      // the thread's first message's subject
  std::string volume_list;  // "" without volumes, else the volume list's file
  bool feed = false;        // the thread's feed is linked from the head
};

// The whole text of one part of a thread page.
std::string thread_page_text(const thread_part& part, std::span<const thread_section> sections,
                             const std::string& label, const std::string& archives,
                             const std::string& about);

#endif
