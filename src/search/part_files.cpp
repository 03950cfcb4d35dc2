/*
 * Translates between rows in memory and the script text of the index's part files. Writers build
 * the whole text through part_text and hand it to publish_file; on the way back read_rows strips
 * the frame and the commas, and read_string_row splits a row into its fields. Only the term of a
 * row is escaped, so decode_literal runs on it and not on the fields after it. Both directions
 * must agree on frame, separators and escapes, or an index already on disk can no longer be
 * updated.
 */
#include "search/part_files.h"

#include <fstream>
#include <iterator>

#include "archive_dir/files.h"
#include "archive_dir/output_file.h"
#include "page_format/code_points.h"

namespace {

constexpr std::string_view part_end = "]);";
constexpr std::string_view field_break = "\",\"";

}  // namespace

std::string part_path(const std::string& dir, const std::string& part) {
  return path_in_dir(path_in_dir(dir, search_folder), part + ".js");
}

std::vector<std::string> read_rows(const std::string& dir, const std::string& part) {
  std::vector<std::string> rows;
  std::ifstream in(part_path(dir, part));
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    // The opening line is dropped by position and the closing one by content, so no row may itself
    // read "]);".
    if (first || line == part_end) {
      first = false;
      continue;
    }
    // Only the separator goes. A row must not end in a comma of its own, or a last row would lose
    // it here.
    if (line.ends_with(',')) line.pop_back();
    rows.push_back(line);
  }
  return rows;
}

std::string read_part_text(const std::string& dir, const std::string& part) {
  std::ifstream in(part_path(dir, part), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A match counts only if it fills a line: "ab" found inside ["ab","1,2"] has a bracket before it,
// so the search goes on one character further.
bool has_row(std::string_view text, std::string_view row) {
  // Every row stands on a line of its own after the first line, with a
  // comma after it but for the last.
  for (std::size_t at = text.find(row); at != std::string_view::npos; at = text.find(row, at + 1)) {
    std::size_t end = at + row.size();
    if (at > 0 && text[at - 1] == '\n' && end < text.size() &&
        (text[end] == '\n' || text.compare(end, 2, ",\n") == 0))
      return true;
  }
  return false;
}

std::string part_text(const std::string& part, const std::vector<std::string>& rows) {
  std::string out = "cv_part(\"" + part + "\",[\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    out += rows[i];
    out += i + 1 < rows.size() ? ",\n" : "\n";
  }
  out += part_end;
  out += '\n';
  return out;
}

void write_part(const std::string& dir, const std::string& part,
                const std::vector<std::string>& rows) {
  publish_file(part_path(dir, part), part_text(part, rows));
}

std::string decode_literal(std::string_view literal) {
  std::string out;
  for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
    if (literal[i] != '\\' || i + 5 >= literal.size()) {
      out += literal[i];
      continue;
    }
    char32_t unit = static_cast<char32_t>(std::stoul(std::string(literal.substr(i + 2, 4)), nullptr, 16));
    i += 5;
    if (unit >= 0xD800 && unit < 0xDC00 && i + 6 < literal.size()) {
      char32_t low =
          static_cast<char32_t>(std::stoul(std::string(literal.substr(i + 3, 4)), nullptr, 16));
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      i += 6;
    }
    append_utf8(out, unit);
  }
  return out;
}

std::string string_row(std::string_view term, const std::vector<std::string>& plain) {
  std::string row = "[";
  append_script_string(row, term);
  for (const std::string& field : plain) {
    row += ",\"";
    row += field;
    row += '"';
  }
  row += ']';
  return row;
}

std::vector<std::string> read_string_row(std::string_view row, bool all) {
  if (!row.starts_with("[\"") || !row.ends_with("\"]")) return {};
  // No literal holds a bare quote, so quote-comma-quote only ever parts
  // two fields.
  std::string_view inside = row.substr(2, row.size() - 4);
  std::vector<std::string> fields;
  while (true) {
    std::size_t at = inside.find(field_break);
    std::string_view field = inside.substr(0, at);
    if (fields.empty()) {
      // decode_literal ignores the first and last character, so the quotes cut off with the
      // brackets and separators are put back.
      std::string literal(1, '"');
      literal.append(field);
      literal += '"';
      fields.push_back(decode_literal(literal));
    } else {
      fields.emplace_back(field);
    }
    // With `all` off the loop ends after the term, which spares add_to_bucket copying the postings
    // of rows it leaves alone.
    if (at == std::string_view::npos || !all) break;
    inside.remove_prefix(at + field_break.size());
  }
  return fields;
}

term_rows read_term_rows(const std::string& dir, const std::string& part) {
  term_rows terms;
  for (const std::string& row : read_rows(dir, part)) {
    std::vector<std::string> fields = read_string_row(row);
    if (fields.empty()) continue;
    std::string term = std::move(fields.front());
    fields.erase(fields.begin());
    // If a term has several rows, the last one read wins.
    terms[term] = std::move(fields);
  }
  return terms;
}

std::string term_rows_text(const std::string& part, const term_rows& rows) {
  std::vector<std::string> lines;
  for (const auto& [term, fields] : rows) lines.push_back(string_row(term, fields));
  return part_text(part, lines);
}

void write_term_rows(const std::string& dir, const std::string& part, const term_rows& rows) {
  publish_file(part_path(dir, part), term_rows_text(part, rows));
}

// write_search_index deletes stale files by this test: a new kind of part name must be added here
// too, and files with other names are left in the folder.
bool is_part_file(const std::string& name) {
  return name.ends_with(".js") && (name.starts_with("p-") || name.starts_with("i-") ||
                                   name.starts_with("t-") ||
                                   name.starts_with("w-") || name.starts_with("m-"));
}
