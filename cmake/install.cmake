# `cmake --install`: the programs in bin/, the game's read-only files in share/cube-toss/ (the
# game looks for them there, next to its bin/, before it falls back to the source tree).
include(GNUInstallDirs)

install(TARGETS cube-toss RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
install(DIRECTORY data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/cube-toss/data COMPONENT game)
install(DIRECTORY assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/cube-toss/assets COMPONENT game
        PATTERN "README.md" EXCLUDE)
# the assets made while building (cmake/flag_sprites.cmake) join them
install(DIRECTORY ${CUBE_BUILT_ASSETS_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/cube-toss/assets
        COMPONENT game)

install(TARGETS cube-toss-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)

# The desktop's menu entry, the icon at the sizes desktops look for (tools/make_app_icon.sh) and
# the software centres' description.
set(CUBE_APP_ID com.cubetoss.game)
# The game's web page and a screenshot's address go into the metainfo only when a packager
# names real ones (the validator fetches both).
set(CUBE_HOMEPAGE_URL "" CACHE STRING "The game's web page (metainfo, package control)")
set(CUBE_SCREENSHOT_URL "" CACHE STRING "Address of a 540x960 PNG screenshot (metainfo)")
set(CUBE_METAINFO_LINKS "")
if(CUBE_HOMEPAGE_URL)
  string(APPEND CUBE_METAINFO_LINKS "  <url type=\"homepage\">${CUBE_HOMEPAGE_URL}</url>\n")
endif()
if(CUBE_SCREENSHOT_URL)
  string(APPEND CUBE_METAINFO_LINKS
         "  <screenshots>\n    <screenshot type=\"default\">\n"
         "      <caption>Cubes merging on the board</caption>\n"
         "      <image type=\"source\" width=\"540\" height=\"960\">${CUBE_SCREENSHOT_URL}</image>\n"
         "    </screenshot>\n  </screenshots>\n")
endif()
configure_file(packaging/${CUBE_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${CUBE_APP_ID}.metainfo.xml @ONLY)
install(FILES packaging/${CUBE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT game)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${CUBE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES packaging/icons/${size}x${size}/${CUBE_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT game)
endforeach()

# The menu entry and the software centres' metainfo pass the freedesktop validators
# (scripts/install-deps installs them). appstreamcli, which the software centres build on,
# also fetches every address the metainfo names and fails on warnings as well as errors.
add_test(NAME Install.DesktopEntryIsValid
         COMMAND desktop-file-validate ${CMAKE_SOURCE_DIR}/packaging/${CUBE_APP_ID}.desktop)
add_test(NAME Install.MetainfoIsValid
         COMMAND appstream-util validate-relax --nonet
                 ${CMAKE_BINARY_DIR}/packaging/${CUBE_APP_ID}.metainfo.xml)
set_tests_properties(Install.DesktopEntryIsValid Install.MetainfoIsValid PROPERTIES
                     FAIL_REGULAR_EXPRESSION "error:|warning:")
add_test(NAME Install.MetainfoPassesAppstreamcli
         COMMAND appstreamcli validate --no-color
                 ${CMAKE_BINARY_DIR}/packaging/${CUBE_APP_ID}.metainfo.xml)

# The online service: its systemd unit, configuration in /etc/cube-toss-server, state in
# /var/lib/cube-toss-server (made by the package's postinst and the unit). System paths are
# absolute only for a /usr prefix (the packages); any other prefix keeps them inside it.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(cube_etc /etc)
  set(cube_unit_dir /lib/systemd/system)
else()
  set(cube_etc etc)
  set(cube_unit_dir lib/systemd/system)
endif()
install(FILES packaging/server/cube-toss-server.service DESTINATION ${cube_unit_dir}
        COMPONENT server)
install(FILES packaging/server/cube-toss-server.env DESTINATION ${cube_etc}/cube-toss-server
        COMPONENT server)
install(FILES server/config.example.json DESTINATION ${cube_etc}/cube-toss-server
        RENAME config.json COMPONENT server)
install(FILES server/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/cube-toss-server
        COMPONENT server)

# The manual pages, compressed as Debian keeps them: the game in section 6, the service in 8.
set(CUBE_MAN_DATE 2026-12-24)
foreach(page cube-toss.6:game cube-toss-server.8:server)
  string(REPLACE ":" ";" pair ${page})
  list(GET pair 0 file)
  list(GET pair 1 component)
  string(REGEX REPLACE ".*\\." "" section ${file})
  configure_file(packaging/man/${file}.in ${CMAKE_BINARY_DIR}/packaging/man/${file} @ONLY)
  execute_process(COMMAND sh -c "gzip -9n < '${CMAKE_BINARY_DIR}/packaging/man/${file}' > '${CMAKE_BINARY_DIR}/packaging/man/${file}.gz'")
  install(FILES ${CMAKE_BINARY_DIR}/packaging/man/${file}.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endforeach()

# Each package's copyright and changelog, as Debian keeps them.
execute_process(COMMAND sh -c "gzip -9n < '${CMAKE_SOURCE_DIR}/packaging/debian/changelog' > '${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz'")
foreach(pkg_component cube-toss:game cube-toss-server:server)
  string(REPLACE ":" ";" pair ${pkg_component})
  list(GET pair 0 pkg)
  list(GET pair 1 component)
  install(FILES packaging/debian/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${pkg} COMPONENT ${component})
endforeach()

include(cmake/package.cmake)
