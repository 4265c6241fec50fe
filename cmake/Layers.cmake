# The game's layers, one static library each, named after its folder under src/ (frothex_base
# builds src/base). A layer's link line is its arrows: it sees the headers of its own folder and
# of the layers it links, nothing else, because its include path holds only its folder (staged
# in the build tree) and those of its links. Every layer but the platform also has a fence in
# front: a folder where every SDL, SQLite and curl header resolves to one that stops the
# compiler, so only src/platform can include them.

# The fence: every SDL header under its own name and under SDL2/, curl's under curl/, SQLite's.
set(FROTHEX_FENCE_DIR ${CMAKE_BINARY_DIR}/layer-fence)
file(REMOVE_RECURSE ${FROTHEX_FENCE_DIR})
set(fenced sqlite3.h sqlite3ext.h)
set(sdl_dirs "")
foreach(target SDL2::SDL2 SDL2_image::SDL2_image SDL2_mixer::SDL2_mixer)
    get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
    foreach(dir IN LISTS dirs)
        if(dir MATCHES "SDL2$")
            list(APPEND sdl_dirs ${dir})
        endif()
    endforeach()
endforeach()
file(GLOB sdl_headers /usr/include/SDL2/*.h)
foreach(dir IN LISTS sdl_dirs)
    file(GLOB more ${dir}/*.h)
    list(APPEND sdl_headers ${more})
endforeach()
foreach(header IN LISTS sdl_headers)
    get_filename_component(name ${header} NAME)
    list(APPEND fenced ${name} SDL2/${name})
endforeach()
file(GLOB curl_headers /usr/include/curl/*.h /usr/include/*/curl/*.h)
foreach(header IN LISTS curl_headers)
    get_filename_component(name ${header} NAME)
    list(APPEND fenced curl/${name})
endforeach()
list(REMOVE_DUPLICATES fenced)
list(LENGTH fenced fenced_count)
if(fenced_count LESS 20)
    message(FATAL_ERROR "the fence around the layers found no SDL headers")
endif()
foreach(header IN LISTS fenced)
    file(WRITE ${FROTHEX_FENCE_DIR}/${header}
        "#error \"the layers above src/platform stay free of SDL, SQLite and curl\"\n")
endforeach()

# frothex_layer(FOLDER [LINKS layer...] [EXCLUDE file...]): the library frothex_FOLDER from
# src/FOLDER/**.cpp, seeing FOLDER/ and what the linked layers see. PLATFORM: no fence.
function(frothex_layer folder)
    cmake_parse_arguments(LAYER "PLATFORM" "" "LINKS;EXCLUDE" ${ARGN})
    set(dir ${CMAKE_SOURCE_DIR}/src/${folder})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "/src/platform/web/")  # the browser's build only
    foreach(file IN LISTS LAYER_EXCLUDE)
        list(REMOVE_ITEM sources ${dir}/${file})
    endforeach()
    set(stage ${CMAKE_BINARY_DIR}/layer-include/${folder})
    file(REMOVE_RECURSE ${stage})
    file(MAKE_DIRECTORY ${stage})
    file(CREATE_LINK ${dir} ${stage}/${folder} SYMBOLIC)
    set(target frothex_${folder})
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${stage})
    set(links "")
    foreach(layer IN LISTS LAYER_LINKS)
        list(APPEND links frothex_${layer})
    endforeach()
    target_link_libraries(${target} PUBLIC ${links})
    if(NOT LAYER_PLATFORM)
        target_include_directories(${target} BEFORE PRIVATE ${FROTHEX_FENCE_DIR})
    endif()
endfunction()

# The floors, bottom up. The rules see only the standard library; the server links them too.
frothex_layer(base)
frothex_layer(rules)
frothex_layer(platform PLATFORM LINKS base)
# SDL and SQLite are linked, privately; SDL_mixer, libcurl and SDL_image are loaded when the
# sound output opens, when the first session opens and when the first picture that is not a GIF
# is read or saved, not linked, so that a start of the game waits for none of them.
target_link_libraries(frothex_platform PRIVATE SDL2::SDL2 SQLite::SQLite3 Threads::Threads
    ${CMAKE_DL_LIBS})
target_include_directories(frothex_platform PRIVATE ${CURL_INCLUDE_DIRS}
    $<TARGET_PROPERTY:SDL2_mixer::SDL2_mixer,INTERFACE_INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:SDL2_image::SDL2_image,INTERFACE_INCLUDE_DIRECTORIES>)
include(cmake/EmbedResources.cmake)
frothex_embed_resources(frothex_platform ${CMAKE_SOURCE_DIR}/resources)

frothex_layer(engine LINKS base platform)
frothex_layer(sound LINKS base platform)
frothex_layer(stores LINKS base platform)
frothex_layer(online LINKS stores)
frothex_layer(game LINKS engine sound stores rules)
frothex_layer(screens LINKS game online)
target_compile_definitions(frothex_screens PUBLIC FROTHEX_VERSION="${PROJECT_VERSION}")
frothex_layer(app LINKS screens EXCLUDE main.cpp)


# The whole game's library, as the game, the tests and the benchmarks link it.
add_library(frothex_core INTERFACE)
target_link_libraries(frothex_core INTERFACE frothex_app)
