/*
 * Rewrites navigation links to a removed message, and finds and deletes the files kept for it. The
 * link rewriting works on text alone and leaves writing to its caller. Names from a page's links
 * or a folder listing pass the same name test before unlink, so a whole listing can be handed
 * over. The normal run's cleanup takes the removed messages from the store, which must be filled
 * first.
 */
#include "removal/removed_files.h"

#include <unistd.h>

#include "archive_dir/files.h"
#include "archive_dir/output_file.h"
#include "archive_dir/page_names.h"
#include "store/removed_messages.h"
#include "store/store.h"

namespace {

constexpr std::string_view link_line_start = "<li> <b>";
constexpr std::string_view link_end = "</a>";

// The four or more digits the files of message n begin with.
std::string stem_of(std::int32_t n) {
  std::string name = page_name(n);
  return name.substr(0, name.find('.'));
}

bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::string with_removed_links(std::string_view page, std::int32_t n) {
  std::string anchor = ":</b> <a href=\"" + page_name(n) + "\">";
  std::string out;
  out.reserve(page.size());
  std::size_t at = 0;
  while (at < page.size()) {
    std::size_t end = page.find('\n', at);
    end = end == std::string_view::npos ? page.size() : end + 1;
    std::string_view line = page.substr(at, end - at);
    at = end;
    // The last line may lack a newline; matching without it and adding it back below keeps the
    // page's line ends unchanged.
    std::string_view bare = line.ends_with('\n') ? line.substr(0, line.size() - 1) : line;
    std::size_t link = bare.find(anchor);
    // All three marks must fit, so a body line that merely holds a link to the page is left as it
    // is.
    if (!bare.starts_with(link_line_start) || link == std::string_view::npos ||
        !bare.ends_with(link_end)) {
      out += line;
      continue;
    }
    out += bare.substr(0, link + anchor.size());
    out += removed_text;
    out += link_end;
    out += line.substr(bare.size());
  }
  return out;
}

bool is_file_of_message(std::string_view name, std::int32_t n) {
  if (name == saved_message_name(n)) return true;
  std::string stem = stem_of(n) + "-";
  if (!name.starts_with(stem)) return false;
  std::string_view rest = name.substr(stem.size());
  std::size_t dot = rest.find('.');
  // For message 7, "0007-2.png" leaves "2.png": digits, then an extension. "0007-.png" fails for
  // want of digits, "0007-2.tar.gz" for its second dot; refusing a slash keeps the name inside the
  // folder.
  if (dot == std::string_view::npos || !all_digits(rest.substr(0, dot))) return false;
  std::string_view extension = rest.substr(dot + 1);
  return !extension.empty() && extension.find_first_of("./") == std::string_view::npos;
}

std::vector<std::string> files_linked_from(std::string_view page, std::int32_t n) {
  constexpr std::string_view href = "href=\"";
  std::vector<std::string> names;
  for (std::size_t at = page.find(href); at != std::string_view::npos; at = page.find(href, at)) {
    at += href.size();
    std::size_t end = page.find('"', at);
    if (end == std::string_view::npos) break;
    std::string_view name = page.substr(at, end - at);
    if (is_file_of_message(name, n)) names.emplace_back(name);
  }
  return names;
}

void delete_files_of(const std::string& dir, const std::vector<std::string>& names, std::int32_t n) {
  // The result of unlink is not used: remove_messages lists the saved message file whether or not
  // one exists.
  for (const std::string& name : names)
    if (is_file_of_message(name, n)) ::unlink(path_in_dir(dir, name).c_str());
}

void delete_files_of_removed(const std::string& dir) {
  std::vector<std::int32_t> removed;
  for (std::int32_t n = 0; const message_entry* message = fetch_message(n); ++n)
    if (is_removed(message->fields)) removed.push_back(n);
  if (removed.empty()) return;
  std::vector<std::string> names = directory_names(dir);
  for (std::int32_t n : removed) delete_files_of(dir, names, n);
}
