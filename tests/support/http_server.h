// A small web server for the browser tests: serves the files of one
// folder on a port of 127.0.0.1 from threads of the test, so that pages
// can be loaded over HTTP as a reader's server would give them.
#ifndef CORVANE_TESTS_SUPPORT_HTTP_SERVER_H
#define CORVANE_TESTS_SUPPORT_HTTP_SERVER_H

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class http_server {
 public:
  // Serves the files of `root` (GET only; the query of a URL is ignored;
  // 404 for a missing file or a path holding ".."), each with its type by
  // its extension (.html, .js, .css; others as octet-stream).
  explicit http_server(std::string root);
  // Stops serving and waits for the threads.
  ~http_server();
  http_server(const http_server&) = delete;
  http_server& operator=(const http_server&) = delete;

  // "http://127.0.0.1:PORT/"; empty when no port could be opened.
  std::string url() const;

 private:
  void accept_loop();
  void answer(int connection) const;

  std::string root_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

#endif
