#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

namespace {

// Where a child's standard streams come from and go to: a descriptor each,
// or -1 for /dev/null.
struct child_streams {
  int in = -1;
  int out = -1;
  int err = -1;
};

// The argument and environment vectors of a request, built before the fork
// so that the child only calls what is safe between fork and exec.
class exec_vectors {
 public:
  explicit exec_vectors(const process_request& request) : words_(request.argv) {
    auto path = request.env.find("PATH");
    std::string found = find_program(words_[0], path != request.env.end() ? path->second : "");
    if (!found.empty()) words_[0] = found;
    for (std::string& word : words_) argv_.push_back(word.data());
    argv_.push_back(nullptr);
    for (const auto& [key, value] : request.env) env_texts_.push_back(key + "=" + value);
    for (std::string& text : env_texts_) envp_.push_back(text.data());
    envp_.push_back(nullptr);
    failure_ = "cannot run " + words_[0] + "\n";
  }

  char* const* argv() const { return argv_.data(); }
  char* const* envp() const { return envp_.data(); }
  const std::string& failure() const { return failure_; }

 private:
  std::vector<std::string> words_;
  std::vector<char*> argv_;
  std::vector<std::string> env_texts_;
  std::vector<char*> envp_;
  std::string failure_;  // what the child says when exec fails
};

// In the child: puts `fd` (or /dev/null for -1) on `target`.
void attach(int fd, int target, int null_fd) { ::dup2(fd >= 0 ? fd : null_fd, target); }

// Forks a child that runs the request in a process group of its own with
// `streams`. The parent gets the child's id.
pid_t spawn(const process_request& request, const child_streams& streams) {
  exec_vectors vectors(request);
  pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child > 0) {
    ::setpgid(child, child);
    return child;
  }
  ::setpgid(0, 0);
  int null_fd = ::open("/dev/null", O_RDWR);
  attach(streams.in, 0, null_fd);
  attach(streams.out, 1, null_fd);
  attach(streams.err, 2, null_fd);
  if (request.file_size_limit > 0) {
    rlimit limit{request.file_size_limit, request.file_size_limit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, SIG_IGN);
  }
  if (request.cwd.empty() || ::chdir(request.cwd.c_str()) == 0)
    ::execve(vectors.argv()[0], vectors.argv(), vectors.envp());
  ssize_t ignored = ::write(2, vectors.failure().data(), vectors.failure().size());
  (void)ignored;
  ::_exit(127);
}

int wait_for(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  return status;
}

// The time left until `deadline` in milliseconds for poll(): -1 without a
// deadline, never below 0.
int poll_timeout(const std::chrono::steady_clock::time_point* deadline) {
  if (deadline == nullptr) return -1;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      *deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// The parent's ends of the child's three pipes, and what went through them.
class pipe_pump {
 public:
  pipe_pump(int in_fd, const std::string& input, int out_fd, int err_fd, run_result& result)
      : fds_{in_fd, out_fd, err_fd}, input_(input), result_(result) {
    if (input_.empty()) close_stream(0);
  }
  ~pipe_pump() {
    for (int i = 0; i < 3; ++i) close_stream(i);
  }
  pipe_pump(const pipe_pump&) = delete;
  pipe_pump& operator=(const pipe_pump&) = delete;

  // Moves data until the child closed its output and error, or until the
  // deadline (when not null). Gives false when the deadline came first.
  bool run(const std::chrono::steady_clock::time_point* deadline) {
    while (fds_[1] >= 0 || fds_[2] >= 0) {
      pollfd polled[3];
      int slots[3];
      nfds_t count = 0;
      for (int i = 0; i < 3; ++i) {
        if (fds_[i] < 0) continue;
        polled[count] = {fds_[i], static_cast<short>(i == 0 ? POLLOUT : POLLIN), 0};
        slots[count++] = i;
      }
      int ready = ::poll(polled, count, poll_timeout(deadline));
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) throw std::runtime_error("poll failed");
      if (ready == 0) return false;
      for (nfds_t k = 0; k < count; ++k)
        if (polled[k].revents != 0) move(slots[k]);
    }
    return true;
  }

 private:
  void close_stream(int i) {
    if (fds_[i] >= 0) ::close(fds_[i]);
    fds_[i] = -1;
  }

  // Writes more input (stream 0) or reads more output (1) or error (2).
  void move(int i) {
    if (i == 0) {
      ssize_t n = ::write(fds_[0], input_.data() + written_, input_.size() - written_);
      if (n > 0) written_ += static_cast<std::size_t>(n);
      if ((n < 0 && errno != EINTR && errno != EAGAIN) || written_ == input_.size()) close_stream(0);
      return;
    }
    char buffer[65536];
    ssize_t n = ::read(fds_[i], buffer, sizeof buffer);
    if (n > 0) {
      (i == 1 ? result_.out : result_.err).append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      close_stream(i);
    }
  }

  int fds_[3];
  const std::string& input_;
  std::size_t written_ = 0;
  run_result& result_;
};

}  // namespace

run_result run_process(const process_request& request) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (::pipe2(in_pipe, O_CLOEXEC) || ::pipe2(out_pipe, O_CLOEXEC) || ::pipe2(err_pipe, O_CLOEXEC))
    throw std::runtime_error("pipe failed");
  // A child that stops reading its input must not end the tests.
  ::signal(SIGPIPE, SIG_IGN);
  auto deadline = std::chrono::steady_clock::now() + request.timeout;
  pid_t child = spawn(request, {in_pipe[0], out_pipe[1], err_pipe[1]});
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  // Input goes in as the child takes it, so that a child busy writing its
  // output never waits for a parent busy writing its input.
  ::fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
  run_result result;
  {
    pipe_pump pump(in_pipe[1], request.input, out_pipe[0], err_pipe[0], result);
    result.timed_out = !pump.run(request.timeout.count() > 0 ? &deadline : nullptr);
  }
  if (result.timed_out) ::kill(-child, SIGKILL);
  int status = wait_for(child);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

pid_t start_process(const process_request& request) { return spawn(request, {}); }

bool kill_after(pid_t child, std::chrono::microseconds delay) {
  std::this_thread::sleep_for(delay);
  ::kill(child, SIGKILL);
  int status = wait_for(child);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::string find_program(const std::string& name, const std::string& path) {
  if (name.find('/') != std::string::npos) return name;
  if (path.empty()) return "";
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string directory = path.substr(start, end - start);
    std::string candidate = (directory.empty() ? "." : directory) + "/" + name;
    struct stat status;
    if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return "";
}
