#include "mime/saved_names.h"

#include <algorithm>
#include <cstdio>

#include "text/ascii_case.h"

namespace {

struct typed_extension {
  std::string_view type;
  std::string_view extension;
};

constexpr typed_extension allowed_types[] = {
    {"text/plain", ".txt"},     {"image/png", ".png"},  {"image/jpeg", ".jpg"},
    {"image/pjpeg", ".jpg"},    {"image/gif", ".gif"},  {"image/webp", ".webp"},
    {"application/pdf", ".pdf"},
};

// Text types that a browser would run or style with, whatever the name.
constexpr std::string_view active_text_types[] = {
    "text/html", "text/xml", "text/css", "text/javascript", "text/ecmascript",
    "text/xsl",  "text/xhtml", "text/vtt", "text/x-javascript", "text/jscript"};

constexpr std::string_view unknown_extension = ".bin";
constexpr std::string_view text_extension = ".txt";


}  // namespace

std::string_view saved_extension(std::string_view content_type) {
  std::string type = folded(content_type);
  for (const typed_extension& allowed : allowed_types)
    if (type == allowed.type) return allowed.extension;
  // Any other text is served as plain text only when nothing could make a
  // browser treat it as markup or code.
  bool active = std::ranges::find(active_text_types, type) != std::end(active_text_types) ||
                type.find("html") != std::string::npos || type.find("xml") != std::string::npos ||
                type.find("script") != std::string::npos;
  if (type.starts_with("text/") && !active) return text_extension;
  return unknown_extension;
}

std::string saved_name(std::int32_t number, int index, std::string_view content_type) {
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "%.4d-%d", number, index);
  std::string name = prefix;
  name += saved_extension(content_type);
  return name;
}
