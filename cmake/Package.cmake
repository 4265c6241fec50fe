# cpack -G DEB makes the two Debian packages from the install's components: frothex (the game)
# and frothex-server. dpkg-shlibdeps finds the linked libraries; the ones the game opens itself
# at run time are named here, since no tool can see them.
set(CPACK_GENERATOR DEB)
# cpack builds nothing itself: tools/package.sh builds only what the packages hold, not the
# tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
set(CPACK_PACKAGE_NAME frothex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${FROTHEX_DEVELOPER}")
set(CPACK_PACKAGE_CONTACT "The Frothex developers <frothex@example.org>"
    CACHE STRING "The packages' maintainer: name and address")
set(CPACK_PACKAGE_HOMEPAGE_URL ${FROTHEX_HOMEPAGE})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL game server)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME frothex)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS
    "libsdl2-image-2.0-0, libsdl2-mixer-2.0-0, libcurl4 | libcurl3-gnutls")
set(CPACK_COMPONENT_GAME_DESCRIPTION
    "card game of combinations against a draining beer mug
Eighteen field piles lie in three heaps over a deck and an open card. Pick
three open cards at a time: three that make a combination (one suit, a run of
three, or one value, with two jokers in the pack) score and leave the table.
Clear the field level by level before the beer mug runs dry; a QuickHand bonus
rewards speed. A hall of fame, and online tournaments synchronised with a
tournament server (package frothex-server).")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME frothex-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_SUGGESTS "nginx, postgresql")
set(CPACK_COMPONENT_SERVER_DESCRIPTION
    "tournament server of the Frothex card game
The game server that Frothex synchronises its online tournaments with: it keeps
accounts, tournaments and each player's best result in SQLite or PostgreSQL,
shows the standings to browsers and as JSON, and serves HTTP or HTTPS. Comes
with a hardened systemd unit, frothex-server.service.")
set(FROTHEX_CONFFILES ${CMAKE_BINARY_DIR}/packaging/server/conffiles)
file(WRITE ${FROTHEX_CONFFILES} "/etc/default/frothex-server\n")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA ${FROTHEX_CONFFILES})

include(CPack)
