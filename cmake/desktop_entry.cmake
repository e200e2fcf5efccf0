# The values of the desktop entry's Exec and TryExec keys for the program at `executable`, as the
# desktop entry rules want them: Exec holds the path as one quoted argument (inside the quotes
# \ " ` and $ escaped with a backslash, and % doubled, since it starts a field code), and both are
# strings, whose backslashes, line breaks and tabs are escaped once more. GLib (gio, gtk-launch,
# the menus built on it) looks for the program named by Exec's first argument before it turns %%
# into %, and does not load an entry whose program it cannot find: a path that holds % is given
# to env, which GLib finds on PATH, as its argument.
function(kelmora_desktop_entry_values executable exec_var tryexec_var)
  set(argument "${executable}")
  foreach(special "\\" "\"" "`" "$")
    string(REPLACE "${special}" "\\${special}" argument "${argument}")
  endforeach()
  string(REPLACE "%" "%%" argument "${argument}")
  set(exec "\"${argument}\"")
  if(executable MATCHES "%")
    set(exec "env ${exec}")
  endif()
  set(tryexec "${executable}")
  foreach(value exec tryexec)
    string(REPLACE "\\" "\\\\" ${value} "${${value}}")
    string(REPLACE "\n" "\\n" ${value} "${${value}}")
    string(REPLACE "\t" "\\t" ${value} "${${value}}")
    string(REPLACE "\r" "\\r" ${value} "${${value}}")
  endforeach()
  set(${exec_var} "${exec}" PARENT_SCOPE)
  set(${tryexec_var} "${tryexec}" PARENT_SCOPE)
endfunction()
