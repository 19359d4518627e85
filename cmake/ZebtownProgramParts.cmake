# Run after a program of program tests is built (zt_program_test_part): the
# build fails when the program has a test that none of its parts' suites
# (FILTER, GoogleTest's filter of them all) takes in, as no CTest test would
# run it.
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests "--gtest_filter=-${FILTER}"
                TIMEOUT 60 RESULT_VARIABLE listed OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
if(NOT listed EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} could not list its tests (${listed}): ${errors}")
endif()
if(listing MATCHES "(^|\n)[^ \n][^\n]*\\.")
    message(FATAL_ERROR "${PROGRAM} has tests in no part's suites, so no CTest test runs them; "
                        "each part's suites are the TEST lines of its sources:\n${listing}")
endif()
