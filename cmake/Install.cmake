# What cmake --install puts where (CMAKE_INSTALL_PREFIX, DESTDIR): the programs, the desktop's
# menu entry with its icons and metainfo, and a manual page for each program, made from its
# --help by help2man.
include(GNUInstallDirs)

set(FROTHEX_APP_ID com.qorvel.frothex)
set(FROTHEX_RELEASE_DATE 2026-12-21)
# The software centres fetch the screenshot from here; a packager sets the real address.
set(FROTHEX_SCREENSHOT_URL "https://frothex.invalid/screenshots/frothex-table.png"
    CACHE STRING "Where the metainfo's screenshot of the game's table is published")

set(FROTHEX_DESKTOP_OUT ${CMAKE_BINARY_DIR}/desktop)
configure_file(${CMAKE_SOURCE_DIR}/desktop/${FROTHEX_APP_ID}.metainfo.xml.in
               ${FROTHEX_DESKTOP_OUT}/${FROTHEX_APP_ID}.metainfo.xml @ONLY)

install(TARGETS frothex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET frothex-server)
    install(TARGETS frothex-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The menu entry starts the program by its full path, so it is made when the install's prefix
# (which cmake --install --prefix may change) is known.
install(CODE "
    set(FROTHEX_APP_ID ${FROTHEX_APP_ID})
    set(CMAKE_INSTALL_FULL_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    configure_file(${CMAKE_SOURCE_DIR}/desktop/${FROTHEX_APP_ID}.desktop.in
                   ${FROTHEX_DESKTOP_OUT}/${FROTHEX_APP_ID}.desktop @ONLY)")
install(FILES ${FROTHEX_DESKTOP_OUT}/${FROTHEX_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${FROTHEX_DESKTOP_OUT}/${FROTHEX_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/desktop/icons/hicolor
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

find_program(FROTHEX_HELP2MAN help2man)
if(NOT FROTHEX_HELP2MAN)
    message(WARNING "help2man is missing (apt-get install help2man): no manual pages")
endif()

# The manual page of a program target, built with it and installed in the section's folder.
function(frothex_manual target section description)
    if(NOT FROTHEX_HELP2MAN)
        return()
    endif()
    set(page ${CMAKE_BINARY_DIR}/man/${target}.${section})
    add_custom_command(OUTPUT ${page}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        COMMAND ${FROTHEX_HELP2MAN} --no-info --section=${section} --name=${description}
                --output=${page} $<TARGET_FILE:${target}>
        DEPENDS ${target}
        COMMENT "Manual page of ${target}"
        VERBATIM)
    add_custom_target(${target}-manual ALL DEPENDS ${page})
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()

frothex_manual(frothex 6 "a card game")
if(TARGET frothex-server)
    frothex_manual(frothex-server 1 "the tournament server of Frothex")
endif()

# The browser's game, where tools/web.sh has built it; frothex-server serves it at /play/.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/build-web/play/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/frothex/play OPTIONAL)
