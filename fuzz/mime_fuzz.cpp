// Fuzz target: the input is a mailbox of modern mail. It is read with the
// mime setting on, and every message's fields and page body are checked:
// fields within their bounds, valid UTF-8 without control characters;
// bodies valid UTF-8; attachments saved only under names of the allowlist;
// header blocks that the quick scan reads read as the MIME library reads them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "mailbox/reader.h"
#include "mime/header_scan.h"
#include "mime/mime_body.h"
#include "mime/mime_library.h"
#include "mime/utf8_text.h"
#include "pages/mime_page_body.h"
#include "settings/settings.h"
#include "store/store.h"

namespace {

// Attachments no larger than this are saved, so that both paths are taken.
constexpr int fuzz_attachment_limit = 64;

[[noreturn]] void fault(const char* what, std::int32_t n, std::string_view text) {
  std::fprintf(stderr, "mime fuzz: %s in message %d: \"%.*s\"\n", what, n,
               static_cast<int>(text.size() < 200 ? text.size() : 200), text.data());
  __builtin_trap();
}

void check_field(std::string_view value, std::int32_t n) {
  if (!is_valid_utf8(value)) fault("invalid UTF-8 in a field", n, value);
  for (char c : value)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) fault("control character in a field", n, value);
}

std::string dump(const std::vector<mime_header>& headers) {
  std::string out;
  for (const mime_header& header : headers) out += header.name + ": [" + header.value + "]\n";
  return out;
}

// A header block the quick scan reads gives the headers the library reads,
// both as a part and, for the page's headers, as a whole message.
void check_scan(const message_entry& entry) {
  std::string_view text = entry.body.text;
  std::optional<std::vector<mime_header>> all = scan_header_block(text, {});
  if (!all) return;
  if (dump(*all) != dump(library_header_block(text))) fault("scan differs from the library", entry.number, text);
  GMimeMessage* message = parse_message(text);
  std::string shown = dump(headers_of(GMIME_OBJECT(message), page_headers));
  g_object_unref(message);
  if (dump(*scan_header_block(text, page_headers)) != shown)
    fault("scanned page headers differ from the message's", entry.number, text);
}

void check_page(const message_entry& entry) {
  check_scan(entry);
  const message_fields& f = entry.fields;
  for (std::string_view value : {std::string_view(f.date), std::string_view(f.name), std::string_view(f.email),
                                 std::string_view(f.msgid), std::string_view(f.subject),
                                 std::string_view(f.inreplyto), std::string_view(f.fromdate)})
    check_field(value, entry.number);
  std::string out;
  std::vector<page_file> files;
  write_mime_body(out, entry, files);
  if (!is_valid_utf8(out)) fault("invalid UTF-8 in a body", entry.number, out);
  static const std::regex saved(R"([0-9]{4,}-[0-9]+\.(txt|png|jpg|gif|webp|pdf|bin))");
  for (const page_file& file : files) {
    if (!std::regex_match(file.name, saved)) fault("saved name outside the allowlist", entry.number, file.name);
    if (file.data.size() > static_cast<std::size_t>(fuzz_attachment_limit))
      fault("attachment above the limit saved", entry.number, file.name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_fix_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (!fuzz_reads_as_mailbox(input)) return 0;
  std::string path = fuzz_input_file(input);

  reset_settings();
  settings.progress = 0;
  settings.mime = 1;
  settings.attachlimit = fuzz_attachment_limit;
  reset_store();
  read_mailbox(path, false, false);
  fuzz_check_store(input);
  for (std::int32_t n = 0; const message_entry* entry = fetch_message(n); ++n) check_page(*entry);
  return 0;
}
