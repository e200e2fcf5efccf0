# The installed program, for one user (scripts/install.sh, prefix ~/.local) or for a packager
# (cmake --install --prefix, cpack -G DEB): the executable (which holds its release notes), its
# manual page, the copyright and changelog documents, the desktop entry, the AppStream metainfo
# and the icon in the hicolor theme, all named by the program's identifier.
include(GNUInstallDirs)
include(${CMAKE_SOURCE_DIR}/cmake/desktop_entry.cmake)
set(KELMORA_APP_ID com.kelmora.app)

install(TARGETS kelmora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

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

# The package's maintainer, named in its control file and its changelog.
set(KELMORA_PACKAGE_CONTACT_DEFAULT "Kelmora developers <kelmora@kelmora.invalid>")
set(KELMORA_PACKAGE_CONTACT "${KELMORA_PACKAGE_CONTACT_DEFAULT}" CACHE STRING
  "The Debian package's maintainer, as \"name <address>\"")
# A build folder made before keeps the former default, which was no contact.
if(KELMORA_PACKAGE_CONTACT STREQUAL "kelmora")
  set_property(CACHE KELMORA_PACKAGE_CONTACT PROPERTY VALUE "${KELMORA_PACKAGE_CONTACT_DEFAULT}")
endif()
if(NOT KELMORA_PACKAGE_CONTACT MATCHES "^[^<>@\"]+ <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "KELMORA_PACKAGE_CONTACT is not \"name <address>\": ${KELMORA_PACKAGE_CONTACT}")
endif()

# The manual page (its version and date are the release's) and the documents of the package:
# the machine-readable copyright with the licences of the page's bundled packages, and the
# release notes as a Debian changelog; compressed as Debian wants them.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(KELMORA_GZIP gzip REQUIRED)
set(KELMORA_DOCS ${CMAKE_BINARY_DIR}/package-docs)
configure_file(${CMAKE_SOURCE_DIR}/resources/man/kelmora.1.in ${KELMORA_DOCS}/kelmora.1 @ONLY)
add_custom_command(OUTPUT ${KELMORA_DOCS}/kelmora.1.gz
  COMMAND ${KELMORA_GZIP} -9nkf ${KELMORA_DOCS}/kelmora.1
  DEPENDS ${KELMORA_DOCS}/kelmora.1 VERBATIM)
add_custom_command(OUTPUT ${KELMORA_DOCS}/changelog.gz
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/package/debian_changelog.py
    ${CMAKE_SOURCE_DIR}/CHANGELOG.md "${KELMORA_PACKAGE_CONTACT}" ${KELMORA_DOCS}/changelog
  COMMAND ${KELMORA_GZIP} -9nkf ${KELMORA_DOCS}/changelog
  DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_SOURCE_DIR}/tools/package/debian_changelog.py
  VERBATIM)
add_custom_command(OUTPUT ${KELMORA_DOCS}/copyright
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/package/copyright.py
    ${CMAKE_SOURCE_DIR}/ui ${KELMORA_DOCS}/copyright
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/package/copyright.py ${CMAKE_SOURCE_DIR}/ui/package-lock.json
    ${CMAKE_SOURCE_DIR}/ui/node_modules/.package-lock.json VERBATIM)
add_custom_target(kelmora_package_docs ALL DEPENDS ${KELMORA_DOCS}/kelmora.1.gz
  ${KELMORA_DOCS}/changelog.gz ${KELMORA_DOCS}/copyright)
install(FILES ${KELMORA_DOCS}/kelmora.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${KELMORA_DOCS}/copyright ${KELMORA_DOCS}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The desktop entry names the installed executable by its full path, which only the install step
# knows (its prefix may be given then). The tests validate the form made at build time.
set(KELMORA_DESKTOP_ENTRY_IN ${CMAKE_SOURCE_DIR}/resources/desktop/${KELMORA_APP_ID}.desktop.in)
kelmora_desktop_entry_values(${CMAKE_INSTALL_FULL_BINDIR}/kelmora KELMORA_DESKTOP_EXEC
  KELMORA_DESKTOP_TRYEXEC)
configure_file(${KELMORA_DESKTOP_ENTRY_IN} ${CMAKE_BINARY_DIR}/desktop/${KELMORA_APP_ID}.desktop
  @ONLY)
# Each destination has its own copy: two installs of one build may run at once.
install(CODE "
  include(\"${CMAKE_SOURCE_DIR}/cmake/desktop_entry.cmake\")
  kelmora_desktop_entry_values(\"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kelmora\"
    KELMORA_DESKTOP_EXEC KELMORA_DESKTOP_TRYEXEC)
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
set(CPACK_PACKAGE_CONTACT "${KELMORA_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Task manager: capture, plan and focus on your actions")
set(CPACK_PACKAGE_DESCRIPTION "\
Kelmora is a desktop task manager for one person. Capture everything into an
inbox, turn it into actions inside projects, and keep track of what each
action waits for or is blocked by.

Pick the three most important actions of the day and work on them in timed
focus sessions; keep notes with images, references, progress notes,
reminders and subtasks with every action; group projects into collections
and look back with reports and insights, written by an OpenAI-compatible
chat service of your choice. Scheduled zip backups keep the data safe.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY kelmora)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# The install step then sees the package's own prefix, which the desktop entry names.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_GENERATOR DEB)
include(CPack)
