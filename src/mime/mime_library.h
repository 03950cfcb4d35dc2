// The MIME library (GMime) as the rest of the program uses it.
//
// Rules:
//  - The library is started once per process, by the first call of
//    mime_parser_options(); nothing is ever shut down (the process ends).
//  - Every parse uses the same options: encoded words are read leniently
//    (inside words and comments too, as real mail writes them), and 8-bit
//    text that declares no charset is read as UTF-8 when it is valid, else
//    as windows-1252.
#ifndef CORVANE_MIME_MIME_LIBRARY_H
#define CORVANE_MIME_MIME_LIBRARY_H

#include <gmime/gmime.h>

#include <string_view>

// The parser options of every parse; starts the library on first use.
GMimeParserOptions* mime_parser_options();

// A memory stream holding a copy of `text`. The caller owns the stream
// (g_object_unref).
GMimeStream* stream_over(std::string_view text);

// The message parsed from `text` (headers, then a blank line, then the
// body); never null. The caller owns it (g_object_unref).
GMimeMessage* parse_message(std::string_view text);

// The same, but null when the library cannot read `text` as a message at
// all (its first line is no header line, or it is empty).
GMimeMessage* parse_readable_message(std::string_view text);

// The part parsed from `text` (headers, then a blank line, then the
// content); null when the library reads none. The caller owns it
// (g_object_unref).
GMimeObject* parse_part(std::string_view text);

#endif
