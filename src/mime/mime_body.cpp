#include "mime/mime_body.h"

#include "mime/content_type.h"
#include "mime/header_scan.h"
#include "mime/mime_library.h"
#include "mime/plain_part.h"
#include "mime/saved_names.h"
#include "mime/utf8_text.h"

namespace {

// "type/subtype" in lower case, as content_type_of reads it, fit to show.
std::string type_of(GMimeObject* object) {
  std::string text = content_type_of(object).type;
  return std::string(cut_utf8(blank_controls(valid_utf8(text)), max_shown_type));
}

bool is_attachment_disposition(GMimeObject* object) {
  const char* disposition = g_mime_object_get_disposition(object);
  return disposition != nullptr && g_ascii_strcasecmp(disposition, "attachment") == 0;
}

const char* file_name_of(GMimeObject* object) {
  return GMIME_IS_PART(object) ? g_mime_part_get_filename(GMIME_PART(object)) : nullptr;
}

// The part's content with its transfer encoding undone.
std::string decoded_content(GMimePart* part) {
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  if (content == nullptr) return {};
  GMimeStream* out = g_mime_stream_mem_new();
  g_mime_data_wrapper_write_to_stream(content, out);
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out));
  // The byte array belongs to the stream, so its bytes are copied before the stream is released.
  std::string text(reinterpret_cast<const char*>(bytes->data), bytes->len);
  g_object_unref(out);
  return text;
}

// Decoded text as lines ending in "\n", CR LF ends made LF.
std::string text_lines(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() + 1);
  // Copied a stretch between carriage returns at a time.
  std::size_t at = 0;
  while (at < utf8.size()) {
    std::size_t cr = utf8.find('\r', at);
    if (cr == std::string_view::npos) {
      out.append(utf8.substr(at));
      break;
    }
    out.append(utf8.substr(at, cr - at));
    if (cr + 1 == utf8.size() || utf8[cr + 1] != '\n') out += '\r';
    at = cr + 1;
  }
  if (!out.empty() && out.back() != '\n') out += '\n';
  return out;
}

// Every line of `text` behind `quote`; an empty line gets the quote
// without its trailing blank.
std::string quoted(std::string_view text, std::string_view quote) {
  if (quote.empty()) return std::string(text);
  // For the quote "> > " this is "> >", so the text "a\n\n" becomes "> > a\n> >\n".
  std::string_view bare = quote.substr(0, quote.find_last_not_of(' ') + 1);
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    out += line.empty() ? bare : quote;
    out += line;
    out += '\n';
    start = end + 1;
  }
  return out;
}

// The body of `part_text`, a part as content_part_text gives it: what
// follows the blank line after its header lines, each of which ends in a
// newline.
std::string_view part_body(std::string_view part_text) {
  if (part_text.front() == '\n') return part_text.substr(1);
  return part_text.substr(part_text.find("\n\n") + 2);
}

// A text part that has a file name or is marked as an attachment is not shown in the page,
// whatever its type; walk then lists it as an attachment.
bool is_shown_text(GMimeObject* object, const std::string& type) {
  if (!GMIME_IS_PART(object) || is_attachment_disposition(object) || file_name_of(object) != nullptr)
    return false;
  return type == "text/plain" || type == "text/enriched" || type == "text/html";
}

class body_walker {
 public:
  body_walker(std::int32_t number, std::size_t limit, mime_body& body)
      : number_(number), limit_(limit), body_(body) {}

  void walk(GMimeObject* object, int depth, const std::string& quote);
  // A body that plain_part_charset reads as plain text: one text/plain
  // part in `charset`, its content the body as it stands.
  void show_plain_body(std::string_view content, const std::string& charset);

 private:
  void walk_alternative(GMimeMultipart* multipart, int depth, const std::string& quote);
  void walk_message(GMimeMessage* message, int depth, const std::string& quote);
  void show(GMimePart* part, const std::string& type, const std::string& quote);
  void attach(GMimePart* part, const std::string& type);
  void list_unfollowed(GMimeObject* object, const std::string& type);
  void add_section(section_kind kind, std::string text);
  mime_attachment& new_attachment(GMimeObject* object, const std::string& type);

