# The screen model, glyphs and renderer (checked on a terminal emulator,
# libvterm), and the console facade over a scripted device.
if(NOT VTERM_FOUND)
  morvel_unbuilt_test(console_screen_test libvterm-dev)
  return()
endif()
add_executable(console_screen_test
  ${CMAKE_CURRENT_LIST_DIR}/capabilities_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/glyphs_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cursor_moves_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/renderer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console_test.cpp
)
target_include_directories(console_screen_test PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(console_screen_test PRIVATE morvel_console PkgConfig::VTERM GTest::gtest_main)
# A developer's NO_COLOR would take the colours out of the entries under test.
gtest_discover_tests(console_screen_test PROPERTIES ENVIRONMENT "NO_COLOR=")

# Terminfo entries of kinds the database lacks, compiled for the tests.
find_program(TIC tic REQUIRED)
set(fixture_terminfo ${CMAKE_CURRENT_BINARY_DIR}/terminfo)
add_custom_command(
  OUTPUT ${fixture_terminfo}/m/morvel-no-region
  COMMAND ${CMAKE_COMMAND} -E make_directory ${fixture_terminfo}
  COMMAND ${TIC} -x -o ${fixture_terminfo} ${CMAKE_CURRENT_LIST_DIR}/fixture_terms.ti
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/fixture_terms.ti
  COMMENT "Compiling the tests' terminfo entries")
add_custom_target(fixture_terminfo DEPENDS ${fixture_terminfo}/m/morvel-no-region)
add_dependencies(console_screen_test fixture_terminfo)
target_compile_definitions(console_screen_test PRIVATE MORVEL_FIXTURE_TERMINFO="${fixture_terminfo}")
