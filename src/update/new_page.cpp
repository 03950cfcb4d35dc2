/*
 * Builds and publishes the page of one new message. The links are gathered from the archive first,
 * then the page text is made with them, which also yields the attachments, and the files are
 * written last. Everything known about other messages comes through the archive lookup, so the
 * same steps serve any kind of archive behind it.
 */
#include "update/new_page.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "archive_dir/files.h"
#include "archive_dir/page_names.h"
#include "archive_dir/shown_path.h"
#include "pages/link_conversion.h"
#include "settings/settings.h"

namespace {

// write_articles shows its percentage after every page whose number is a
// multiple of this; the page of a new message is the last, at 100%.
constexpr std::int32_t progress_step = 5;

// Gives no link when the archive has no fields for n, so callers need not check that a neighbour
// exists. The fields are moved into `links`, which makes the link from them.
std::optional<navigation_link> archive_link(const archive_lookup& archive, navigation_links& links,
                                            std::int32_t n, bool maybe = false) {
  std::optional<message_fields> fields = archive.fields(n);
  if (!fields) return std::nullopt;
  return links.keep_link(n, std::move(*fields), maybe);
}

}  // namespace

navigation_links new_page_links(const archive_lookup& archive, std::int32_t n,
                                const message_fields& fields) {
  navigation_links links;
  links.next = archive_link(archive, links, n + 1);
  links.previous = archive_link(archive, links, n - 1);
  if (!fields.inreplyto.empty()) {
    bool maybe = false;
    std::int32_t answered = archive.find(fields.inreplyto, maybe);
    // `maybe` is set by the lookup and travels with the link, so it has to be read after find
    // returns.
    if (answered >= 0) links.answered = archive_link(archive, links, answered, maybe);
  }
  std::int32_t next = archive.next_in_thread(n);
  if (next >= 0) links.next_in_thread = archive_link(archive, links, next);
  for (const reply_link& reply : archive.replies_of(n))
    if (std::optional<navigation_link> link =
            archive_link(archive, links, reply.frommsgnum, reply.maybereply))
      links.replies.push_back(*link);
  return links;
}

file_identity publish_new_page(const std::string& dir, const std::string& label, int overwrite,
                               const message_entry& message, const archive_lookup& archive,
                               const thread_map* threads) {
  bool progress = settings.progress != 0;
  if (progress) {
    std::printf("Writing articles to \"%s\"...    ", shown_path(dir).c_str());
    std::fflush(stdout);
  }
  file_identity identity;
  std::string path = path_in_dir(dir, page_name(message.number));
  // When the page is kept, the links, text and attachments are not made at all, and the identity
  // returned stays at its default.
  if (overwrite != 0 || !is_regular_file(path)) {
    navigation_links links = new_page_links(archive, message.number, message.fields);
    std::vector<page_file> files;
    // article_page takes no archive, so references in the body reach it through this finder, which
    // must be in place before the call and holds `archive` by reference.
    scoped_reference_finder finder([&archive](std::string_view reference, bool& maybe) {
      return archive.find(reference, maybe);
    });
    std::string page = article_page(message, label, &files, threads, &links);
    // Attachments go out before the page that names them, so a reader of the new page does not
    // meet links to files not yet written.
    for (const page_file& file : files) publish_file(path_in_dir(dir, file.name), file.data);
    identity = publish_file(path, page);
    // Four backspaces return over the four blanks printed at the start, or over an earlier "100%".
    // Page 10 shows the percentage, page 7 does not.
    if (progress && message.number % progress_step == 0) std::printf("\b\b\b\b100%%");
  }
  if (progress) {
    std::printf("\b\b\b\b    \n");
    std::fflush(stdout);
  }
  return identity;
}
