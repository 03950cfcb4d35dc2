#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

pid_t start_corvane(const run_request& request) {
  std::vector<std::string> env_texts;
  for (const auto& [key, value] : request.env) env_texts.push_back(key + "=" + value);
  std::vector<char*> argv{const_cast<char*>(CORVANE_BINARY)};
  for (const auto& arg : request.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& text : env_texts) envp.push_back(text.data());
  envp.push_back(nullptr);

  pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    int null_fd = ::open("/dev/null", O_RDWR);
    if (null_fd < 0) ::_exit(127);
    ::dup2(null_fd, 0);
    ::dup2(null_fd, 1);
    ::dup2(null_fd, 2);
    if (!request.cwd.empty() && ::chdir(request.cwd.c_str()) != 0) ::_exit(127);
    ::execve(CORVANE_BINARY, argv.data(), envp.data());
    ::_exit(127);
  }
  return child;
}

bool kill_corvane_after(pid_t child, std::chrono::microseconds delay) {
  std::this_thread::sleep_for(delay);
  ::kill(child, SIGKILL);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}
