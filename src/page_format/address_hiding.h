// Keeping mail addresses away from the programs that harvest them from web
// pages (the hideaddresses setting).
//
// An address is shown as "name at domain": its at sign becomes " at ", the
// rest (the domain's dots included) stays, so a reader can still write to
// it but the "local@domain" pattern that harvesters look for is gone.
#ifndef CORVANE_PAGE_FORMAT_ADDRESS_HIDING_H
#define CORVANE_PAGE_FORMAT_ADDRESS_HIDING_H

#include <string>
#include <string_view>

// `text` with every at sign that joins an address written as " at ". An at
// sign joins an address when the character before it can end the local
// part of one (a letter, a digit, a byte from 0x80 up, or one of
// "!#$%&'*+-/=?^_`{|}~." and a closing quote) and the character after it
// can begin a domain (a letter, a digit, a byte from 0x80 up, or "["). The at sign counts in its spelled-out forms too: "&#64;",
// "&#x40;" (any case, with leading zeros), "&commat;" and "%40", since a harvester
// decodes those before matching. Every other byte is copied unchanged, so
// the text stays valid UTF-8 when it was. Hiding a hidden text changes
// nothing.
// Example: "Ann <ann@example.org>" -> "Ann <ann at example.org>".
std::string hide_addresses(std::string_view text);

// True when hide_addresses would change `text`.
bool holds_address(std::string_view text);

#endif
