# The screen model, glyphs and renderer (checked on a terminal emulator), and
# the console facade over a scripted device.
add_executable(console_screen_test
  ${CMAKE_CURRENT_LIST_DIR}/capabilities_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/glyphs_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/renderer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console_test.cpp
)
target_include_directories(console_screen_test PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(console_screen_test PRIVATE morvel_console PkgConfig::VTERM GTest::gtest_main)
# A developer's NO_COLOR would take the colours out of the entries under test.
gtest_discover_tests(console_screen_test PROPERTIES ENVIRONMENT "NO_COLOR=")
