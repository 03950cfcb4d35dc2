#include "pages/article_writer.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <cstdio>
#include <utility>

#include "archive_dir/files.h"
#include "archive_dir/fresh_build.h"
#include "archive_dir/output_file.h"
#include "archive_dir/page_names.h"
#include "mailbox/body_reread.h"
#include "mime/utf8_text.h"
#include "page_format/escape.h"
#include "page_format/page_lines.h"
#include "page_format/themed_frame.h"
#include "pages/body_writer.h"
#include "pages/link_conversion.h"
#include "pages/page_renderer.h"
#include "pages/reply_link.h"
#include "pages/shown_text.h"
#include "settings/settings.h"
#include "store/removed_messages.h"
#include "volumes/volume_folder.h"
#include "archive_dir/shown_path.h"

namespace {

// Progress is shown after every page whose number is a multiple of this.
constexpr std::int32_t progress_step = 5;

void append_link(std::string& out, std::string_view label, const navigation_link& link) {
  append_link_line(out, label, link.number, link.name, link.subject);
}

// What a removed message's page says in place of its heading, and of its
// body.
constexpr std::string_view removed_heading = "Message removed";
constexpr std::string_view removed_notice = "This message was removed from the archive.";

// The heading of a removed message's page: no sender, no date.
void append_removed_heading(std::string& out, bool theme) {
  if (theme) out += "<header>\n";
  out += "<h1>";
  out += removed_heading;
  out += theme ? "</h1>\n</header>\n" : "</h1>\n<p>\n";
}

// The body of a removed message's page, between the body comments.
void append_removed_body(std::string& out) {
  out += "<hr>\n";
  write_comment(out, "body", "start");
  out += "<p>";
  out += removed_notice;
  out += "</p>\n";
  write_comment(out, "body", "end");
  out += "<hr>\n";
}

std::string navigation_block(const navigation_links& links) {
  std::string out;
  write_comment(out, "next", "start");
  if (links.next) append_link(out, "Next message", *links.next);
  if (links.previous) append_link(out, "Previous message", *links.previous);
  if (links.answered)
    append_link(out, links.answered->maybe ? "Maybe in reply to" : "In reply to", *links.answered);
  write_comment(out, "nextthread", "start");
  if (links.next_in_thread) append_link(out, "Next in thread", *links.next_in_thread);
  for (const navigation_link& reply : links.replies)
    append_link(out, reply.maybe ? "Maybe reply" : "Reply", reply);
  write_comment(out, "reply", "end");
  return out;
}

std::optional<navigation_link> stored_link(std::int32_t n, bool maybe = false) {
  const message_entry* message = fetch_message(n);
  if (message == nullptr) return std::nullopt;
  return navigation_link{n, message->fields.name, message->fields.subject, maybe};
}

// "<!-- key=\"value\" -->\n" with the value escaped.
void write_escaped_comment(std::string& out, std::string_view key, std::string_view value) {
  out += "<!-- ";
  out += key;
  out += "=\"";
  append_escaped_html(out, value);
  out += "\" -->\n";
}

void append_header_comments(std::string& out, const message_fields& fields) {
  write_escaped_comment(out, "received", fields.fromdate);
  write_escaped_comment(out, "sent", fields.date);
  write_escaped_comment(out, "name", fields.name);
  write_escaped_comment(out, "email", fields.email);
  write_escaped_comment(out, "subject", fields.subject);
  write_escaped_comment(out, "id", fields.msgid);
  write_escaped_comment(out, "inreplyto", fields.inreplyto);
}

// The sender line without a mail link, when addresses are hidden (the
// fields hold them hidden already).
void append_unlinked_sender_line(std::string& out, const message_fields& fields) {
  if (fields.name == fields.email) {
    out += "<i>";
    append_escaped_html(out, fields.name);
    out += "</i><br>\n";
  } else {
    out += "<b>";
    append_escaped_html(out, fields.name);
    out += "</b> (<i>";
    append_escaped_html(out, fields.email);
    out += "</i>)<br>\n";
  }
}

void append_sender_line(std::string& out, const message_fields& fields) {
  if (settings.hideaddresses != 0) {
    append_unlinked_sender_line(out, fields);
    return;
  }
  std::string url = make_mailto(mail_link_template, fields.email, fields.msgid, fields.subject);
  if (fields.name == fields.email) {
    out += "<a href=\"" + url + "\"><i>";
    append_escaped_html(out, fields.name);
    out += "</i></a><br>\n";
  } else {
    out += "<b>";
    append_escaped_html(out, fields.name);
    out += "</b> (<a href=\"" + url + "\"><i>";
    append_escaped_html(out, fields.email);
    out += "</i></a>)<br>\n";
  }
}

void append_index_links(std::string& out, std::int32_t n, const std::string& folder) {
  char digits[16];
  char* end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  std::string_view number(digits, static_cast<std::size_t>(end - digits));
  const std::pair<const std::string&, std::string_view> links[] = {
      {settings.date_index_file, "date"},
      {settings.thread_index_file, "thread"},
      {settings.subject_index_file, "subject"},
      {settings.author_index_file, "author"}};
  out += "<li> <b>Messages sorted by:</b> ";
  for (const auto& [file, word] : links) {
    out += "<a href=\"";
    out += folder;
    out += file;
    out += '#';
    out += number;
    out += "\">[ ";
    out += word;
    out += " ]</a>";
  }
  // A themed page has a search field in its navigation instead.
  if (settings.search != 0 && !themed()) {
    out += "<a href=\"";
    out += search_page_file;
    out += "\">[ search ]</a>";
  }
  out += '\n';
}

// The lines after the first navigation block: the links to the message as
// sent (adding its file to `files`) and the reply link, as the settings
// ask for them.
void append_mail_lines(std::string& out, const message_entry& message, const thread_map* threads,
                       std::vector<page_file>* files) {
  // A removed message is kept as sent nowhere, and is answered by no one.
  if (is_removed(message.fields)) return;
  if (settings.raw != 0) {
    std::int32_t first = threads != nullptr ? threads->first_of(message.number) : -1;
    append_saved_links_line(out, message.number, first);
    const raw_message* raw = fetch_raw_message(message.number);
    if (raw != nullptr && files != nullptr)
      files->push_back(page_file{saved_message_name(message.number), sent_text_of(message, *raw)});
  }
  if (settings.replyto != "NONE" && !settings.replyto.empty())
    append_reply_line(out, settings.replyto, message);
  if (settings.threadpages != 0 && threads != nullptr)
    if (std::string href = whole_thread_href(*threads, message.number); !href.empty())
      append_whole_thread_line(out, href);
}

// The start of a themed page, up to its skip link: its description is the
// sender, the date and the first words the message says itself.
// `body` is the message as read for the page when it is modern mail.
void append_article_start(std::string& out, const message_entry& message, const mime_body* body,
                          const std::string& title) {
  const message_fields& fields = message.fields;
  if (is_removed(fields)) {
    append_themed_start(out, {declared_charset(), title, std::string(removed_notice), "", "",
                              "article", "message", "Skip to the message"});
    return;
  }
  std::string text;
  auto take = [&text](std::string_view line, bool quoted) {
    if (quoted || text.size() > max_description) return;
    text += line;
    text += ' ';
  };
  if (body != nullptr)
    for_each_shown_line(*body, false, take);
  else
    for_each_shown_line(message, false, take);
  std::string description = page_description(fields.name + " wrote on " + fields.date, text);
  append_themed_start(out, {declared_charset(), title, description, "", "", "article", "message",
                            "Skip to the message"});
}

// The percentage of the archive written once page n is done. An archive of
// one message (last number 0) is complete after its only page.
double percent_done(std::int32_t n) {
  if (store.last_message_number <= 0) return 100.0;
  return static_cast<double>(n) / static_cast<double>(store.last_message_number) * 100.0;
}

// From this many pages on, the directory is listed once instead of asking
// for each page whether it exists: in a new archive nothing is there, and a
// listing of a large one costs far less than a status call per page.
constexpr std::int32_t listing_threshold = 256;

// Tells which pages already stand in the output directory, as a status
// call on each would: a page missing from the listing taken at the start
// is new (a page that appears later makes publishing replace it whole).
class existing_pages {
 public:
  existing_pages(const std::string& dir, bool list_once)
      : listed_(list_once), names_(list_once ? directory_names(dir) : std::vector<std::string>{}) {}

