# The installed program, for one user (scripts/install.sh, prefix ~/.local) or for a packager
# (cmake --install --prefix, cpack -G DEB): the executable, its release notes, the desktop entry,
# the AppStream metainfo and the icon in the hicolor theme, all named by the program's identifier.
include(GNUInstallDirs)
set(KELMORA_APP_ID com.kelmora.app)

install(TARGETS kelmora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program reads CHANGELOG.md from <prefix>/share/kelmora when it runs from <prefix>/bin.
install(FILES ${CMAKE_SOURCE_DIR}/CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DATADIR}/kelmora)

# The release the metainfo announces is the program's version, dated as in CHANGELOG.md.
file(STRINGS ${CMAKE_SOURCE_DIR}/CHANGELOG.md KELMORA_RELEASE_LINE
  REGEX "^## \\[${PROJECT_VERSION}\\] - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]")
if(NOT KELMORA_RELEASE_LINE)
  message(FATAL_ERROR "CHANGELOG.md has no dated entry for version ${PROJECT_VERSION}")
endif()
string(REGEX REPLACE ".* - " "" KELMORA_RELEASE_DATE "${KELMORA_RELEASE_LINE}")
set(KELMORA_METAINFO ${CMAKE_BINARY_DIR}/desktop/${KELMORA_APP_ID}.metainfo.xml)
configure_file(${CMAKE_SOURCE_DIR}/resources/desktop/${KELMORA_APP_ID}.metainfo.xml.in
  ${KELMORA_METAINFO} @ONLY)
install(FILES ${KELMORA_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The desktop entry names the installed executable by its full path, which only the install step
# knows (its prefix may be given then). The tests validate the form made at build time.
set(KELMORA_DESKTOP_ENTRY_IN ${CMAKE_SOURCE_DIR}/resources/desktop/${KELMORA_APP_ID}.desktop.in)
set(KELMORA_EXECUTABLE ${CMAKE_INSTALL_FULL_BINDIR}/kelmora)
configure_file(${KELMORA_DESKTOP_ENTRY_IN} ${CMAKE_BINARY_DIR}/desktop/${KELMORA_APP_ID}.desktop
  @ONLY)
# Each destination has its own copy: two installs of one build may run at once.
install(CODE "
  set(KELMORA_EXECUTABLE \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kelmora\")
  string(MD5 kelmora_install_tag \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(kelmora_entry_dir \"${CMAKE_BINARY_DIR}/desktop/install-\${kelmora_install_tag}\")
  configure_file(\"${KELMORA_DESKTOP_ENTRY_IN}\" \"\${kelmora_entry_dir}/${KELMORA_APP_ID}.desktop\"
    @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
    TYPE FILE FILES \"\${kelmora_entry_dir}/${KELMORA_APP_ID}.desktop\")
  file(REMOVE_RECURSE \"\${kelmora_entry_dir}\")
")

set(KELMORA_ICONS ${CMAKE_SOURCE_DIR}/resources/icons)
foreach(icon "32x32:32x32.png" "128x128:128x128.png" "256x256:128x128@2x.png")
  string(REPLACE ":" ";" icon "${icon}")
  list(GET icon 0 size)
  list(GET icon 1 file)
  install(FILES ${KELMORA_ICONS}/${file} RENAME ${KELMORA_APP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps)
endforeach()
install(FILES ${KELMORA_ICONS}/${KELMORA_APP_ID}.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# cpack -G DEB: a package installing the same files under /usr, its dependencies read from the
# shared libraries the executable links.
set(CPACK_PACKAGE_NAME kelmora)
set(CPACK_PACKAGE_VENDOR kelmora)
set(KELMORA_PACKAGE_CONTACT "kelmora" CACHE STRING
  "The Debian package's maintainer, as \"name <address>\"")
set(CPACK_PACKAGE_CONTACT "${KELMORA_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Task manager: capture, plan and focus on your actions")
set(CPACK_PACKAGE_INSTALL_DIRECTORY kelmora)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# The install step then sees the package's own prefix, which the desktop entry names.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_GENERATOR DEB)
include(CPack)
