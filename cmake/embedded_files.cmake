# The stylesheet and the search script are files of their own languages,
# built into the program as generated headers ("embedded/NAME.h", see
# embed_file.cmake) in the build folder of `target`.
#
#   include(cmake/embedded_files.cmake)
#   corvane_embed_files(TARGET SOURCE_ROOT)
set(CORVANE_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_file.cmake)

function(corvane_embed_files target root)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/generated)
  # file in the source tree (or files joined by "+", embedded back to back),
  # name of its string, further arguments
  set(files
      "src/page_format/corvane.css|stylesheet_text|"
      "src/page_format/thread_pages.css|thread_stylesheet_text|"
      "src/search/search_terms.js+src/search/search.js|search_script_text|-DDIGEST=ON"
      "src/search/excerpts.js|excerpts_script_text|")
  foreach(entry ${files})
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 input)
    list(GET parts 1 name)
    list(GET parts 2 extra)
    set(output ${generated}/embedded/${name}.h)
    string(REPLACE "+" ";" sources "${input}")
    list(TRANSFORM sources PREPEND "${root}/")
    string(REPLACE ";" "+" joined "${sources}")
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${joined} -DOUTPUT=${output} -DNAME=${name} ${extra}
              -P ${CORVANE_EMBED_SCRIPT}
      DEPENDS ${sources} ${CORVANE_EMBED_SCRIPT}
      COMMENT "Embedding ${input}")
    target_sources(${target} PRIVATE ${output})
  endforeach()
  target_include_directories(${target} PRIVATE ${generated})
endfunction()
