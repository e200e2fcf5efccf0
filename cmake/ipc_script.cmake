# The page interface object's script: resources/ipc/ipc_core.js and one transport file, wrapped in
# one strict function scope. Reconfigures when either file changes.
function(kelmora_page_interface_script transport_file out_var)
  set(core_file ${CMAKE_SOURCE_DIR}/resources/ipc/ipc_core.js)
  file(READ ${core_file} core)
  file(READ ${transport_file} transport)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${core_file} ${transport_file})
  set(${out_var} "(function () {\n\"use strict\";\n${core}\n${transport}})();\n" PARENT_SCOPE)
endfunction()
