#include "update/archive_reader.h"

void read_old_headers(const std::string&) {}
std::string comment_value(std::string_view) { return {}; }
std::string unescape_html(std::string_view text) { return std::string(text); }
