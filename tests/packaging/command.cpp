/*
 * Runs a program as a child process and returns its exit status with both output streams, and
 * supplies the environment and paths for such runs. The program is looked up in the PATH of the
 * environment handed in, not that of the calling process. Its output goes to temporary files that
 * are read once the child has ended. A failed spawn is reported as a result with status 127, while
 * a failed wait throws.
 */
#include "packaging/command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

// The directories of a PATH value, in order.
std::vector<std::string> path_directories(const std::string& path) {
  std::vector<std::string> directories;
  std::size_t start = 0;
  // The `<=` keeps a trailing empty entry: for "/bin:" (size 5) start becomes 5 and "" is added,
  // while for "/bin" (size 4) start becomes 5 and the loop ends.
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    directories.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return directories;
}

// The file that runs for `name`; the name itself when nothing is found,
// so that the spawn fails with status 127.
std::string find_program(const std::string& name, const std::map<std::string, std::string>& env) {
  if (name.find('/') != std::string::npos) return name;
  auto path = env.find("PATH");
  if (path == env.end()) return name;
  for (const std::string& directory : path_directories(path->second)) {
    // An empty PATH entry stands for the current directory, by Unix convention.
    std::string candidate = (directory.empty() ? "." : directory) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return name;
}

}  // namespace

command_result run_command(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& env, const std::string& cwd) {
  // Outputs go to files rather than pipes: nothing to drain, no deadlock
  // however much a command prints.
  scoped_temp_dir capture;
  std::string out_path = capture.file("out"), err_path = capture.file("err");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

  // posix_spawn has no portable working-directory action: change it in a
  // shell that then replaces itself with the command.
  std::vector<std::string> words = argv;
  // posix_spawn does not search PATH itself, so the file must be resolved before the spawn.
  words[0] = find_program(argv[0], env);
  // sh takes the word after the script as $0 and the rest as "$@", so {"ls", "-l"} in /tmp becomes
  // sh -c script /tmp /bin/ls -l and no argument needs quoting. The && keeps the command from
  // running in the wrong directory when cd fails.
  if (!cwd.empty()) words.insert(words.begin(), {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", cwd});

  // These pointers lead into `words`, which must not change from here until the spawn.
  std::vector<char*> args;
  for (std::string& word : words) args.push_back(word.data());
  args.push_back(nullptr);
  std::vector<std::string> env_texts;
  for (const auto& [key, value] : env) env_texts.push_back(key + "=" + value);
  std::vector<char*> envp;
  // Taken in a second loop because a growing env_texts could move its strings and leave earlier
  // pointers dangling.
  for (std::string& text : env_texts) envp.push_back(text.data());
  envp.push_back(nullptr);

  pid_t child = 0;
  int spawned = ::posix_spawn(&child, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  command_result result;
  if (spawned != 0) {
    result.status = 127;
    result.err = "cannot run " + words[0];
    return result;
  }
  int status = 0;
  // A signal can interrupt the wait while the child still runs, so EINTR means try again.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  return result;
}

std::map<std::string, std::string> packaging_environment(const std::string& home) {
  std::map<std::string, std::string> env = quiet_environment(home);
  env["PATH"] = "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin";
  env["LANG"] = "C.UTF-8";
  env["MANWIDTH"] = "80";
  env["TERM"] = "dumb";
  return env;
}

std::string build_directory() {
  std::string binary = CORVANE_BINARY;
  return binary.substr(0, binary.rfind('/'));
}

std::string source_path(const std::string& relative) { return std::string(CORVANE_SOURCE_DIR) + "/" + relative; }
