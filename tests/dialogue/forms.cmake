# The number forms, the conversion of a typed item and the item rules: pure
# functions, tested without a terminal.
add_executable(forms_test
  ${CMAKE_CURRENT_LIST_DIR}/number_forms_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/number_conversion_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/answer_item_test.cpp
)
target_link_libraries(forms_test PRIVATE morvel_forms GTest::gtest_main)
gtest_discover_tests(forms_test)
