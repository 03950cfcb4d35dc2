#include "mime/mime_library.h"

namespace {

// The charsets tried, in order, for 8-bit text that names none.
const char* undeclared_charsets[] = {"UTF-8", "windows-1252", nullptr};

GMimeParserOptions* make_options() {
  g_mime_init();
  GMimeParserOptions* options = g_mime_parser_options_new();
  g_mime_parser_options_set_rfc2047_compliance_mode(options, GMIME_RFC_COMPLIANCE_LOOSE);
  g_mime_parser_options_set_parameter_compliance_mode(options, GMIME_RFC_COMPLIANCE_LOOSE);
  g_mime_parser_options_set_address_compliance_mode(options, GMIME_RFC_COMPLIANCE_LOOSE);
  g_mime_parser_options_set_fallback_charsets(options, undeclared_charsets);
  return options;
}

}  // namespace

GMimeParserOptions* mime_parser_options() {
  static GMimeParserOptions* options = make_options();
  return options;
}

GMimeStream* stream_over(std::string_view text) {
  mime_parser_options();  // the library must be started before any stream
  // An empty view may have no data at all, which the library refuses (and
  // reports on standard error): it gets an empty buffer instead.
  static const char empty_text[1] = "";
  const char* data = text.data() != nullptr ? text.data() : empty_text;
  return g_mime_stream_mem_new_with_buffer(data, text.size());
}

GMimeMessage* parse_readable_message(std::string_view text) {
  GMimeStream* stream = stream_over(text);
  GMimeParser* parser = g_mime_parser_new_with_stream(stream);
  g_mime_parser_set_format(parser, GMIME_FORMAT_MESSAGE);
  GMimeMessage* message = g_mime_parser_construct_message(parser, mime_parser_options());
  g_object_unref(parser);
  g_object_unref(stream);
  return message;
}

GMimeMessage* parse_message(std::string_view text) {
  GMimeMessage* message = parse_readable_message(text);
  // A text the parser cannot read as a message at all still gives one, with
  // no headers and no body.
  return message != nullptr ? message : g_mime_message_new(FALSE);
}

GMimeObject* parse_part(std::string_view text) {
  GMimeStream* stream = stream_over(text);
  GMimeParser* parser = g_mime_parser_new_with_stream(stream);
  GMimeObject* part = g_mime_parser_construct_part(parser, mime_parser_options());
  g_object_unref(parser);
  g_object_unref(stream);
  return part;
}
