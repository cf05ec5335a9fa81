# The item rules, and a typed line through them and the number conversion:
# pure functions, tested without a terminal.
add_executable(forms_test
  ${CMAKE_CURRENT_LIST_DIR}/answer_item_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/typed_entries_test.cpp
)
target_link_libraries(forms_test PRIVATE morvel_forms GTest::gtest_main)
gtest_discover_tests(forms_test)
