# Runs the content lint over the published tree. With FAIL_BUILD on, a broken
# contract stops the build; otherwise the failures are shown as a warning.
execute_process(COMMAND ${ZCONTENT} lint ${PUBLISHED} ${CONTRACTS} RESULT_VARIABLE status
                OUTPUT_VARIABLE failures)
if(status EQUAL 0)
    return()
endif()
if(FAIL_BUILD)
    message(FATAL_ERROR "The published content breaks its contracts:\n${failures}")
endif()
message(WARNING "The published content breaks its contracts (not failing the build):\n${failures}")
