// Fuzz target: the input is a mailbox. It is read once as a whole mailbox
// and once as the one new message of an update run, each into a fresh
// store, and what was stored is checked against the reader's bounds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "mailbox/reader.h"
#include "settings/settings.h"
#include "store/store.h"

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
  reset_store();
  read_mailbox(path, false, false);
  fuzz_check_store(input);

  // Update mode: at most one message, numbered as the archive says.
  reset_store();
  store.last_message_number = 0;
  read_mailbox(path, false, true);
  if (store.last_message_number != 0 || fetch_message(1) != nullptr) __builtin_trap();
  if (const message_entry* entry = fetch_message(0)) fuzz_check_message(*entry);
  return 0;
}
