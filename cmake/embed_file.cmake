# Writes a C++ header that holds a file of the source tree as a string, so
# that a stylesheet or a script stays a real file of its own language and
# still needs nothing beside the program at run time.
#
#   cmake -DINPUT=file[+file...] -DOUTPUT=header -DNAME=identifier [-DDIGEST=ON] -P embed_file.cmake
#
# The header declares `inline constexpr std::string_view NAME` with the
# file's bytes (of several files joined by "+", their bytes back to back)
# and, with DIGEST on, `NAME_sha256` with the base64 of the
# SHA-256 digest of those bytes (as a Content-Security-Policy names a
# script: 'sha256-<that text>').

# The base64 text of the bytes written as the hexadecimal digits `hex`.
function(hex_to_base64 hex out)
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(LENGTH "${hex}" length)
  set(text "")
  set(at 0)
  while(at LESS length)
    # Three bytes (six digits) give four characters; a short last group is
    # filled with zero bits and its missing characters become "=".
    string(SUBSTRING "${hex}" ${at} 6 group)
    string(LENGTH "${group}" group_length)
    string(SUBSTRING "${group}000000" 0 6 filled)
    math(EXPR value "0x${filled}")
    math(EXPR shown "${group_length} / 2 + 1")
    foreach(k RANGE 3)
      if(k LESS shown)
        math(EXPR index "(${value} >> (18 - 6 * ${k})) & 63")
        string(SUBSTRING "${alphabet}" ${index} 1 character)
        string(APPEND text "${character}")
      else()
        string(APPEND text "=")
      endif()
    endforeach()
    math(EXPR at "${at} + 6")
  endwhile()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

string(REPLACE "+" ";" inputs "${INPUT}")
set(hex "")
set(text "")
set(names "")
foreach(input IN LISTS inputs)
  file(READ "${input}" part HEX)
  string(APPEND hex "${part}")
  file(READ "${input}" part)
  string(APPEND text "${part}")
  get_filename_component(name "${input}" NAME)
  list(APPEND names "${name}")
endforeach()
# Every byte as a hexadecimal escape: no character of the file can end
# the literal or form a trigraph, whatever the file holds.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
string(REPLACE ";" " and " source_name "${names}")
set(header "// Generated from ${source_name} by cmake/embed_file.cmake; do not edit.\n")
string(APPEND header "#pragma once\n#include <string_view>\n")
string(APPEND header "inline constexpr std::string_view ${NAME} = \"${escaped}\";\n")
if(DIGEST)
  # The files are text: their bytes read as one string are the bytes embedded.
  string(SHA256 digest "${text}")
  hex_to_base64("${digest}" digest_base64)
  string(APPEND header "inline constexpr std::string_view ${NAME}_sha256 = \"${digest_base64}\";\n")
endif()
file(WRITE "${OUTPUT}" "${header}")
