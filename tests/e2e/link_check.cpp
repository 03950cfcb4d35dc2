#include "e2e/link_check.h"

#include <algorithm>
#include <cctype>

#include "e2e/archive_tree.h"
#include "support/temp_dir.h"

namespace {

// The double-quoted values that follow each occurrence of `opening` (which
// ends with the opening quote).
std::vector<std::string> quoted_values(const std::string& page, const std::string& opening) {
  std::vector<std::string> values;
  for (std::size_t at = page.find(opening); at != std::string::npos; at = page.find(opening, at)) {
    at += opening.size();
    std::size_t end = page.find('"', at);
    if (end == std::string::npos) break;
    values.push_back(page.substr(at, end - at));
    at = end;
  }
  return values;
}

// True when `href` starts with a URL scheme: a letter, then letters, digits,
// "+", "-" or ".", then a colon.
bool has_scheme(const std::string& href) {
  if (href.empty() || !std::isalpha(static_cast<unsigned char>(href[0]))) return false;
  for (char c : href) {
    if (c == ':') return true;
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::vector<std::string> hrefs_of(const std::string& page) { return quoted_values(page, " href=\""); }

// The targets of fragments: <a name> anchors, and ids (themed pages).
std::vector<std::string> anchors_of(const std::string& page) {
  std::vector<std::string> anchors = quoted_values(page, "<a name=\"");
  for (const std::string& id : quoted_values(page, " id=\"")) anchors.push_back(id);
  return anchors;
}

std::vector<std::string> broken_links(const std::string& dir) {
  std::vector<std::string> broken;
  for (const auto& name : file_names(dir)) {
    if (!ends_with(name, ".html")) continue;
    std::string page = read_file(dir + "/" + name);
    for (const auto& href : hrefs_of(page)) {
      if (has_scheme(href)) continue;
      // The archive never means its own page by an empty link.
      if (href.empty()) {
        broken.push_back(name + ": empty href");
        continue;
      }
      std::size_t hash = href.find('#');
      std::string path = href.substr(0, hash);
      std::string target = path.empty() ? name : path;
      if (!file_exists(dir + "/" + target)) {
        broken.push_back(name + ": " + href + " (no such file)");
        continue;
      }
      if (hash == std::string::npos) continue;
      std::vector<std::string> anchors = anchors_of(target == name ? page : read_file(dir + "/" + target));
      if (std::find(anchors.begin(), anchors.end(), href.substr(hash + 1)) == anchors.end())
        broken.push_back(name + ": " + href + " (no such anchor)");
    }
  }
  return broken;
}
