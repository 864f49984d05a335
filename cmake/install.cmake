# `cmake --install`: the programs in bin/, the game's read-only files in share/cube-toss/ (the
# game looks for them there, next to its bin/, before it falls back to the source tree).
include(GNUInstallDirs)

install(TARGETS cube-toss RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
install(DIRECTORY data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/cube-toss/data COMPONENT game)
install(DIRECTORY assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/cube-toss/assets COMPONENT game
        PATTERN "README.md" EXCLUDE)

install(TARGETS cube-toss-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
