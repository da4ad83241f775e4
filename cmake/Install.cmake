# Installing Lorvane. The program keeps its settings file and data directories beside its
# executable, so the installed copy is only the source of a per-user program directory: the
# executable and the shipped pictures and sounds go read-only to lib/lorvane/, and the command
# bin/lorvane lays out ${XDG_DATA_HOME:-$HOME/.local/share}/lorvane from them and starts the program
# there. A plain copy of the build's program directory anywhere writable is the portable form.
include(GNUInstallDirs)

set(LORVANE_INSTALL_PROGRAM_DIR lib/lorvane)

install(TARGETS lorvane RUNTIME DESTINATION ${LORVANE_INSTALL_PROGRAM_DIR})

# The content files are whatever the build's program directory holds besides the executable; the
# data directories that a run of the program there leaves behind are the user's, not the package's.
install(DIRECTORY ${LORVANE_PROGRAM_DIR}/
  DESTINATION ${LORVANE_INSTALL_PROGRAM_DIR}
  FILES_MATCHING
    PATTERN "*.wav"
    PATTERN "*.BMP"
    PATTERN "MIDI" EXCLUDE
    PATTERN "PHOTO" EXCLUDE
    PATTERN "TEXT" EXCLUDE)

# The launcher finds the program directory relative to itself, so the same script serves every
# prefix, also one chosen only at install time.
file(RELATIVE_PATH LORVANE_LAUNCHER_TO_PROGRAM
  /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${LORVANE_INSTALL_PROGRAM_DIR})
configure_file(${CMAKE_SOURCE_DIR}/app/lorvane-launcher.sh.in
  ${CMAKE_BINARY_DIR}/launcher/lorvane @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/launcher/lorvane DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${CMAKE_SOURCE_DIR}/app/lorvane.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/assets/MainIcon.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps
  RENAME lorvane.png
  OPTIONAL)

# The Debian package: `cpack -G DEB` in the build directory.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lorvane)
set(CPACK_PACKAGE_VENDOR "Lorvane")
set(CPACK_PACKAGE_CONTACT "Lorvane maintainers <lorvane@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Main menu of the Lorvane music database suite")
set(CPACK_PACKAGE_DESCRIPTION [[
Lorvane is the program that the user of the Lorvane music database starts
first: from its menu it starts the suite's other programs, and it keeps the
suite's settings file and data directories. Each user gets a program
directory of their own, ~/.local/share/lorvane, made at the first start.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The xcb platform plugin comes apart from the Qt libraries, and without fonts that have Cyrillic
# glyphs every caption is a row of boxes.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libc6, libstdc++6, libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), qt6-qpa-plugins (>= 6.4), libsdl2-2.0-0 (>= 2.0.14), fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
