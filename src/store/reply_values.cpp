// The reply values of the few messages whose fields do not hold them whole.
#include "store/store.h"
#include "store/store_state.h"

void keep_reply_values(std::int32_t number, std::string_view msgid, std::string_view subject) {
  store_indexes().reply[number] = reply_values{store.bodies.keep(msgid), store.bodies.keep(subject)};
}

const reply_values* fetch_reply_values(std::int32_t number) {
  if (!store.state) return nullptr;
  auto found = store.state->reply.find(number);
  return found == store.state->reply.end() ? nullptr : &found->second;
}
