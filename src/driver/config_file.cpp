#include "driver/config_file.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "driver/setting_sources.h"
#include "settings/settings.h"

namespace {

// True when `text` begins with a configuration key that is longer than
// `key` and begins with it, as "cv_dirmode" does for "cv_dir".
bool starts_longer_key(std::string_view text, std::string_view key) {
  for (const setting_source& source : setting_sources()) {
    if (source.config_key == nullptr) continue;
    std::string_view other = source.config_key;
    if (other.size() > key.size() && other.starts_with(key) && text.starts_with(other)) return true;
  }
  return false;
}

bool line_names_key(std::string_view line, std::string_view key) {
  for (std::size_t at = line.find(key); at != std::string_view::npos; at = line.find(key, at + 1)) {
    if (!starts_longer_key(line.substr(at), key)) return true;
  }
  return false;
}

bool skipped_before_value(char c) {
  return c == '"' || std::isspace(static_cast<unsigned char>(c));
}

// The file a configuration name stands for; nullopt when "~" cannot be
// expanded because HOME is unset.
std::optional<std::string> config_path(const std::string& configfile) {
  if (!configfile.starts_with('~')) return configfile;
  const char* home = std::getenv("HOME");
  if (home == nullptr) return std::nullopt;
  return home + configfile.substr(1);
}

void apply_config_line(std::string_view line) {
  for (const setting_source& source : setting_sources()) {
    if (source.config_key == nullptr) continue;
    if (std::optional<std::string> value = config_value(line, source.config_key))
      assign_setting(source, *value);
  }
}

}  // namespace

std::optional<std::string> config_value(std::string_view line, std::string_view key) {
  if (!line_names_key(line, key)) return std::nullopt;
  std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  std::size_t start = equals + 1;
  while (start < line.size() && skipped_before_value(line[start])) ++start;
  if (start == line.size()) return std::nullopt;
  std::size_t end = line.find_first_of("\"\n", start);
  if (end == std::string_view::npos) end = line.size();
  return std::string(line.substr(start, end - start));
}

void read_config_file(const std::string& configfile) {
  if (configfile == "NONE") return;
  std::optional<std::string> path = config_path(configfile);
  if (!path) return;
  std::ifstream file(*path, std::ios::binary);
  if (!file.is_open()) return;
  if (!configfile.starts_with('~')) {
    std::printf("path: %s\n", configfile.c_str());
    std::fflush(stdout);
  }
  std::string line;
  while (std::getline(file, line)) {
    // A line is a C text to the reader: it ends at a NUL byte.
    std::string_view text(line.c_str());
    if (text.empty() || text.front() == '#') continue;
    apply_config_line(text);
  }
}