  std::int32_t number_;
  std::size_t limit_;
  mime_body& body_;
  int next_index_ = 1;
  bool glue_next_ = false;  // the next text section continues the last one
};

// The root has depth 0 and each container adds one. The limit stops only parts that nest, which
// bounds the recursion; a leaf at the limit is still shown or attached. A null object is skipped,
// so callers may pass on what the library gives them.
void body_walker::walk(GMimeObject* object, int depth, const std::string& quote) {
  if (object == nullptr) return;
  std::string type = type_of(object);
  bool nests = GMIME_IS_MULTIPART(object) || GMIME_IS_MESSAGE_PART(object);
  if (nests && depth >= max_mime_depth) {
    list_unfollowed(object, type);
  } else if (GMIME_IS_MULTIPART(object)) {
    auto* multipart = GMIME_MULTIPART(object);
    if (type == "multipart/alternative") {
      walk_alternative(multipart, depth + 1, quote);
    } else {
      int count = g_mime_multipart_get_count(multipart);
      for (int i = 0; i < count; ++i)
        walk(g_mime_multipart_get_part(multipart, i), depth + 1, quote);
    }
  } else if (GMIME_IS_MESSAGE_PART(object)) {
    walk_message(g_mime_message_part_get_message(GMIME_MESSAGE_PART(object)), depth + 1, quote);
  } else if (GMIME_IS_PART(object)) {
    if (is_shown_text(object, type))
      show(GMIME_PART(object), type, quote);
    else
      attach(GMIME_PART(object), type);
  }
}

// Follows exactly one alternative; the others are neither shown nor listed as attachments. The
// depth already counts this multipart, so it is passed on unchanged.
void body_walker::walk_alternative(GMimeMultipart* multipart, int depth,
                                   const std::string& quote) {
  int count = g_mime_multipart_get_count(multipart);
  GMimeObject* chosen = nullptr;
  for (int i = 0; i < count && chosen == nullptr; ++i) {
    GMimeObject* part = g_mime_multipart_get_part(multipart, i);
    if (is_shown_text(part, type_of(part)) && type_of(part) == "text/plain") chosen = part;
  }
  // Without a plain alternative the HTML one is shown, on its own or as
  // the root of a multipart/related with its images.
  for (int i = 0; i < count && chosen == nullptr; ++i) {
    GMimeObject* part = g_mime_multipart_get_part(multipart, i);
    // The first match in mail order wins, whether HTML or a multipart. A multipart is not searched
    // here; walk handles its parts afterwards.
    if (type_of(part) == "text/html" || GMIME_IS_MULTIPART(part)) chosen = part;
  }
  if (chosen == nullptr && count > 0) chosen = g_mime_multipart_get_part(multipart, 0);
  walk(chosen, depth, quote);
}

void body_walker::walk_message(GMimeMessage* message, int depth, const std::string& quote) {
  if (message == nullptr) return;
  std::string lines;
  static constexpr std::string_view quoted_headers[] = {"From", "Date", "Subject"};
  for (const mime_header& header : headers_of(GMIME_OBJECT(message), quoted_headers)) {
    for (std::string_view shown : quoted_headers) {
      if (!is_header(header.name, shown)) continue;
      // The name is written in the spelling of quoted_headers, so "SUBJECT: x" is shown as
      // "Subject: x". Headers keep the order they have in the mail, and a repeated one is shown
      // again.
      lines += std::string(shown) + ": " + decode_header_text(header.value) + "\n";
    }
  }
  lines += "\n";
  std::string inner_quote = quote + "> ";
  add_section(section_kind::text, quoted(lines, inner_quote));
  // The enclosed message's text follows its headers' quoted blank line.
  glue_next_ = true;
  walk(g_mime_message_get_mime_part(message), depth, inner_quote);
}

