# Debian packages, one per component: `cube-toss` (the game) and `cube-toss-server` (the online
# service). scripts/package builds both; CI never does.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game server)
set(CPACK_PACKAGE_NAME cube-toss)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Cube Toss developers")
set(CPACK_PACKAGE_CONTACT "Cube Toss developers <dev@cubetoss.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(CUBE_HOMEPAGE_URL)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${CUBE_HOMEPAGE_URL})
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME cube-toss)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-noto-core, fonts-noto-cjk")
set(CPACK_COMPONENT_GAME_DESCRIPTION "3D casual physics game of merging numbered cubes
Drag the numbered cube at the near end of a walled board sideways and let go
to throw it. Equal numbers merge into the next power of two, and a merged
cube leaps towards another of its number, so merges chain into combos.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME cube-toss-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser, tor-geoipdb")
set(CPACK_COMPONENT_SERVER_DESCRIPTION "online service for the Cube Toss game
Keeps the players' records and the world leaderboard, serves the game's
remote configuration, an IP echo and a geolocation lookup. Runs as a
systemd service under its own user with its store in
/var/lib/cube-toss-server.")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/packaging/debian/cube-toss-server/postinst
    ${CMAKE_SOURCE_DIR}/packaging/debian/cube-toss-server/prerm
    ${CMAKE_SOURCE_DIR}/packaging/debian/cube-toss-server/postrm
    ${CMAKE_SOURCE_DIR}/packaging/debian/cube-toss-server/conffiles)

include(CPack)
