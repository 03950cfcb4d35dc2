#include "pages/mime_page_body.h"

#include "mailbox/body_reread.h"
#include "mime/utf8_text.h"
#include "page_format/address_hiding.h"
#include "page_format/escape.h"
#include "pages/body_writer.h"
#include "pages/html_filter.h"
#include "settings/settings.h"

namespace {

// Feeds `text` (lines ending in "\n") to the renderer in the pieces the
// mailbox reader makes, each cut on a character boundary.
void render_lines(body_renderer& renderer, std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(start, end - start);
    bool first = true;
    while (!line.empty()) {
      std::string_view piece = cut_utf8(line, max_line_piece);
      if (piece.empty()) piece = line.substr(0, 1);  // never stall on a broken sequence
      renderer.line({piece, first});
      line.remove_prefix(piece.size());
      first = false;
    }
    start = end;
  }
}

// Hides the addresses in the names of the attachments and in the text
// ones (saved as ".txt"), so that no file of the archive shows one; the
// size listed is then that of the saved text. Other files are saved as
// they came: their bytes are not text to rewrite.
void hide_addresses_in(std::vector<mime_attachment>& attachments) {
  for (mime_attachment& attachment : attachments) {
    if (holds_address(attachment.file_name)) attachment.file_name = hide_addresses(attachment.file_name);
    if (attachment.saved_name.ends_with(".txt") && holds_address(attachment.data)) {
      attachment.data = hide_addresses(attachment.data);
      attachment.size = attachment.data.size();
    }
  }
}

}  // namespace

std::string header_lines(const std::vector<mime_header>& headers) {
  std::string lines;
  for (const mime_header& header : headers) {
    for (std::string_view shown : page_headers) {
      if (!is_header(header.name, shown)) continue;
      lines += shown;
      lines += ": ";
      lines += decode_header_text(header.value);
      lines += '\n';
    }
  }
  return lines + "\n";
}

void append_attachment_list(std::string& out, const std::vector<mime_attachment>& attachments) {
  if (attachments.empty()) return;
  out += "<p>\n<b>Attachments:</b>\n<ul>\n";
  for (const mime_attachment& attachment : attachments) {
    std::string_view shown = attachment.file_name;
    if (shown.empty()) shown = attachment.saved_name;
    out += "<li> ";
    if (!attachment.saved_name.empty()) {
      out += "<a href=\"" + attachment.saved_name + "\" download=\"";
      append_escaped_attribute(out, shown);
      out += "\">";
      append_escaped_html(out, shown);
      out += "</a>";
    } else {
      append_escaped_html(out, shown.empty() ? std::string_view("(unnamed part)") : shown);
    }
    out += " (";
    append_escaped_html(out, attachment.type);
    if (attachment.too_deep) {
      out += ", not shown: nested too deeply)\n";
      continue;
    }
    out += ", " + std::to_string(attachment.size) + " bytes";
    if (attachment.saved_name.empty()) out += ", not saved: larger than the limit";
    out += ")\n";
  }
  out += "</ul>\n";
}

mime_body read_page_mime_body(const message_entry& message) {
  std::size_t limit = settings.attachlimit < 0 ? 0 : static_cast<std::size_t>(settings.attachlimit);
  return read_mime_body(body_of(message).text, message.number, limit);
}

void write_mime_body(std::string& out, const message_entry& message, std::vector<page_file>& files) {
  write_mime_body(out, message, read_page_mime_body(message), files);
}

void write_mime_body(std::string& out, const message_entry& message, mime_body body,
                     std::vector<page_file>& files) {
  const message_fields& fields = message.fields;
  if (settings.hideaddresses != 0) hide_addresses_in(body.attachments);

  std::vector<inline_file> inline_files;
  for (const mime_attachment& attachment : body.attachments) {
    if (attachment.saved_name.empty()) continue;
    if (!attachment.content_id.empty())
      inline_files.push_back({attachment.content_id, attachment.saved_name});
  }

  std::string rendered;
  body_renderer renderer(rendered, fields.msgid, fields.subject);
  renderer.begin();
  render_lines(renderer, header_lines(body.headers));
  for (const mime_section& section : body.sections) {
    if (section.kind == section_kind::text)
      render_lines(renderer, section.text);
    else
      renderer.markup(filter_html_passage(section.text, inline_files));
  }
  std::string list;
  append_attachment_list(list, body.attachments);
  if (!list.empty()) renderer.markup(list);
  renderer.end();
  // Link conversion cuts long lines at a byte count; the page stays UTF-8.
  out += valid_utf8(rendered);

  for (mime_attachment& attachment : body.attachments)
    if (!attachment.saved_name.empty())
      files.push_back({attachment.saved_name, std::move(attachment.data)});
}