void body_walker::show(GMimePart* part, const std::string& type, const std::string& quote) {
  std::string text = convert_to_utf8(decoded_content(part), content_type_of(GMIME_OBJECT(part)).charset);
  if (type == "text/html")
    add_section(section_kind::html, std::move(text));
  else
    add_section(section_kind::text, quoted(text_lines(text), quote));
}

void body_walker::show_plain_body(std::string_view content, const std::string& charset) {
  add_section(section_kind::text, text_lines(convert_to_utf8(content, charset)));
}

void body_walker::add_section(section_kind kind, std::string text) {
  // Returns before glue_next_ is touched, so an empty part does not use up the glue meant for the
  // next text.
  if (text.empty()) return;
  // Consecutive text parts are one stretch of text, a blank line apart.
  if (kind == section_kind::text && !body_.sections.empty() &&
      body_.sections.back().kind == section_kind::text) {
    // The text so far ends in a line end, so one more makes the blank line: "a\n" and "b\n" give
    // "a\n\nb\n", or "a\nb\n" when glued.
    if (!glue_next_) body_.sections.back().text += "\n";
    body_.sections.back().text += text;
    glue_next_ = false;
    return;
  }
  glue_next_ = false;
  body_.sections.push_back({kind, std::move(text)});
}

mime_attachment& body_walker::new_attachment(GMimeObject* object, const std::string& type) {
  mime_attachment& attachment = body_.attachments.emplace_back();
  if (const char* name = file_name_of(object))
    attachment.file_name = std::string(cut_utf8(clean_header_text(name), max_shown_file_name));
  attachment.type = type;
  if (const char* id = g_mime_object_get_content_id(object)) attachment.content_id = id;
  // The index goes up for every entry, even one whose saved name is cleared afterwards. With the
  // second of three attachments over the limit, the saved names still use 1 and 3.
  attachment.saved_name = saved_name(number_, next_index_++, type);
  return attachment;
}

void body_walker::attach(GMimePart* part, const std::string& type) {
  mime_attachment& attachment = new_attachment(GMIME_OBJECT(part), type);
  attachment.data = decoded_content(part);
  // The size is taken before the data is dropped, so an attachment over the limit is still listed
  // with its true size. One of exactly the limit is kept.
  attachment.size = attachment.data.size();
  if (attachment.size > limit_) {
    attachment.saved_name.clear();
    attachment.data = std::string();
  }
}

void body_walker::list_unfollowed(GMimeObject* object, const std::string& type) {
  mime_attachment& attachment = new_attachment(object, type);
  attachment.saved_name.clear();
  attachment.too_deep = true;
}

thread_local std::size_t bodies_read = 0;

}  // namespace

std::size_t mime_bodies_read() { return bodies_read; }

mime_body read_mime_body(std::string_view text, std::int32_t number, std::size_t limit) {
  ++bodies_read;
  mime_body body;
  body_walker walker(number, limit, body);
  // A plainly written header block is read here and only the body's part
  // by the library: building the message's every header (Received, DKIM
  // signatures) as objects would cost more than the rest of the parse.
  if (std::optional<std::string> part_text = content_part_text(text)) {
    body.headers = std::move(*scan_header_block(text, page_headers));
    // A part plainly declared plain text is shown as it stands, as the
    // library would show it after building it.
    if (std::optional<std::string> charset = plain_part_charset(*part_text)) {
      walker.show_plain_body(part_body(*part_text), *charset);
      return body;
    }
    GMimeObject* part = parse_part(*part_text);
    walker.walk(part, 0, "");
    if (part != nullptr) g_object_unref(part);
    return body;
  }
  GMimeMessage* message = parse_readable_message(text);
  if (message == nullptr) {
    // A message the library cannot read at all is shown as plain mail
    // shows it: every line of it, header lines too, as text.
    body.sections.push_back({section_kind::text, text_lines(convert_to_utf8(text, ""))});
    return body;
  }
  body.headers = headers_of(GMIME_OBJECT(message), page_headers);
  walker.walk(g_mime_message_get_mime_part(message), 0, "");
  g_object_unref(message);
  return body;
}
