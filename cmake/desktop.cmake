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

# The web-process extension: a module loaded by WebKit's web process, embedded in the program
# (src/shell/page_extension_gtk.cpp reads the built file with the assembler's .incbin).
pkg_check_modules(WEBKIT2GTK_WEB_EXTENSION REQUIRED IMPORTED_TARGET webkit2gtk-web-extension-4.1)
add_library(kelmora_page_extension MODULE ${CMAKE_SOURCE_DIR}/src/page_extension/page_extension.cpp)
target_link_libraries(kelmora_page_extension PRIVATE PkgConfig::WEBKIT2GTK_WEB_EXTENSION)
# Header-only parts of ours (the GObject owner); it links nothing of ours.
target_include_directories(kelmora_page_extension PRIVATE ${CMAKE_SOURCE_DIR}/src)
set(KELMORA_PAGE_EXTENSION_DIR ${CMAKE_BINARY_DIR}/page_extension)
set_target_properties(kelmora_page_extension PROPERTIES
  PREFIX "" OUTPUT_NAME kelmora-page
  LIBRARY_OUTPUT_DIRECTORY ${KELMORA_PAGE_EXTENSION_DIR}
  CXX_VISIBILITY_PRESET hidden)
set(KELMORA_PAGE_EXTENSION_FILE ${KELMORA_PAGE_EXTENSION_DIR}/kelmora-page.so)
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/shell/page_extension_gtk.cpp PROPERTIES
  OBJECT_DEPENDS ${KELMORA_PAGE_EXTENSION_FILE}
  COMPILE_DEFINITIONS "KELMORA_PAGE_EXTENSION_FILE=\"${KELMORA_PAGE_EXTENSION_FILE}\"")

# The shell is compiled once for the program and the benchmarks that run it (bench/).
add_library(kelmora_shell_gtk OBJECT ${KELMORA_GTK_SOURCES} ${CMAKE_BINARY_DIR}/generated/ipc_script.cpp)
target_link_libraries(kelmora_shell_gtk PUBLIC kelmora_lib PkgConfig::GTK3 PkgConfig::WEBKIT2GTK
  PkgConfig::APPINDICATOR)
add_dependencies(kelmora_shell_gtk kelmora_page_extension)

add_executable(kelmora ${CMAKE_SOURCE_DIR}/src/main.cpp)
target_link_libraries(kelmora PRIVATE kelmora_shell_gtk)

# What an installation holds (cmake --install, scripts/install.sh, the Debian package).
include(${CMAKE_SOURCE_DIR}/cmake/install.cmake)
