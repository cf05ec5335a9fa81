# The real terminal: a probe program driven inside pseudo-terminals. Built
# from the terminal's own sources so it does not wait on the rest of the
# console.
set(terminal_sources
  ${PROJECT_SOURCE_DIR}/console/terminal/terminal.cpp
  ${PROJECT_SOURCE_DIR}/console/terminal/terminal_undo.cpp
  ${PROJECT_SOURCE_DIR}/console/terminal/signals.cpp
  ${PROJECT_SOURCE_DIR}/console/terminal/window_size.cpp
  # The entry's size and whether the type is known.
  ${PROJECT_SOURCE_DIR}/console/screen/capabilities.cpp
)

add_executable(terminal_probe ${CMAKE_CURRENT_LIST_DIR}/terminal_probe.cpp ${terminal_sources})
target_include_directories(terminal_probe PRIVATE ${PROJECT_SOURCE_DIR})
# The notice of an unknown type shows TERM as every message shows a value.
target_link_libraries(terminal_probe PRIVATE morvel_terminfo morvel_messages)

add_executable(terminal_test ${CMAKE_CURRENT_LIST_DIR}/terminal_test.cpp
  ${PROJECT_SOURCE_DIR}/console/terminal/terminal_undo.cpp)
target_include_directories(terminal_test PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(terminal_test PRIVATE
  MORVEL_TERMINAL_PROBE="$<TARGET_FILE:terminal_probe>")
target_link_libraries(terminal_test PRIVATE GTest::gtest_main util)
add_dependencies(terminal_test terminal_probe)
gtest_discover_tests(terminal_test)

# Which signals are caught, in the test's own process.
add_executable(signals_test ${CMAKE_CURRENT_LIST_DIR}/signals_test.cpp
  ${PROJECT_SOURCE_DIR}/console/terminal/signals.cpp
  ${PROJECT_SOURCE_DIR}/console/terminal/terminal_undo.cpp)
target_include_directories(signals_test PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(signals_test PRIVATE GTest::gtest_main)
gtest_discover_tests(signals_test)

# The order a size is taken in where the terminal tells none.
add_executable(window_size_test ${CMAKE_CURRENT_LIST_DIR}/window_size_test.cpp
  ${PROJECT_SOURCE_DIR}/console/terminal/window_size.cpp)
target_include_directories(window_size_test PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(window_size_test PRIVATE GTest::gtest_main)
gtest_discover_tests(window_size_test)
