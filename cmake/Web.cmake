# The game for the browser: the same sources compiled with Emscripten into frothex.js and
# frothex.wasm, beside the page under web/play/. The libraries come from FROTHEX_WEB_PREFIX,
# built from Debian's sources by tools/web-libs.sh. A file of src/platform/web/ stands in for the
# desktop file of the same name anywhere under src/platform/.
set(FROTHEX_WEB_PREFIX "" CACHE PATH "The Emscripten builds of SDL2, SDL2_image, SDL2_mixer, SQLite")
if(NOT EXISTS "${FROTHEX_WEB_PREFIX}/include/SDL2/SDL.h")
    message(FATAL_ERROR "FROTHEX_WEB_PREFIX must name the libraries' prefix (tools/web-libs.sh)")
endif()
# clang, unlike g++, warns of fields that only the desktop copy of a platform file uses.
add_compile_options(-pthread -Wno-unused-private-field)

file(GLOB_RECURSE web_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
list(FILTER web_sources EXCLUDE REGEX "/src/platform/web/")
file(GLOB web_variants CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/*.cpp)
foreach(variant IN LISTS web_variants)
    get_filename_component(name ${variant} NAME)
    list(FILTER web_sources EXCLUDE REGEX "/src/platform/[a-z]+/${name}$")
endforeach()
# libcurl's loader has no browser counterpart: the requests above it go through fetch.
list(FILTER web_sources EXCLUDE REGEX "/src/platform/inet/CurlLibrary.cpp$")
list(APPEND web_sources ${web_variants})

add_executable(frothex ${web_sources})
target_include_directories(frothex PRIVATE ${CMAKE_SOURCE_DIR}/src
    ${FROTHEX_WEB_PREFIX}/include ${FROTHEX_WEB_PREFIX}/include/SDL2)
target_compile_definitions(frothex PRIVATE FROTHEX_VERSION="${PROJECT_VERSION}" FROTHEX_WEB=1)
include(cmake/EmbedResources.cmake)
frothex_embed_resources(frothex ${CMAKE_SOURCE_DIR}/resources)
set(web_libs SDL2_mixer SDL2_image SDL2 modplug sqlite3)
foreach(lib IN LISTS web_libs)
    target_link_libraries(frothex PRIVATE ${FROTHEX_WEB_PREFIX}/lib/lib${lib}.a)
endforeach()
# The window thread is the page's own: it waits for events through Asyncify, never spinning; the
# primary thread, the script and the synchronisation run in workers.
target_link_options(frothex PRIVATE -pthread -sUSE_PTHREADS=1 -sPTHREAD_POOL_SIZE=4
    -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=131072 -sASYNCIFY_IMPORTS=['frothex_wait_for_event']
    -sINITIAL_MEMORY=134217728 -sALLOW_MEMORY_GROWTH=0 -sENVIRONMENT=web,worker
    --js-library ${CMAKE_SOURCE_DIR}/src/platform/web/library.js
    -sFETCH=1 -lidbfs.js -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=1 -sMODULARIZE=0
    -sEXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency'])
set_target_properties(frothex PROPERTIES SUFFIX ".js"
    LINK_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/library.js
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/play)
# The page around the game goes beside it.
file(GLOB web_page CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/page/*)
foreach(file IN LISTS web_page)
    get_filename_component(name ${file} NAME)
    configure_file(${file} ${CMAKE_BINARY_DIR}/play/${name} COPYONLY)
endforeach()
# The installed page's icons are the desktop's.
foreach(size 128 256)
    configure_file(${CMAKE_SOURCE_DIR}/desktop/icons/hicolor/${size}x${size}/apps/com.qorvel.frothex.png
        ${CMAKE_BINARY_DIR}/play/icon-${size}.png COPYONLY)
endforeach()
