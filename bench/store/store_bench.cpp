// Times the message store on a generated archive: inserting n messages,
// searching every reference, the three orders and the threading step, and
// reports the peak memory. Usage: store_bench [messages] [realistic|hostile]
//
// "hostile" makes the searches as hard as the field bounds allow: empty and
// colon-free dates of many lengths, duplicate ids with two colons, and
// references full of colons.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dates/clock.h"
#include "store/store.h"

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A small deterministic generator (xorshift).
struct random_source {
  // Xorshift maps zero to zero for ever, so the start value must not be 0. A fixed one gives every
  // run the same archive.
  std::uint64_t state = 88172645463325252ULL;
  std::uint64_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
  // `bound` must be above 0, since the remainder by zero is undefined.
  std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }
};

// Message n of a realistic archive in date order (the worst case of the
// classic date tree): threads of replies by id, some by date text or
// subject only.
message_fields realistic(std::int32_t n, random_source& random) {
  message_fields f;
  // Each message is 37 seconds after the one before. The calendar below is simplified: months of
  // 28 days, years of 12 such months. Message 0 has t = 630720000, which is day 7300 and comes out
  // as 21 Sep 2011, 00:00:00.
  long t = 86400L * 365 * 20 + 37L * n;
  int second = static_cast<int>(t % 60), minute = static_cast<int>(t / 60 % 60);
  int hour = static_cast<int>(t / 3600 % 24), day = static_cast<int>(t / 86400 % 28) + 1;
  int month = static_cast<int>(t / (86400L * 28) % 12);
  int year = 1990 + static_cast<int>(t / (86400L * 28 * 12));
  char text[100];
  std::snprintf(text, sizeof text, "Mon, %d %s %d %02d:%02d:%02d +0100", day, months[month], year,
                hour, minute, second);
  f.date = text;
  std::snprintf(text, sizeof text, "Mon %s %2d %02d:%02d:%02d %d UTC", months[month], day, hour,
                minute, second, year);
  f.fromdate = text;
  f.name = "Author " + std::to_string(random.below(5000));
  f.email = "author@example.org";
  f.msgid = "<" + std::to_string(n) + ".19970112@mail.example.org>";
  std::size_t topic = random.below(20000);
  // Two messages in three carry the "Re: " prefix; those whose number divides by 3 do not.
  f.subject = (n % 3 ? "Re: " : "") + std::string("Topic number ") + std::to_string(topic);
  // Message 0 has nothing before it to answer, and its range of 0 would divide by zero in below().
  // Later targets lie at most 500 messages back: for n = 3 the draw is 0 to 2, giving message 2, 1
  // or 0.
  if (n > 0) {
    std::int32_t target =
        n - 1 - static_cast<std::int32_t>(random.below(std::min<std::int32_t>(n, 500)));
    // Of ten draws, two leave no reference, one names the subject, one quotes a date and six give
    // the target's id in the same form as msgid above.
    switch (random.below(10)) {
      case 0:
      case 1:
        break;
      case 2:
        f.inreplyto = "Topic number " + std::to_string(topic);
        break;
      case 3:
        f.inreplyto = "Message of \"Mon, 1 Jan 1990 10:00:00 +0100\"";
        break;
      default:
        f.inreplyto = "<" + std::to_string(target) + ".19970112@mail.example.org>";
        break;
    }
  }
  return f;
}

message_fields hostile(std::int32_t n, random_source& random) {
  message_fields f;
  std::size_t kind = random.below(4);
  f.date = kind == 0   ? ""
           : kind == 1 ? std::string(1 + random.below(79), 'd')
           : kind == 2
               ? "(no date)"
               : std::string(random.below(70), 'd') + ":" + std::string(random.below(4), 'e');
  f.name = "n";
  // Only three ids exist, so nearly all messages are duplicates of one another.
  f.msgid = "a:b:c" + std::to_string(random.below(3));
  f.subject = "x:y:z" + std::to_string(random.below(3));
  f.fromdate = "";
  f.inreplyto = std::string(239, ':');
  // Starts from 239 colons and overwrites the first and then every one to three characters further
  // on, so the colons left stand in short, irregular runs.
  for (std::size_t i = 0; i < f.inreplyto.size(); i += 1 + random.below(3)) f.inreplyto[i] = 'd';
  // Odd messages refer to one of the three ids instead, so that some searches can hit.
  if (n % 2) f.inreplyto = "a:b:c" + std::to_string(random.below(3));
  return f;
}

