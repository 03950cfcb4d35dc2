// Inserting one link line next to the marker comments of an article page.
#ifndef CORVANE_UPDATE_PAGE_PATCH_H
#define CORVANE_UPDATE_PAGE_PATCH_H

#include <cstdint>
#include <string>
#include <string_view>

// Where the new line goes relative to a marker.
enum class marker_side { before, behind };

// The marker prefixes: the next marker, the next-in-thread marker and the
// reply end marker of a navigation block. "<!-- next=" does not match the
// next-in-thread marker.
constexpr std::string_view next_marker = "<!-- next=";
constexpr std::string_view thread_marker = "<!-- nextthr";
constexpr std::string_view reply_marker = "<!-- reply";

// `page` with `line` inserted before or behind every piece that begins with
// `marker` and is the first piece of its line, the page taken as the pieces
// a line reader with a 1000-byte buffer gives (see page_pieces); everything
// else unchanged byte for byte.
std::string insert_at_markers(std::string_view page, std::string_view marker,
                              std::string_view line, marker_side side);

// `page` with the piece right after its first piece that begins with
// `marker` replaced by `line`, when that piece begins a line and with
// `start`; else `page` unchanged. Pieces as for insert_at_markers.
std::string replace_line_after_marker(std::string_view page, std::string_view marker, std::string_view start,
                                      std::string_view line);

// Rewrites article page `number` in `dir` with `line` at its markers,
// through a temporary file renamed over it (keeping its permission bits).
// A page that cannot be read, or is empty, is left alone and not created.
void patch_page(const std::string& dir, std::int32_t number, std::string_view marker,
                std::string_view line, marker_side side);

// Rewrites article page `number` in `dir` with the line after its first
// `marker` replaced as replace_line_after_marker does. A page that cannot
// be read, or does not change, is left alone.
void replace_page_line(const std::string& dir, std::int32_t number, std::string_view marker,
                       std::string_view start, std::string_view line);

#endif
