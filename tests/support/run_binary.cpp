#include "support/run_binary.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

std::map<std::string, std::string> quiet_environment(const std::string& home) {
  return {{"HOME", home}, {"TZ", "UTC"}, {"SOURCE_DATE_EPOCH", "1700000000"},
          {"PATH", "/usr/bin:/bin"}};
}

namespace {

void drain(int in_fd, const std::string& input, int out_fd, int err_fd, run_result& result) {
  std::size_t input_done = 0;
  bool in_open = true, out_open = true, err_open = true;
  if (input.empty()) {
    ::close(in_fd);
    in_open = false;
  }
  char buffer[65536];
  while (out_open || err_open || in_open) {
    pollfd fds[3];
    int count = 0;
    if (in_open) fds[count++] = {in_fd, POLLOUT, 0};
    if (out_open) fds[count++] = {out_fd, POLLIN, 0};
    if (err_open) fds[count++] = {err_fd, POLLIN, 0};
    if (::poll(fds, static_cast<nfds_t>(count), -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    for (int i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in_fd) {
        ssize_t n = ::write(in_fd, input.data() + input_done, input.size() - input_done);
        if (n > 0) input_done += static_cast<std::size_t>(n);
        if (n < 0 || input_done == input.size()) {
          ::close(in_fd);
          in_open = false;
        }
        continue;
      }
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      std::string& sink = fds[i].fd == out_fd ? result.out : result.err;
      if (n > 0) {
        sink.append(buffer, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        (fds[i].fd == out_fd ? out_open : err_open) = false;
      }
    }
  }
}

}  // namespace

run_result run_corvane(const run_request& request) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (::pipe2(in_pipe, O_CLOEXEC) || ::pipe2(out_pipe, O_CLOEXEC) || ::pipe2(err_pipe, O_CLOEXEC))
    throw std::runtime_error("pipe failed");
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
    ::dup2(in_pipe[0], 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    if (!request.cwd.empty() && ::chdir(request.cwd.c_str()) != 0) ::_exit(127);
    ::execve(CORVANE_BINARY, argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  ::signal(SIGPIPE, SIG_IGN);
  run_result result;
  drain(in_pipe[1], request.input, out_pipe[0], err_pipe[0], result);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}
