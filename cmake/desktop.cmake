# The desktop program: the GTK 3 / WebKitGTK 4.1 shell around kelmora_lib.
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKIT2GTK REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(APPINDICATOR REQUIRED IMPORTED_TARGET ayatana-appindicator3-0.1)

file(GLOB KELMORA_GTK_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/shell/*_gtk.cpp)

# The page interface script is compiled in as a string: the shared core and this shell's transport
# in one function scope.
include(${CMAKE_SOURCE_DIR}/cmake/ipc_script.cmake)
kelmora_page_interface_script(${CMAKE_SOURCE_DIR}/resources/ipc/kelmora_ipc.js KELMORA_IPC_JS)
configure_file(${CMAKE_SOURCE_DIR}/cmake/ipc_script.cpp.in ${CMAKE_BINARY_DIR}/generated/ipc_script.cpp @ONLY)

add_executable(kelmora ${CMAKE_SOURCE_DIR}/src/main.cpp ${KELMORA_GTK_SOURCES}
  ${CMAKE_BINARY_DIR}/generated/ipc_script.cpp)
target_link_libraries(kelmora PRIVATE kelmora_lib PkgConfig::GTK3 PkgConfig::WEBKIT2GTK PkgConfig::APPINDICATOR)

include(GNUInstallDirs)
install(TARGETS kelmora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program reads CHANGELOG.md from the folder that holds it.
install(FILES ${CMAKE_SOURCE_DIR}/CHANGELOG.md DESTINATION ${CMAKE_INSTALL_BINDIR})
