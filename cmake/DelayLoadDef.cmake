# Writes DEF, the exports of DLL as its import library IMPORT names them.
execute_process(COMMAND ${NM} --defined-only ${IMPORT} OUTPUT_VARIABLE symbols
                ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "[0-9a-f]+ T _[^\n]+" functions "${symbols}")
list(TRANSFORM functions REPLACE "^[0-9a-f]+ T _" "")
list(REMOVE_DUPLICATES functions)
list(JOIN functions "\n" names)
file(WRITE ${DEF} "LIBRARY ${DLL}.dll\nEXPORTS\n${names}\n")