  // Whether `dir` holds the page `name`.
  bool has(const std::string& dir, const std::string& name) const {
    if (listed_ && !std::binary_search(names_.begin(), names_.end(), name)) return false;
    return is_regular_file(path_in_dir(dir, name));
  }

 private:
  bool listed_;
  std::vector<std::string> names_;
};

// Room for most pages of `message` without growing: the body with some
// markup, and the navigation around it.
std::size_t page_size_guess(const message_entry& message) {
  constexpr std::size_t frame_bytes = 2048;
  std::size_t body_bytes = message.input_length != 0 ? message.input_length : message.body.text.size();
  return frame_bytes + body_bytes + body_bytes / 4;
}

// Publishes page n and its attachments, attachments first; gives the
// page's identity.
file_identity publish_page(const std::string& dir, std::int32_t n, const rendered_page& page) {
  for (const page_file& file : page.files) publish_file(path_in_dir(dir, file.name), file.data);
  return publish_file(path_in_dir(dir, page_name(n)), page.text);
}

// Takes page n through a step of writing it and its attachments into a
// folder built fresh, as publish_page does, from a thread that may not end
// the run: the attachments are written and the page's file created, then
// the page is written into it. A failure is noted in the page, whose
// attachments are dropped once written.
void write_new_page(const std::string& dir, std::int32_t n, rendered_page& page, write_step step) {
  if (step == write_step::fill) {
    if (!page.written) page.written = fill_new_file(std::move(page.file), page.text);
    return;
  }
  for (const page_file& file : page.files) {
    new_file_outcome outcome = write_new_file(path_in_dir(dir, file.name), file.data);
    if (!outcome.failure.empty()) {
      page.written = std::move(outcome);
      return;
    }
  }
  page.files.clear();
  page.file = new_file::create(path_in_dir(dir, page_name(n)));
}

}  // namespace

