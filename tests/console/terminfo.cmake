# The program's terminfo reader against ncurses' own library (libncurses-dev),
# entry by entry over the system's whole database (ncurses-term for most of
# it), and on entries compiled by tic.
if(NOT TINFO_FOUND OR NOT TERMINFO_INCLUDE_DIR)
  morvel_unbuilt_test(terminfo_reader_test libncurses-dev)
  return()
endif()
add_executable(terminfo_reader_test ${CMAKE_CURRENT_LIST_DIR}/terminfo_reader_test.cpp)
target_include_directories(terminfo_reader_test PRIVATE ${PROJECT_SOURCE_DIR} ${TERMINFO_INCLUDE_DIR})
target_link_libraries(terminfo_reader_test PRIVATE morvel_console PkgConfig::TINFO GTest::gtest_main)
gtest_discover_tests(terminfo_reader_test)