long peak_kilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is no number counts as 0, and the loops below then do nothing.
  std::int32_t count = argc > 1 ? std::atoi(argv[1]) : 1000000;
  bool is_hostile = argc > 2 && std::strcmp(argv[2], "hostile") == 0;
  reset_store();
  reset_clock();
  read_now();
  random_source random;
  body_builder builder;
  builder.append_body_line("Date: x\n");
  builder.append_body_line("\n");
  builder.append_body_line("A short body line of some forty characters.\n");

  // The cost of making the fields alone, to subtract from the insertion.
  auto start = clock_type::now();
  // The sum is printed, so the compiler cannot drop the making of the fields.
  std::size_t made = 0;
  for (std::int32_t n = 0; n < count; ++n) {
    made += (is_hostile ? hostile(n, random) : realistic(n, random)).subject.size();
  }
  std::printf("make fields only: %.2f s (%zu)\n", seconds_since(start), made);
  // Back to the first state: the insertion loop then makes exactly the fields timed above, and the
  // two times can be subtracted.
  random = random_source{};

  start = clock_type::now();
  for (std::int32_t n = 0; n < count; ++n) {
    message_fields f = is_hostile ? hostile(n, random) : realistic(n, random);
    // Taken before the next line moves `f` away. One leading "Re: " is cut, so "Re: Topic number
    // 7" and "Topic number 7" share a key.
    std::string key = f.subject.rfind("Re: ", 0) == 0 ? f.subject.substr(4) : f.subject;
    insert_message(n, std::move(f), keep_body(store.bodies, builder));
    insert_sorted_all(n, key);
  }
  // Numbers start at 0, so the last is one less than the count.
  store.last_message_number = count - 1;
  std::printf("insert %d messages: %.2f s\n", count, seconds_since(start));

  start = clock_type::now();
  std::size_t found = 0;
  for (std::int32_t n = 0; n < count; ++n) {
    bool maybe = false;
    // A result of -1 means no match; `maybe` is required by the call but not looked at here.
    found += find_message(fetch_message(n)->fields.inreplyto, maybe) != -1;
  }
  std::printf("find every reference: %.2f s (%zu found)\n", seconds_since(start), found);

  start = clock_type::now();
  std::size_t total = author_order().size() + subject_order().size() + date_order(false).size();
  std::printf("three orders: %.2f s (%zu nodes)\n", seconds_since(start), total);

  start = clock_type::now();
  // Runs before the page queries, which ask for the replies and thread neighbours.
  build_threads(false);
  std::printf("build_threads: %.2f s (%zu replies, %zu thread entries)\n", seconds_since(start),
              reply_list().size(), thread_order().size());

  start = clock_type::now();
  long links = 0;
  for (std::int32_t n = 0; n < count; ++n) {
    // Adds the replies plus one for each thread neighbour: two replies, a next message and none
    // before make 3.
    links += static_cast<long>(replies_of(n).size()) + (next_in_thread(n) != -1) +
             (before_in_thread(n) != -1);
  }
  std::printf("page queries: %.2f s (%ld links)\n", seconds_since(start), links);
  // Linux gives ru_maxrss in KiB, hence the division.
  std::printf("peak memory: %ld MB\n", peak_kilobytes() / 1024);
  start = clock_type::now();
  reset_store();
  std::printf("freeing the store: %.2f s\n", seconds_since(start));
  return 0;
}
