# SPDX-FileCopyrightText: 2026 Lorvane developers
# SPDX-License-Identifier: MIT
#
# Installing Lorvane. The program keeps its settings file and data directories in its program
# directory, so the installed copy is read-only and each user gets a program directory of their
# own: the executable and the shipped pictures and sounds go to lib/lorvane/, and the command
# bin/lorvane lays out ${XDG_DATA_HOME:-$HOME/.local/share}/lorvane with the pictures and sounds
# and runs the executable where it lies, with that directory as its program directory. A plain
# copy of the build's program directory anywhere writable is the portable form.
include(GNUInstallDirs)

# A program's private executables go to lib/<package>, never to a multiarch library directory.
set(LORVANE_INSTALL_PROGRAM_DIR lib/lorvane)
set(LORVANE_INSTALL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/lorvane)

install(TARGETS lorvane RUNTIME DESTINATION ${LORVANE_INSTALL_PROGRAM_DIR})
# A stripping install (cmake --install --strip) strips as "install -s" does, which leaves
# the compilers' version strings in .comment; Debian's own packaging removes them too.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${LORVANE_INSTALL_PROGRAM_DIR}/lorvane\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")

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

# The command finds the program directory relative to itself, so the same script serves every
# prefix, also one chosen only at install time.
file(RELATIVE_PATH LORVANE_LAUNCHER_TO_PROGRAM
  /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${LORVANE_INSTALL_PROGRAM_DIR})
configure_file(${CMAKE_SOURCE_DIR}/app/lorvane-launcher.sh.in
  ${CMAKE_BINARY_DIR}/launcher/lorvane @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/launcher/lorvane DESTINATION ${CMAKE_INSTALL_BINDIR})


# The files that name the version, the release date or the application id get them here, from
# this build's settings.
set(LORVANE_CONFIGURED_DIR ${CMAKE_BINARY_DIR}/configured)
configure_file(${CMAKE_SOURCE_DIR}/app/lorvane.desktop.in
  ${LORVANE_CONFIGURED_DIR}/${LORVANE_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/lorvane.metainfo.xml.in
  ${LORVANE_CONFIGURED_DIR}/${LORVANE_APP_ID}.metainfo.xml @ONLY)
foreach(name lorvane.1 lorvane.ru.1)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/${name} ${LORVANE_CONFIGURED_DIR}/${name} @ONLY)
endforeach()

# The desktop's entry, icons at every hicolor size (assets/make/make_images.py draws them) and the
# software centres' description, all under the application id.
install(FILES ${LORVANE_CONFIGURED_DIR}/${LORVANE_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size ${LORVANE_ICON_SIZES})
  install(FILES ${CMAKE_SOURCE_DIR}/assets/icons/lorvane-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ${LORVANE_APP_ID}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/assets/icons/lorvane.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${LORVANE_APP_ID}.svg)
install(FILES ${LORVANE_CONFIGURED_DIR}/${LORVANE_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages and the changelog, compressed as Debian ships them: gzip -9 without a name or a time stamp, so that
# the same sources give the same bytes.
find_program(LORVANE_GZIP gzip)
set(LORVANE_DOC_DIR ${CMAKE_BINARY_DIR}/packaged)
function(lorvane_gzipped source output)
  add_custom_command(OUTPUT ${LORVANE_DOC_DIR}/${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LORVANE_DOC_DIR}
    COMMAND ${LORVANE_GZIP} -9nc ${source} > ${LORVANE_DOC_DIR}/${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()
if(LORVANE_GZIP)
  lorvane_gzipped(${LORVANE_CONFIGURED_DIR}/lorvane.1 lorvane.1.gz)
  lorvane_gzipped(${LORVANE_CONFIGURED_DIR}/lorvane.ru.1 lorvane.ru.1.gz)
  lorvane_gzipped(${CMAKE_SOURCE_DIR}/debian/changelog changelog.gz)
  add_custom_target(lorvane_packaged ALL DEPENDS
    ${LORVANE_DOC_DIR}/lorvane.1.gz ${LORVANE_DOC_DIR}/lorvane.ru.1.gz
    ${LORVANE_DOC_DIR}/changelog.gz)
  install(FILES ${LORVANE_DOC_DIR}/lorvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${LORVANE_DOC_DIR}/lorvane.ru.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ru/man1
    RENAME lorvane.1.gz)
  install(FILES ${LORVANE_DOC_DIR}/changelog.gz DESTINATION ${LORVANE_INSTALL_DOC_DIR})
endif()

# The copyright file, in Debian's machine-readable format: cmake/DebianCopyright.cmake makes it
# from .reuse/dep5 and LICENSES/, and the test package.CopyrightFile keeps it so.
install(FILES ${CMAKE_SOURCE_DIR}/debian/copyright DESTINATION ${LORVANE_INSTALL_DOC_DIR})
