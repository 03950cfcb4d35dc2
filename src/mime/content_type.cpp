/*
 * Takes the library's reading of a part's type and checks it against the raw header, since the
 * parsed type alone does not tell a declared application/octet-stream from the library's fallback.
 * When the two disagree, the part becomes text/plain and its charset is parsed from the raw
 * header.
 */
#include "mime/content_type.h"

#include <optional>
#include <string_view>
#include <vector>

#include "mime/header_text.h"
#include "mime/mime_library.h"
#include "text/ascii_case.h"

namespace {

constexpr std::string_view octet_stream = "application/octet-stream";


std::string text_of(const char* value) { return value == nullptr ? std::string() : std::string(value); }

// The object's Content-Type header, unfolded; nullopt without one.
std::optional<std::string> content_type_header(GMimeObject* object) {
  static constexpr std::string_view wanted[] = {"Content-Type"};
  std::vector<mime_header> headers = headers_of(object, wanted);
  if (headers.empty()) return std::nullopt;
  return headers.front().value;
}

// The library reads an unreadable header as application/octet-stream, or
// leaves the type or subtype empty ("/plain").
bool is_unreadable(const std::string& type, const std::string& header) {
  // `type` holds at least the "/" joined in by content_type_of, so front() and back() have a
  // character to read even when both halves are empty.
  if (type.front() == '/' || type.back() == '/') return true;
  if (type != octet_stream) return false;
  std::size_t start = header.find_first_not_of(" \t");
  // For "text; charset=utf-8" read as octet-stream, the header's first 24 characters differ from
  // the type's name, so the reading was a fallback; "Application/Octet-Stream; name=a" matches
  // once folded and stands.
  return start == std::string::npos || folded(header.substr(start, octet_stream.size())) != octet_stream;
}

// The charset among the parameters after the header's first ";".
std::string charset_parameter(const std::string& header) {
  std::size_t semicolon = header.find(';');
  if (semicolon == std::string::npos) return {};
  GMimeParamList* list = g_mime_param_list_parse(mime_parser_options(), header.c_str() + semicolon + 1);
  if (list == nullptr) return {};
  GMimeParam* param = g_mime_param_list_get_parameter(list, "charset");
  // The value is copied before the list that owns the parameter is released.
  std::string charset = param == nullptr ? std::string() : text_of(g_mime_param_get_value(param));
  g_object_unref(list);
  return charset;
}

}  // namespace

content_type content_type_of(GMimeObject* object) {
  GMimeContentType* type = g_mime_object_get_content_type(object);
  const char* media = type == nullptr ? nullptr : g_mime_content_type_get_media_type(type);
  const char* sub = type == nullptr ? nullptr : g_mime_content_type_get_media_subtype(type);
  if (media == nullptr || sub == nullptr) return {"text/plain", {}};
  std::string read = folded(std::string(media) + "/" + sub);
  std::optional<std::string> header = content_type_header(object);
  // A missing header skips this check, so the library's own type stands.
  if (header && is_unreadable(read, *header)) return {"text/plain", charset_parameter(*header)};
  return {read, text_of(g_mime_object_get_content_type_parameter(object, "charset"))};
}
