# Every test has a time limit, so that a deadlock fails its test instead of hanging the suite.
# ctest applies no limit of its own, and a test's TIMEOUT can only be set in the directory that adds
# it: each CMakeLists.txt that adds tests calls sty_test_timeouts() once, and the check at the end
# of the configure step refuses a directory that adds tests without it.
set(STY_TEST_TIMEOUT 600 CACHE STRING
    "Seconds a test may run before ctest stops it and fails it, unless it sets its own TIMEOUT")

function(_sty_apply_test_timeouts)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} TIMEOUT timeout)
    if(NOT timeout)
      set_tests_properties(${test} PROPERTIES TIMEOUT ${STY_TEST_TIMEOUT})
    endif()
  endforeach()
endfunction()

# At the end of the calling directory, every test it added without a TIMEOUT gets STY_TEST_TIMEOUT.
function(sty_test_timeouts)
  get_property(scheduled DIRECTORY PROPERTY STY_TEST_TIMEOUTS)
  if(NOT scheduled)
    set_property(DIRECTORY PROPERTY STY_TEST_TIMEOUTS ON)
    cmake_language(DEFER CALL _sty_apply_test_timeouts)
  endif()
endfunction()

function(_sty_check_test_timeouts directory)
  get_property(tests DIRECTORY ${directory} PROPERTY TESTS)
  get_property(scheduled DIRECTORY ${directory} PROPERTY STY_TEST_TIMEOUTS)
  if(tests AND NOT scheduled)
    message(FATAL_ERROR "${directory} adds tests (${tests}) without a time limit: call "
                        "sty_test_timeouts() in its CMakeLists.txt")
  endif()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    _sty_check_test_timeouts(${subdirectory})
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _sty_check_test_timeouts ${PROJECT_SOURCE_DIR})
