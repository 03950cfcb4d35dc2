// The content type of a MIME part as the body walker reads it.
//
// A part whose Content-Type names no subtype ("text") or cannot be read at
// all is taken as text/plain, as RFC 2045 (5.2) reads a Content-Type it
// cannot make out and as mail programs show such mail; it keeps the
// charset the header names. The library itself reads such a header as
// application/octet-stream and drops its parameters.
#ifndef CORVANE_MIME_CONTENT_TYPE_H
#define CORVANE_MIME_CONTENT_TYPE_H

#include <gmime/gmime.h>

#include <string>

struct content_type {
  std::string type;     // "type/subtype" in lower case, as the mail gives it
  std::string charset;  // the charset parameter as given; empty when none
};

// The content type of `object`: text/plain for an object without a
// Content-Type, or with one that names no subtype or cannot be read.
// Examples: "TEXT/Plain; charset=utf-8" -> {"text/plain", "utf-8"};
// "text; charset=iso-8859-1" -> {"text/plain", "iso-8859-1"}.
content_type content_type_of(GMimeObject* object);

#endif
