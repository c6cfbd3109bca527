# Writes the reader's bash completion from its template, with the entry
# names the built reader lists (the first column of `reader --list`).
# Run as: cmake -DREADER=... -DTEMPLATE=... -DOUTPUT=... -P bash_completion.cmake
execute_process(COMMAND "${READER}" --list OUTPUT_VARIABLE list RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READER} --list failed (${status})")
endif()
string(REGEX MATCHALL "(^|\n)[a-z][a-z0-9-]*" names "${list}")
string(REPLACE "\n" "" names "${names}")
list(JOIN names " " ZINTRA_ENTRY_NAMES)
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
