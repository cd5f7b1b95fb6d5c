# norvo_link_whole(target lib...): component types register themselves from static initialisers,
# so their libraries are linked whole or the linker would drop the registrations.
function(norvo_link_whole target)
  foreach(lib ${ARGN})
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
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
