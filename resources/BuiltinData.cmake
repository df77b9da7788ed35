# The PDF engine's built-in data (glyph names, encodings, standard-font metrics, CFF
# standard strings, Macintosh glyph order, predefined CMaps, CID-to-Unicode tables) is
# made at build time from Debian's data packages by make_builtin_data.py and compiled
# into the fonts library; none of it is in the source tree.
#
# Debian's own interpreter runs the generator: another python3 that comes first on PATH
# does not see Debian's Python packages (python3-reportlab, python3-fonttools).
set(STAVRENE_DATA_PYTHON /usr/bin/python3 CACHE FILEPATH
  "Debian's Python, which runs the generator of the built-in data")

function(stavrene_builtin_data target)
  set(generator ${PROJECT_SOURCE_DIR}/resources/make_builtin_data.py)
  if(NOT EXISTS ${STAVRENE_DATA_PYTHON})
    message(FATAL_ERROR "Built-in data: ${STAVRENE_DATA_PYTHON} is missing "
      "(Debian's python3); run scripts/bootstrap.")
  endif()
  execute_process(COMMAND ${STAVRENE_DATA_PYTHON} ${generator} --check
    RESULT_VARIABLE status ERROR_VARIABLE problem)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${problem}Built-in data: a data package is missing; "
      "run scripts/bootstrap, which installs them.")
  endif()
  execute_process(COMMAND ${STAVRENE_DATA_PYTHON} ${generator} --list-inputs
    OUTPUT_VARIABLE inputs OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE "\n" ";" inputs "${inputs}")

  set(out ${CMAKE_BINARY_DIR}/generated/builtin)
  set(sources ${out}/builtin_tables.cpp ${out}/builtin_resources.cpp)
  add_custom_command(OUTPUT ${sources}
    COMMAND ${STAVRENE_DATA_PYTHON} ${generator} ${out}
    DEPENDS ${generator} ${inputs}
    COMMENT "Generating the PDF engine's built-in data"
    VERBATIM)
  target_sources(${target} PRIVATE ${sources})
endfunction()
