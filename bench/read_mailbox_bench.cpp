// Measures the mailbox reader on one mailbox file against a plain
// line-by-line read of the same file.
//
// Usage: read_mailbox_bench MBOX
// Prints the file size, the time of a plain fgets() read (1000-byte buffer,
// run twice so the file is in the page cache for both measurements), the
// time of the reader's line source alone, the time of read_mailbox with
// progress off, the number of messages stored and
// the peak resident memory of the process.
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <string>

#include "dates/clock.h"
#include "mailbox/line_source.h"
#include "mailbox/reader.h"
#include "settings/settings.h"
#include "store/store.h"

namespace {

// Wall-clock and CPU (user + system) time of a phase: on a shared machine
// the CPU time is the steadier figure.
struct stopwatch {
  std::chrono::steady_clock::time_point wall_start = std::chrono::steady_clock::now();
  double cpu_start = cpu_seconds();

  static double cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
  }
  double wall() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  }
  double cpu() const { return cpu_seconds() - cpu_start; }
};

// Reads the file line by line as a plain program would; gives the number
// of pieces so that the work cannot be optimised away.
long plain_read(const char* path) {
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) return -1;
  char line[1000];
  long pieces = 0;
  while (std::fgets(line, sizeof line, file) != nullptr) ++pieces;
  std::fclose(file);
  return pieces;
}

// Reads the file through the reader's own line source, without storing.
long line_source_read(const char* path) {
  int fd = ::open(path, O_RDONLY);
  if (fd < 0) return -1;
  line_source source(fd);
  line_piece piece;
  long pieces = 0;
  while (source.next(piece)) ++pieces;
  ::close(fd);
  return pieces;
}

double peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s MBOX\n", argv[0]);
    return 1;
  }
  const char* path = argv[1];
  struct stat info {};
  if (::stat(path, &info) != 0) {
    std::fprintf(stderr, "cannot stat %s\n", path);
    return 1;
  }
  double size_mib = static_cast<double>(info.st_size) / (1024.0 * 1024.0);

  plain_read(path);  // warms the page cache
  stopwatch plain_watch;
  long pieces = plain_read(path);
  double plain_time = plain_watch.wall();
  double plain_cpu = plain_watch.cpu();
  double plain_rss = peak_rss_mib();

  stopwatch source_watch;
  line_source_read(path);
  double source_time = source_watch.wall();
  double source_cpu = source_watch.cpu();

  settings.progress = 0;
  read_now();
  read_zone_name();
  read_current_year();
  stopwatch reader_watch;
  read_mailbox(path, false, false);
  double reader_time = reader_watch.wall();
  double reader_cpu = reader_watch.cpu();
  double peak = peak_rss_mib();

  std::printf("mailbox size      %10.1f MiB\n", size_mib);
  std::printf("pieces read       %10ld\n", pieces);
  std::printf("messages stored   %10d\n", store.last_message_number + 1);
  std::printf("plain fgets read  %10.3f s wall %8.3f s CPU  (peak RSS %.1f MiB)\n", plain_time,
              plain_cpu, plain_rss);
  std::printf("line source only  %10.3f s wall %8.3f s CPU\n", source_time, source_cpu);
  std::printf("read_mailbox      %10.3f s wall %8.3f s CPU  (%.2f x plain wall, %.2f x plain CPU)\n",
              reader_time, reader_cpu, reader_time / plain_time, reader_cpu / plain_cpu);
  std::printf("peak RSS          %10.1f MiB (%.2f x mailbox size)\n", peak, peak / size_mib);
  return 0;
}
