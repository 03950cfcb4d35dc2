#include "dates/clock.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "dates/date_conversion.h"

namespace {

// SOURCE_DATE_EPOCH as a count of seconds, when it holds only decimal
// digits that fit; nullopt otherwise.
std::optional<std::time_t> source_date_epoch() {
  const char* text = std::getenv("SOURCE_DATE_EPOCH");
  if (text == nullptr || *text == '\0') return std::nullopt;
  const char* end = text + std::strlen(text);
  std::int64_t seconds = 0;
  for (const char* c = text; c != end; ++c)
    if (*c < '0' || *c > '9') return std::nullopt;
  auto [stop, error] = std::from_chars(text, end, seconds);
  if (error != std::errc{} || stop != end) return std::nullopt;
  return static_cast<std::time_t>(seconds);
}

// `seconds` in local time, in the zone read_now() took from TZ.
std::tm local_time(std::time_t seconds) {
  std::tm fields{};
  ::localtime_r(&seconds, &fields);
  return fields;
}

// Now in local time.
std::tm local_now() { return local_time(clock_state.now); }

std::string format_local(const std::tm& fields, const char* format) {
  char text[128];
  std::size_t length = std::strftime(text, sizeof text, format, &fields);
  return std::string(text, length);
}

std::string format_now(const char* format) { return format_local(local_now(), format); }

constexpr const char* separator_date_format = "%a %b %e %H:%M:%S %Y";

}  // namespace

void read_now() {
  // The zone is read here, once, and not again while worker threads may
  // be converting times: re-reading it replaces the C library's zone data.
  ::tzset();
  clock_state.now = source_date_epoch().value_or(std::time(nullptr));
}

void read_zone_name() { clock_state.zone_name = format_now("%Z").substr(0, max_zone_name); }

void read_current_year() { clock_state.current_year = format_now("%Y"); }

std::string current_time_text() {
  return format_now("%a %b %d %Y - %H:%M:%S") + " " + clock_state.zone_name;
}

std::string separator_date_of_now() { return format_now(separator_date_format); }

std::string separator_date_of(std::int64_t seconds) {
  return format_local(local_time(static_cast<std::time_t>(seconds)), separator_date_format);
}

std::int64_t now_date_number() {
  std::tm fields = local_now();
  return make_date_number(fields.tm_year + std::int64_t{1900}, fields.tm_mon + 1, fields.tm_mday,
                          fields.tm_hour, fields.tm_min, fields.tm_sec);
}
