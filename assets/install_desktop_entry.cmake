# Run by `cmake --install`: writes the menu entry for the prefix being installed into. The entry
# starts the program by its full path inside its program folder and runs it there.

get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(folder "${prefix}/${MOSAVO_PROGRAM_FOLDER}")

# Desktop entry values escape backslashes; Exec arguments are quoted besides, with \ " ` and $
# escaped inside the quotes and % doubled.
function(escape_value text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
function(quote_argument text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "`" "\\`" text "${text}")
  string(REPLACE "$" "\\$" text "${text}")
  string(REPLACE "%" "%%" text "${text}")
  escape_value("\"${text}\"" text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

quote_argument("${folder}/mosavo" exec)
escape_value("${folder}/mosavo" try_exec)
escape_value("${folder}" path)
configure_file("${MOSAVO_DESKTOP_TEMPLATE}" "${MOSAVO_DESKTOP_STAGING}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE
     FILES "${MOSAVO_DESKTOP_STAGING}")
