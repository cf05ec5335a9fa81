# The conversation: the entry routines and the calculator driver, run over a
# scripted device and looked at through a terminal emulator (libvterm).
if(NOT VTERM_FOUND)
  morvel_unbuilt_test(dialogue_test libvterm-dev)
  return()
endif()
add_executable(dialogue_test
  ${CMAKE_CURRENT_LIST_DIR}/entry_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/calculator_test.cpp
)
target_include_directories(dialogue_test PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(dialogue_test PRIVATE morvel_dialogue PkgConfig::VTERM GTest::gtest_main)
gtest_discover_tests(dialogue_test)