std::int32_t thread_page_first(const thread_map& threads, std::int32_t n) {
  std::int32_t first = threads.first_of(n);
  return first >= 0 && threads.size_of(first) >= least_thread_page_messages ? first : -1;
}

std::string whole_thread_href(const thread_map& threads, std::int32_t n) {
  std::int32_t first = thread_page_first(threads, n);
  if (first < 0) return "";
  return thread_section_href(first, threads.place_of(n), n);
}

navigation_link navigation_links::keep_link(std::int32_t n, message_fields fields, bool maybe) {
  const message_fields& held = kept.emplace_back(std::move(fields));
  return navigation_link{n, held.name, held.subject, maybe};
}

navigation_links store_navigation(std::int32_t n, const message_fields& fields) {
  navigation_links links;
  links.next = stored_link(n + 1);
  links.previous = stored_link(n - 1);
  if (!fields.inreplyto.empty()) {
    bool maybe = false;
    std::int32_t answered = find_message(fields.inreplyto, maybe);
    if (answered >= 0) links.answered = stored_link(answered, maybe);
  }
  std::int32_t next = next_in_thread(n);
  if (next >= 0) links.next_in_thread = stored_link(next);
  for (const reply_link& reply : replies_of(n))
    if (std::optional<navigation_link> link = stored_link(reply.frommsgnum, reply.maybereply))
      links.replies.push_back(*link);
  return links;
}

std::string article_page(const message_entry& message, const std::string& label,
                         std::vector<page_file>* files, const thread_map* threads,
                         const navigation_links* links) {
  const message_fields& fields = message.fields;
  bool mime = settings.mime != 0;
  bool theme = themed();
  bool removed = is_removed(fields);
  std::string out;
  out.reserve(page_size_guess(message));
  if (mime) out += byte_order_mark;
  append_header_comments(out, fields);
  std::string title = label + ": " + escape_html(fields.subject);
  // Read once: the themed page's description is made of it too.
  std::optional<mime_body> body;
  if (mime && !removed) body = read_page_mime_body(message);
  if (theme)
    append_article_start(out, message, body ? &*body : nullptr, title);
  else
    out += "<title>" + title + "</title>\n";
  if (removed) {
    append_removed_heading(out, theme);
  } else {
    if (theme) out += "<header>\n";
    out += "<h1>";
    append_escaped_html(out, fields.subject);
    out += "</h1>\n";
    if (theme) out += "<p class=\"from\">";
    append_sender_line(out, fields);
    out += "<i>";
    append_escaped_html(out, fields.date);
    out += theme ? "</i></p>\n</header>\n" : "</i>\n<p>\n";
  }
  if (theme) append_nav_start(out, "Messages near this one");
  out += "<ul>\n";
  append_index_links(out, message.number, volume_folder_of(fields));
  std::string navigation = links != nullptr
                               ? navigation_block(*links)
                               : navigation_block(store_navigation(message.number, fields));
  out += navigation;
  append_mail_lines(out, message, threads, files);
  out += "</ul>\n";
  if (theme && settings.search != 0) append_search_field(out, "");
  if (theme) out += "</nav>\n<main id=\"message\">\n";
  if (removed) {
    append_removed_body(out);
  } else if (mime) {
    std::vector<page_file> unused;
    write_mime_body(out, message, std::move(*body), files != nullptr ? *files : unused);
  } else {
    write_body(out, body_of(message), fields.msgid, fields.subject);
  }
  if (theme) {
    out += "</main>\n";
    append_nav_start(out, "Messages near this one, below it");
  } else {
    out += "<p>\n";
  }
  out += "<ul>\n";
  out += navigation;
  out += "</ul>\n";
  if (theme) {
    out += "</nav>\n";
    append_themed_end(out);
  }
  return out;
}

