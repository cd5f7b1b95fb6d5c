# norvo_link_whole(target lib...): component types and engine services register themselves from
# static initialisers, so their libraries are linked whole or the linker would drop the
# registrations. Linking the game whole also links every engine service whole. Each archive is
# named once inside one --whole-archive group (naming one twice would define its symbols twice);
# the ordinary links that follow only bring the usage requirements.
function(norvo_link_whole target)
  set(libs ${ARGN})
  if("norvo_game" IN_LIST libs)
    get_target_property(services norvo_platform INTERFACE_LINK_LIBRARIES)
    list(APPEND libs ${services})
  endif()
  list(REMOVE_DUPLICATES libs)
  set(files "")
  foreach(lib ${libs})
    # The interface list also holds CMake's directory markers ("::@..."); only targets count.
    if(lib MATCHES "^::@" OR NOT TARGET ${lib})
      continue()
    endif()
    target_link_libraries(${target} PRIVATE ${lib})
    string(APPEND files " $<TARGET_FILE:${lib}>")
  endforeach()
  target_link_options(${target} PRIVATE "SHELL:-Wl,--whole-archive${files} -Wl,--no-whole-archive")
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
