# The answer-line editor: key sequences to line, cursor, mode and bells,
# tested without a terminal.
add_executable(answer_editor_test
  ${CMAKE_CURRENT_LIST_DIR}/answer_editor_test.cpp
)
target_link_libraries(answer_editor_test PRIVATE morvel_forms GTest::gtest_main)
gtest_discover_tests(answer_editor_test)
