# `cmake --install`: the programs in bin/, the game's read-only files in share/cube-toss/ (the
# game looks for them there, next to its bin/, before it falls back to the source tree).
include(GNUInstallDirs)

install(TARGETS cube-toss RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
install(DIRECTORY data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/cube-toss/data COMPONENT game)
install(DIRECTORY assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/cube-toss/assets COMPONENT game
        PATTERN "README.md" EXCLUDE)

install(TARGETS cube-toss-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)

# The desktop's menu entry, the icon at the sizes desktops look for (tools/make_app_icon.sh) and
# the software centres' description.
set(CUBE_APP_ID com.cubetoss.game)
set(CUBE_HOMEPAGE "https://cubetoss.example" CACHE STRING "The game's web page (metainfo)")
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
# (scripts/install-deps installs them; --nonet: the screenshot's address is not fetched).
add_test(NAME Install.DesktopEntryIsValid
         COMMAND desktop-file-validate ${CMAKE_SOURCE_DIR}/packaging/${CUBE_APP_ID}.desktop)
add_test(NAME Install.MetainfoIsValid
         COMMAND appstream-util validate-relax --nonet
                 ${CMAKE_BINARY_DIR}/packaging/${CUBE_APP_ID}.metainfo.xml)
set_tests_properties(Install.DesktopEntryIsValid Install.MetainfoIsValid PROPERTIES
                     FAIL_REGULAR_EXPRESSION "error:|warning:")
