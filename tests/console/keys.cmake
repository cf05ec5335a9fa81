# The key decoder: byte sequences of each terminal family, split reads, the
# lone Esc's timing, broken sequences and UTF-8, and what terminals send on
# their own; ESCDELAY's reading.
add_executable(key_decoder_test
  ${CMAKE_CURRENT_LIST_DIR}/key_decoder_forms_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_decoder_stream_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_decoder_reports_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/escape_wait_test.cpp
)
target_link_libraries(key_decoder_test PRIVATE morvel_keys GTest::gtest_main)
gtest_discover_tests(key_decoder_test)
