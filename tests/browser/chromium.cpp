/*
 * Finds a Chromium, runs it headless with its files kept in one folder, and hands back the DOM it
 * prints. dump_dom joins the parts: browser_environment makes the folders and points the variables
 * at them, browser_profile names the profile beside them, and run_process enforces the real time
 * limit. Runs given the same folder share the profile.
 */
#include "browser/chromium.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

#include "support/child_process.h"

std::string find_chromium() {
  // getenv gives null when PATH is unset, hence the fallback below.
  const char* path = std::getenv("PATH");
  for (const char* program : {"chromium", "chromium-browser"}) {
    std::string found = find_program(program, path != nullptr ? path : "/usr/bin:/bin");
    if (!found.empty()) return found;
  }
  return "";
}

namespace {

// This process's own environment, for the browser to run in.
std::map<std::string, std::string> own_environment() {
  std::map<std::string, std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    std::size_t equals = text.find('=');
    // Splitting at the first equals sign keeps later ones in the value: A=b=c gives A and b=c. If
    // a name occurs twice, emplace keeps the first.
    if (equals != std::string::npos) env.emplace(text.substr(0, equals), text.substr(equals + 1));
  }
  return env;
}

}  // namespace

std::map<std::string, std::string> browser_environment(const std::string& folder) {
  std::map<std::string, std::string> env = own_environment();
  constexpr std::pair<const char*, const char*> folders[] = {
      {"HOME", "home"},          {"XDG_CONFIG_HOME", "config"},  {"XDG_CACHE_HOME", "cache"},
      {"XDG_DATA_HOME", "data"}, {"XDG_RUNTIME_DIR", "runtime"}, {"TMPDIR", "tmp"}};
  // Each folder is made before its permissions are set, because that call fails on a missing path.
  // The mode is replaced, not added to, so group and others lose access to all six. Folders left
  // from an earlier run are reused.
  for (const auto& [variable, name] : folders) {
    std::string path = folder + "/" + name;
    std::filesystem::create_directories(path);
    // The runtime folder must be the user's alone.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    // Assignment is needed here to override a value inherited from this process.
    env[variable] = path;
  }
  return env;
}

std::string browser_profile(const std::string& folder) { return folder + "/profile"; }

dom_dump dump_dom(const std::string& chromium, const std::string& page,
                  const std::string& browser_dir, int virtual_ms, int timeout_seconds) {
  process_request request;
  request.argv = {chromium,
                  "--headless",
                  "--no-sandbox",
                  "--disable-gpu",
                  "--disable-background-networking",
                  "--disable-component-update",
                  "--disable-sync",
                  "--no-first-run",
                  "--allow-file-access-from-files",
                  "--virtual-time-budget=" + std::to_string(virtual_ms),
                  "--user-data-dir=" + browser_profile(browser_dir),
                  "--dump-dom",
                  page.starts_with("http://") ? page : "file://" + page};
  request.env = browser_environment(browser_dir);
  request.timeout = std::chrono::seconds(timeout_seconds);
  run_result result = run_process(request);
  dom_dump dump;
  // The output is copied whether or not the run timed out, so a caller should check this flag
  // before relying on the DOM.
  dump.finished = !result.timed_out;
  dump.status = result.status;
  dump.dom = result.out;
  return dump;
}
