# What cmake --install puts where (CMAKE_INSTALL_PREFIX, DESTDIR), in two components that
# become the two packages: `game` (the game, its menu entry, icons, metainfo, manual page and
# documents) and `server` (the tournament server, its manual page, its systemd unit with the
# unit's settings, and documents). Nothing is written into the build folder at install time:
# the files that name the install's prefix are written straight to their place.
include(GNUInstallDirs)

set(FROTHEX_APP_ID com.qorvel.frothex)
set(FROTHEX_RELEASE_DATE 2026-12-21)
set(FROTHEX_DEVELOPER "The Frothex developers")
set(FROTHEX_DEVELOPER_ID com.qorvel)
set(FROTHEX_HOMEPAGE "https://frothex.example.org/"
    CACHE STRING "The project's home page, named in the metainfo and the packages")
# Debian keeps games in /usr/games; another system may want bin.
set(FROTHEX_GAMEDIR games CACHE STRING "Where the game goes, below the install's prefix")

set(FROTHEX_DESKTOP_OUT ${CMAKE_BINARY_DIR}/desktop)
configure_file(${CMAKE_SOURCE_DIR}/desktop/${FROTHEX_APP_ID}.metainfo.xml.in
               ${FROTHEX_DESKTOP_OUT}/${FROTHEX_APP_ID}.metainfo.xml @ONLY)

install(TARGETS frothex RUNTIME DESTINATION ${FROTHEX_GAMEDIR} COMPONENT game)
install(TARGETS frothex-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)

# At install time: configures template (its @FROTHEX_PREFIX@, @FROTHEX_GAMEDIR@, @FROTHEX_BINDIR@
# and @FROTHEX_SYSCONFDIR@ from the install's prefix) into the folder that folder_code names (a
# CMake expression of those), as a file of that name.
function(frothex_install_configured template folder_code name component)
    install(CODE "
        set(FROTHEX_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
        set(FROTHEX_GAMEDIR \"\${CMAKE_INSTALL_PREFIX}/${FROTHEX_GAMEDIR}\")
        set(FROTHEX_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
        # A package for /usr keeps its settings in /etc and its units where systemd looks.
        if(FROTHEX_PREFIX STREQUAL \"/usr\")
            set(FROTHEX_SYSCONFDIR /etc)
            set(FROTHEX_UNITDIR /lib/systemd/system)
        else()
            set(FROTHEX_SYSCONFDIR \"\${FROTHEX_PREFIX}/etc\")
            set(FROTHEX_UNITDIR \"\${FROTHEX_PREFIX}/lib/systemd/system\")
        endif()
        set(FROTHEX_APP_ID ${FROTHEX_APP_ID})
        set(folder \"\$ENV{DESTDIR}${folder_code}\")
        file(READ \"${template}\" text)
        string(CONFIGURE \"\${text}\" text @ONLY)
        message(STATUS \"Installing: \${folder}/${name}\")
        file(MAKE_DIRECTORY \"\${folder}\")
        file(WRITE \"\${folder}/${name}\" \"\${text}\")
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${folder}/${name}\")"
        COMPONENT ${component})
endfunction()

# The menu entry starts the game by its full path.
frothex_install_configured(${CMAKE_SOURCE_DIR}/desktop/${FROTHEX_APP_ID}.desktop.in
    "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications" ${FROTHEX_APP_ID}.desktop game)
install(FILES ${FROTHEX_DESKTOP_OUT}/${FROTHEX_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/desktop/icons/hicolor
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons COMPONENT game)

frothex_install_configured(${CMAKE_SOURCE_DIR}/deploy/systemd/frothex-server.service.in
    "\${FROTHEX_UNITDIR}" frothex-server.service server)
frothex_install_configured(${CMAKE_SOURCE_DIR}/deploy/systemd/frothex-server.default
    "\${FROTHEX_SYSCONFDIR}/default" frothex-server server)

# The manual pages and the changelog, compressed as Debian ships them (gzip -n: no name or time
# inside, so that the same sources give the same file).
set(FROTHEX_DOC_OUT ${CMAKE_BINARY_DIR}/doc)
function(frothex_gzip source output)
    add_custom_command(OUTPUT ${output}
        COMMAND gzip -n -9 -c ${source} > ${output}
        DEPENDS ${source}
        VERBATIM)
endfunction()

set(FROTHEX_PACKAGE_FILES "")
foreach(page frothex.6 frothex-server.1)
    configure_file(${CMAKE_SOURCE_DIR}/man/${page}.in ${FROTHEX_DOC_OUT}/${page} @ONLY)
    frothex_gzip(${FROTHEX_DOC_OUT}/${page} ${FROTHEX_DOC_OUT}/${page}.gz)
    list(APPEND FROTHEX_PACKAGE_FILES ${FROTHEX_DOC_OUT}/${page}.gz)
endforeach()
frothex_gzip(${CMAKE_SOURCE_DIR}/CHANGELOG ${FROTHEX_DOC_OUT}/changelog.gz)
list(APPEND FROTHEX_PACKAGE_FILES ${FROTHEX_DOC_OUT}/changelog.gz)
add_custom_target(frothex-docs ALL DEPENDS ${FROTHEX_PACKAGE_FILES})

install(FILES ${FROTHEX_DOC_OUT}/frothex.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6
        COMPONENT game)
install(FILES ${FROTHEX_DOC_OUT}/frothex-server.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT server)
function(frothex_install_docs component package)
    set(docs ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package})
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${FROTHEX_DOC_OUT}/changelog.gz
                  ${CMAKE_SOURCE_DIR}/README.md
            DESTINATION ${docs} COMPONENT ${component})
endfunction()
frothex_install_docs(game frothex)
frothex_install_docs(server frothex-server)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/deploy/nginx
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/frothex-server/examples COMPONENT server)

# The browser's game, where tools/web.sh has built it; frothex-server serves it at /play/.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/build-web/play/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/frothex/play COMPONENT server OPTIONAL)


# CMake ends every install by writing its list of the installed files into the build folder. An
# install from a build folder the installer may not write (a read-only tree, or another user's)
# goes without that list instead of failing after all its files are in place. Deferred, so it
# comes after the install rules of every folder.
function(frothex_install_skip_list_when_read_only)
    install(CODE "
        execute_process(COMMAND test -w \"${CMAKE_BINARY_DIR}\" RESULT_VARIABLE writable)
        if(NOT writable EQUAL 0)
            message(STATUS \"The build folder is read-only: no install_manifest.txt\")
            return()
        endif()"
        ALL_COMPONENTS)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL frothex_install_skip_list_when_read_only)

include(${CMAKE_CURRENT_LIST_DIR}/Package.cmake)