std::string with_store_navigation(std::string_view page, std::int32_t n, const thread_map* threads) {
  const message_entry* message = fetch_message(n);
  if (message == nullptr) return std::string(page);
  constexpr std::string_view start = "<!-- next=\"start\" -->\n";
  constexpr std::string_view end = "<!-- reply=\"end\" -->\n";
  std::string block = navigation_block(store_navigation(n, message->fields));
  std::string out;
  std::size_t at = 0;
  bool first = true;
  for (std::size_t from = page.find(start); from != std::string_view::npos; from = page.find(start, at)) {
    std::size_t to = page.find(end, from);
    if (to == std::string_view::npos) break;
    out += page.substr(at, from - at);
    out += block;
    at = to + end.size();
    // The line of links to the message as sent follows the first block.
    if (first && settings.raw != 0 && page.substr(at).starts_with(saved_links_start)) {
      std::size_t line_end = page.find('\n', at);
      if (line_end == std::string_view::npos) break;
      append_saved_links_line(out, n, threads != nullptr ? threads->first_of(n) : -1);
      at = line_end + 1;
    }
    first = false;
  }
  out += page.substr(at);
  return out;
}

void write_articles(const std::string& dir, const std::string& label, int overwrite,
                    std::int32_t first, const page_published_hook& published, unsigned workers,
                    const thread_map* threads, const page_text_wanted& wanted) {
  bool progress = settings.progress != 0;
  existing_pages existing(dir, overwrite == 0 &&
                                   store.last_message_number - first >= listing_threshold);
  if (progress) std::printf("Writing articles to \"%s\"...    ", shown_path(dir).c_str());
  // Nobody reads a folder built fresh: the workers write the pages into it
  // themselves, in batches whose files one worker at a time creates, and
  // this thread only takes them in order.
  bool workers_write = workers > 1 && building_fresh();
  // Page n and its attachments, or nullopt for an existing page left alone.
  auto render = [&](std::int32_t n) -> std::optional<rendered_page> {
    std::string name = page_name(n);
    if (overwrite == 0 && existing.has(dir, name)) return std::nullopt;
    rendered_page page;
    page.text = article_page(*fetch_message(n), label, &page.files, threads);
    return page;
  };
  page_write write_new;
  if (workers_write)
    write_new = [&dir, &wanted](std::int32_t n, rendered_page& page, write_step step) {
      write_new_page(dir, n, page, step);
      if (step == write_step::fill && wanted && !wanted(n)) std::string().swap(page.text);
    };
  std::int32_t end = first;
  while (fetch_message(end) != nullptr) ++end;
  std::optional<page_renderer> ahead;
  if (workers > 1 && end - first > 1) ahead.emplace(first, end, workers, render, write_new);
  bool skipped = false;
  std::string last_shown;
  std::int32_t n = first;
  for (; n < end; ++n) {
    std::optional<rendered_page> page = ahead ? ahead->take(n) : render(n);
    if (!page) {
      skipped = true;
      continue;
    }
    if (page->written && !page->written->failure.empty()) {
      // The workers stop before the run ends, which removes the folder.
      ahead.reset();
      fatal_error(page->written->failure);
    }
    file_identity identity = page->written ? page->written->identity : publish_page(dir, n, *page);
    if (published) published(n, page->text, identity);
    if (n % progress_step == 0 && progress && !skipped) {
      char shown[32];
      std::snprintf(shown, sizeof shown, "%3.0f", percent_done(n));
      std::printf("\b\b\b\b%s%c", shown, '%');
      // Most pages repeat the percentage of the page before: the terminal
      // is brought up to date only when the text changes.
      if (shown != last_shown) {
        last_shown = shown;
        std::fflush(stdout);
      }
    }
  }
  if (progress) {
    std::printf("\b\b\b\b    \n");
    std::fflush(stdout);
  }
  // Written only when it changes: threads building the indexes and the
  // search words beside the pages may be reading the store.
  if (overwrite == 0 && store.last_message_number != n - 1) store.last_message_number = n - 1;
}
