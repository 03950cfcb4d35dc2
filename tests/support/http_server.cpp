/*
 * Serves the files below a root directory over HTTP on the loopback interface. The constructor
 * binds and listens, then starts a thread that accepts connections and hands each one to a thread
 * of its own. Such a thread reads one request, sends one response and closes the connection. The
 * destructor stops accepting and joins all these threads before the object goes away.
 */
#include "support/http_server.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <utility>

#include "support/temp_dir.h"

namespace {

// How long a connection may stay silent before it is closed.
constexpr int idle_seconds = 5;
// Checked before each read, so a request can pass it by almost one buffer: 16383 bytes plus 4096
// gives at most 20479.
constexpr std::size_t max_request = 16384;

std::string content_type(const std::string& path) {
  if (path.ends_with(".html")) return "text/html";
  if (path.ends_with(".js")) return "text/javascript";
  if (path.ends_with(".css")) return "text/css";
  return "application/octet-stream";
}

void send_all(int connection, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    // A send may take only part of the text, so the loop goes on from where it stopped.
    // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
    ssize_t n = ::send(connection, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace

http_server::http_server(std::string root) : root_(std::move(root)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listener_ < 0) return;
  // The port stays zero, so the system picks a free one and getsockname reads it back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(listener_, 64) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ::close(listener_);
    listener_ = -1;
    return;
  }
  port_ = ntohs(address.sin_port);
  // Started last, since the loop uses the listener at once.
  acceptor_ = std::thread([this] { accept_loop(); });
}

http_server::~http_server() {
  stopping_ = true;
  // Shutting the socket down wakes a blocked accept. The acceptor is joined first so that no
  // thread is added while the others are joined, and the descriptor is closed only when nobody
  // uses it.
  if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
  if (acceptor_.joinable()) acceptor_.join();
  for (std::thread& thread : threads_) thread.join();
  if (listener_ >= 0) ::close(listener_);
}

std::string http_server::url() const {
  return port_ == 0 ? "" : "http://127.0.0.1:" + std::to_string(port_) + "/";
}

void http_server::accept_loop() {
  while (!stopping_) {
    int connection = ::accept(listener_, nullptr, nullptr);
    if (connection < 0) return;
    // Without this limit a silent client would hold its thread in recv, and the destructor would
    // wait for it.
    timeval idle{idle_seconds, 0};
    ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &idle, sizeof idle);
    std::lock_guard<std::mutex> lock(mutex_);
    threads_.emplace_back([this, connection] {
      answer(connection);
      ::close(connection);
    });
  }
}

void http_server::answer(int connection) const {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < max_request) {
    ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    request.append(buffer, static_cast<std::size_t>(n));
  }
  // For "GET /a.js?v=1 HTTP/1.1", start is 4 and end is 9, which gives "/a.js".
  std::size_t start = request.find(' ') + 1, end = request.find_first_of(" ?#", start);
  std::string path = request.substr(start, end - start);
  std::string body;
  bool found = request.starts_with("GET /") && path.find("..") == std::string::npos &&
               file_exists(root_ + path);
  if (found) body = read_file(root_ + path);
  std::string head = found ? "HTTP/1.0 200 OK\r\nContent-Type: " + content_type(path)
                           : std::string("HTTP/1.0 404 Not Found\r\nContent-Type: text/plain");
  send_all(connection, head + "\r\nContent-Length: " + std::to_string(body.size()) +
                           "\r\nConnection: close\r\n\r\n" + body);
}
