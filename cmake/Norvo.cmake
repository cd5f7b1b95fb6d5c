# norvo_link_whole(target lib...): component types and engine services register themselves from
# static initialisers, so their libraries are linked whole or the linker would drop the
# registrations. Every engine library the named ones depend on is linked whole as well: code of
# one library may look up a type of another (the audio service finds the listeners), and the
# game depends on every engine service. Each archive is named once inside one --whole-archive
# group (naming one twice would define its symbols twice); the ordinary links that follow only
# bring the usage requirements.

# Appends `lib` and the project's libraries it depends on, through interface libraries too, to
# the list variable `out`.
function(norvo_library_closure lib out)
  set(seen ${${out}})
  if(lib IN_LIST seen OR NOT TARGET ${lib})
    return()
  endif()
  list(APPEND seen ${lib})
  get_target_property(deps ${lib} INTERFACE_LINK_LIBRARIES)
  if(deps)
    foreach(dep ${deps})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" dep "${dep}")
      if(dep MATCHES "^norvo_")
        norvo_library_closure(${dep} seen)
      endif()
    endforeach()
  endif()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(norvo_link_whole target)
  if(NORVO_SHARED_GAME AND "norvo_game" IN_LIST ARGN)
    target_link_libraries(${target} PRIVATE norvo_game_shared)
    return()
  endif()
  set(libs "")
  foreach(lib ${ARGN})
    norvo_library_closure(${lib} libs)
  endforeach()
  set(files "")
  foreach(lib ${libs})
    get_target_property(kind ${lib} TYPE)
    if(kind STREQUAL "STATIC_LIBRARY")
      target_link_libraries(${target} PRIVATE ${lib})
      string(APPEND files " $<TARGET_FILE:${lib}>")
    endif()
  endforeach()
  target_link_options(${target} PRIVATE "SHELL:-Wl,--whole-archive${files} -Wl,--no-whole-archive")
endfunction()

# norvo_shared_game(): with NORVO_SHARED_GAME, norvo_game_shared holds norvo_game and every engine
# library it depends on, each linked whole, and hands its users their headers, definitions and
# third-party libraries; norvo_link_whole(target norvo_game) then links that one library instead.
# A program must not link one of those static libraries beside it: two copies of a registry
# would each hold half of the types.
function(norvo_shared_game)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/norvo_game_shared.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The game's code comes whole from its static libraries.\n")
  add_library(norvo_game_shared SHARED ${source})
  set(libs "")
  norvo_library_closure(norvo_game libs)
  set(files "")
  foreach(lib ${libs})
    target_include_directories(norvo_game_shared INTERFACE
      $<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(norvo_game_shared INTERFACE
      $<TARGET_PROPERTY:${lib},INTERFACE_COMPILE_DEFINITIONS>)
    get_target_property(deps ${lib} INTERFACE_LINK_LIBRARIES)
    if(deps)
      foreach(dep ${deps})
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" dep "${dep}")
        if(NOT dep MATCHES "^norvo_")
          target_link_libraries(norvo_game_shared PUBLIC ${dep})
        endif()
      endforeach()
    endif()
    get_target_property(kind ${lib} TYPE)
    if(kind STREQUAL "STATIC_LIBRARY")
      add_dependencies(norvo_game_shared ${lib})
      # The archives reach the link as options, which the build tool does not watch: without
      # this a changed library leaves the shared one, and every test, on the old code.
      set_property(TARGET norvo_game_shared APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:${lib}>)
      string(APPEND files " $<TARGET_FILE:${lib}>")
      # The archives come in through a link option, which the build does not see as an input:
      # without this a changed archive would leave the shared library as it was.
      set_property(TARGET norvo_game_shared APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:${lib}>)
    endif()
  endforeach()
  target_link_options(norvo_game_shared PRIVATE "SHELL:-Wl,--whole-archive${files} -Wl,--no-whole-archive")
  # The registrations run when the library loads; a linker that drops unreferenced libraries
  # would drop it from a test that names none of its symbols.
  target_link_options(norvo_game_shared INTERFACE "LINKER:--no-as-needed")
endfunction()

# norvo_test(name LABEL label SOURCES ... LIBS ...): one GoogleTest executable under CTest.
include(GoogleTest)
function(norvo_test name)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS;WHOLE" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(T_WHOLE)
    norvo_link_whole(${name} ${T_WHOLE})
  endif()
  target_compile_definitions(${name} PRIVATE NORVO_DATA_DIR="${NORVO_DATA_DIR}"
                                             NORVO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT})
endfunction()
