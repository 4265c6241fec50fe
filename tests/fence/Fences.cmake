# Every layer's fence holds: with the include path its own library compiles with, a header of
# its own folder is found, and a header of a layer it does not link is not; above the platform,
# SDL, SQLite and curl headers stop the compiler. One test a row: LAYER OWN_HEADER FORBIDDEN.
function(frothex_fence_test layer own forbidden)
    string(MAKE_C_IDENTIFIER "${forbidden}" what)
    set(name Layers.${layer}.Fence.${what})
    add_test(NAME ${name}
             COMMAND ${CMAKE_CXX_COMPILER} -std=c++17 -fsyntax-only
                     "-I$<JOIN:$<TARGET_PROPERTY:frothex_${layer},INCLUDE_DIRECTORIES>,;-I>"
                     -include ${own} -include ${forbidden} ${CMAKE_CURRENT_LIST_DIR}/Empty.cpp
             COMMAND_EXPAND_LISTS)
    if(forbidden MATCHES "SDL|sqlite|curl")
        set(expected "stay free of SDL, SQLite and curl")
    else()
        set(expected "${forbidden}: No such file")
    endif()
    set_tests_properties(${name} PROPERTIES PASS_REGULAR_EXPRESSION "${expected}"
                         FAIL_REGULAR_EXPRESSION "${own}: No such file")
endfunction()

set(frothex_fences
    base      base/Str.h                    platform/os/Clock.h
    base      base/Str.h                    SDL2/SDL.h
    rules     rules/Table.h                 base/Str.h
    rules     rules/Table.h                 platform/os/Clock.h
    rules     rules/Table.h                 SDL2/SDL.h
    platform  platform/gapi/GapiSurface.h   engine/Scene.h
    platform  platform/gapi/GapiSurface.h   rules/Table.h
    engine    engine/Scene.h                sound/SoundEffect.h
    engine    engine/Scene.h                app/AppFrame.h
    engine    engine/Scene.h                stores/Settings.h
    engine    engine/Scene.h                rules/Random.h
    engine    engine/Scene.h                SDL.h
    sound     sound/SoundEffect.h           engine/Scene.h
    sound     sound/SoundEffect.h           stores/Settings.h
    sound     sound/SoundEffect.h           SDL_mixer.h
    stores    stores/RegStore.h             sound/Sound.h
    stores    stores/RegStore.h             online/GamePort.h
    stores    stores/RegStore.h             engine/Scene.h
    stores    stores/RegStore.h             sqlite3.h
    online    online/GamePort.h             engine/Scene.h
    online    online/GamePort.h             screens/Screen.h
    online    online/GamePort.h             curl/curl.h
    game      game/GameScene.h              screens/Screen.h
    game      game/GameScene.h              app/AppFrame.h
    game      game/GameScene.h              online/GamePort.h
    game      game/GameScene.h              SDL.h
    screens   screens/Screen.h              app/AppFrame.h
    screens   screens/Screen.h              SDL.h
    app       app/AppFrame.h                sqlite3.h
    app       app/AppFrame.h                SDL2/SDL.h)
while(frothex_fences)
    list(POP_FRONT frothex_fences layer own forbidden)
    frothex_fence_test(${layer} ${own} ${forbidden})
endwhile()

# The table rules link nothing: no library reaches the server through them.
add_test(NAME Rules.LinkNothing COMMAND ${CMAKE_COMMAND} -E echo
         "links: $<TARGET_PROPERTY:frothex_rules,INTERFACE_LINK_LIBRARIES>")
set_tests_properties(Rules.LinkNothing PROPERTIES FAIL_REGULAR_EXPRESSION "SDL|sqlite|SQLite|curl|frothex")
# The platform's libraries stay its own: what links it gets them to link, never to include.
add_test(NAME Layers.PlatformLinksItsLibrariesPrivately COMMAND ${CMAKE_COMMAND} -E echo
         "links: $<TARGET_PROPERTY:frothex_platform,INTERFACE_LINK_LIBRARIES>"
         "includes: $<TARGET_PROPERTY:frothex_platform,INTERFACE_INCLUDE_DIRECTORIES>")
set_tests_properties(Layers.PlatformLinksItsLibrariesPrivately PROPERTIES
    PASS_REGULAR_EXPRESSION "LINK_ONLY:SDL2::SDL2"
    FAIL_REGULAR_EXPRESSION "includes: [^\n]*(SDL|sqlite|curl)")
