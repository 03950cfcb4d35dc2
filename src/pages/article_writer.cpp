#include "pages/article_writer.h"

void write_articles(const std::string&, const std::string&, int, std::int32_t) {}
std::string page_name(std::int32_t) { return {}; }
void write_comment(std::string&, std::string_view, std::string_view) {}
void write_footer(std::string&) {}
