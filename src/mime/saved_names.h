// The names under which the parts of a message are saved in the archive.
//
// A name is chosen from the message number, the part's place in the
// message and its content type alone: nothing the mail says about a file
// name ever reaches a path. Extensions come from an allowlist of types
// that are safe to serve from the archive's own web origin, so a part can
// never be served as a page, a script, a style sheet or an image that runs
// script.
#ifndef CORVANE_MIME_SAVED_NAMES_H
#define CORVANE_MIME_SAVED_NAMES_H

#include <cstdint>
#include <string>
#include <string_view>

// The extension for a content type ("type/subtype", any case): ".txt" for
// text/*, ".png", ".jpg", ".gif", ".webp" for those images (image/jpeg and
// image/pjpeg give ".jpg"), ".pdf" for application/pdf, ".bin" for every
// other type, text/html, image/svg+xml and the script and style types
// included (text/html, text/css, text/javascript, text/xml are text/* but
// give ".bin").
std::string_view saved_extension(std::string_view content_type);

// The saved name of attachment `index` (1, 2, ...) of message `number`:
// the page name's four-digit number, "-", the index and the extension.
// Example: (7, 2, "image/png") -> "0007-2.png".
std::string saved_name(std::int32_t number, int index, std::string_view content_type);

#endif
