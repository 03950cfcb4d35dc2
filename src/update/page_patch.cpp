/*
 * Edits a page in memory and publishes the result. The two string functions cut the page with
 * page_pieces and build a new text; patch_page and replace_page_line wrap them with reading and
 * publishing.
 */
#include "update/page_patch.h"

#include "archive_dir/files.h"
#include "archive_dir/output_file.h"
#include "archive_dir/page_names.h"
#include "store/store.h"
#include "update/page_text.h"

std::string insert_at_markers(std::string_view page, std::string_view marker,
                              std::string_view line, marker_side side) {
  std::string out;
  // Room for two insertions, one per navigation block; more markers only make the string grow.
  out.reserve(page.size() + 2 * line.size());
  for (const page_piece& piece : page_pieces(page)) {
    // Only a line's first piece can be a marker: the rest of an over-long
    // line is text, whatever it begins with.
    bool at_marker = piece.starts_line && piece.text.starts_with(marker);
    if (at_marker && side == marker_side::before) out += line;
    out += piece.text;
    if (at_marker && side == marker_side::behind) out += line;
  }
  return out;
}

void patch_page(const std::string& dir, std::int32_t number, std::string_view marker,
                std::string_view line, marker_side side) {
  std::string path = path_in_dir(dir, page_name(number));
  std::optional<std::string> page = read_whole_file(path);
  if (!page || page->empty()) return;
  publish_file(path, insert_at_markers(*page, marker, line, side));
}

std::string replace_line_after_marker(std::string_view page, std::string_view marker, std::string_view start,
                                      std::string_view line) {
  std::vector<page_piece> pieces = page_pieces(page);
  // Stops one piece early, since a marker in the last piece has nothing behind it to replace.
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
    if (!pieces[i].starts_line || !pieces[i].text.starts_with(marker)) continue;
    const page_piece& next = pieces[i + 1];
    // Only the first marker counts: when the line behind it does not fit, later markers are not
    // tried.
    if (!next.starts_line || !next.text.starts_with(start)) break;
    // The pieces are views into the page, so the pointer difference is the offset. With "<!--
    // reply -->\n" at the front and "old\n" next, it is 15 and the tail resumes at 19.
    std::size_t at = static_cast<std::size_t>(next.text.data() - page.data());
    return std::string(page.substr(0, at)) + std::string(line) + std::string(page.substr(at + next.text.size()));
  }
  return std::string(page);
}

void replace_page_line(const std::string& dir, std::int32_t number, std::string_view marker,
                       std::string_view start, std::string_view line) {
  std::string path = path_in_dir(dir, page_name(number));
  std::optional<std::string> page = read_whole_file(path);
  if (!page) return;
  std::string changed = replace_line_after_marker(*page, marker, start, line);
  // An unchanged text covers a missing marker, a line that does not fit and one already up to
  // date; none of them replaces the file.
  if (changed != *page) publish_file(path, changed);
}
