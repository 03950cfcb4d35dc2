// Running a headless Chromium to load pages the way a reader's browser does.
#ifndef CORVANE_TESTS_BROWSER_CHROMIUM_H
#define CORVANE_TESTS_BROWSER_CHROMIUM_H

#include <map>
#include <string>

// The path of the chromium program ("chromium" or "chromium-browser" in a
// directory of PATH); empty when there is none.
std::string find_chromium();

// The environment for a browser, or a program that starts one, that is to
// leave nothing outside `folder`: this process's own, with the home, the
// configuration, cache, runtime and temporary folders made inside
// `folder`, where the browser and the libraries it loads keep their files.
std::map<std::string, std::string> browser_environment(const std::string& folder);

// The profile folder for a browser given browser_environment(folder).
std::string browser_profile(const std::string& folder);

struct dom_dump {
  bool finished = false;  // the program exited by itself within the time
  int status = -1;        // its exit status, -1 when it did not exit normally
  std::string dom;        // what it printed: the serialized DOM of the page
};

// Loads `page`, a local file or an "http://" URL, in `chromium` (headless, without sandbox,
// GPU, network services or first-run work, with its profile, home and
// temporary files in `browser_dir`, as browser_environment() makes them;
// file pages may read the documents of their frames) and gives the DOM
// once `virtual_ms` of page time have passed. The program is killed after
// `timeout_seconds` of real time.
dom_dump dump_dom(const std::string& chromium, const std::string& page,
                  const std::string& browser_dir, int virtual_ms, int timeout_seconds);

#endif
