# The page, embedded: tools/embed_assets turns ui/dist (built by scripts/build.sh before CMake
# runs) into a compile-time table, Brotli-compressed, with the scripts' policy hashes.
pkg_check_modules(BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc)
pkg_check_modules(BROTLIDEC REQUIRED IMPORTED_TARGET libbrotlidec)
pkg_check_modules(LIBCRYPTO REQUIRED IMPORTED_TARGET libcrypto)

set(KELMORA_UI_DIST ${CMAKE_SOURCE_DIR}/ui/dist)
if(NOT EXISTS ${KELMORA_UI_DIST}/index.html)
  message(FATAL_ERROR "ui/dist/index.html is missing: the page must be built before CMake runs. "
                      "Run scripts/build.sh (it builds ui/ first), or `npm ci && npm run build` in ui/.")
endif()

add_executable(embed_assets ${CMAKE_SOURCE_DIR}/tools/embed_assets/main.cpp)
target_include_directories(embed_assets PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(embed_assets PRIVATE PkgConfig::BROTLIENC PkgConfig::LIBCRYPTO)

# A new build of the page gives new file names; the glob is checked again at every build.
file(GLOB_RECURSE KELMORA_UI_FILES CONFIGURE_DEPENDS ${KELMORA_UI_DIST}/*)
set(KELMORA_WEB_ASSETS_TABLE ${CMAKE_BINARY_DIR}/generated/web_assets_table.cpp)
add_custom_command(
  OUTPUT ${KELMORA_WEB_ASSETS_TABLE}
  COMMAND embed_assets ${KELMORA_UI_DIST} ${KELMORA_WEB_ASSETS_TABLE}
  DEPENDS embed_assets ${KELMORA_UI_FILES}
  COMMENT "Embedding the page from ui/dist"
  VERBATIM)
target_sources(kelmora_lib PRIVATE ${KELMORA_WEB_ASSETS_TABLE})
target_link_libraries(kelmora_lib PUBLIC PkgConfig::BROTLIDEC)
