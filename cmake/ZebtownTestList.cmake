# Run by CTest before the tests (each program's include file, written by
# zt_add_test): lists a test program's tests and writes the CTest tests that
# run them, each suite in one process, where a process per test cost most of
# a test's time (start, test main, temporary root). A suite the program
# names as alone (`--zt_alone_suites`: it changes state of the process, such
# as its environment, that its neighbours could see) runs one test per
# process. The list is made again only when the program is newer than it.
#
# CTest reads its files under the oldest policies; this one is read under
# the project's (include() keeps them to this file).
cmake_policy(VERSION 3.25)

# zt_list_suites(PROGRAM WORKDIR OUTPUT [PROPERTIES TEXT]): PROPERTIES is set
# on every test as it stands (bracket-quoted by the caller).
function(zt_list_suites program workdir output)
    cmake_parse_arguments(ARG "" "PROPERTIES" "" ${ARGN})
    # Hangs are guarded per test by the test main (ZT_TEST_TIME_LIMIT); a
    # suite's own limit only catches a process that never gets that far.
    set(per_test_limit 120)
    set(longest_limit 3600)

    execute_process(COMMAND "${program}" --gtest_list_tests
                    WORKING_DIRECTORY "${workdir}" TIMEOUT 60
                    RESULT_VARIABLE listed OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
    execute_process(COMMAND "${program}" --zt_alone_suites
                    WORKING_DIRECTORY "${workdir}" TIMEOUT 60
                    RESULT_VARIABLE marked OUTPUT_VARIABLE alone_text ERROR_VARIABLE alone_errors)
    get_filename_component(program_name "${program}" NAME)
    if(NOT listed EQUAL 0 OR NOT marked EQUAL 0)
        # A test that fails shows the listing's failure where a missing
        # program's tests would otherwise vanish from the run.
        file(WRITE "${output}"
            "add_test([==[${program_name}_list]==] [==[${program}]==] --gtest_list_tests)\n"
            "set_tests_properties([==[${program_name}_list]==] PROPERTIES WORKING_DIRECTORY [==[${workdir}]==] WILL_FAIL TRUE)\n")
        message(WARNING "${program_name} could not list its tests (${listed}, ${marked}): ${errors}${alone_errors}")
        return()
    endif()
    string(REPLACE "\n" ";" alone "${alone_text}")
    list(FILTER alone EXCLUDE REGEX "^$")

    set(text "")
    set(suite "")
    set(tests "")
    # One more empty line ends the last suite.
    string(REPLACE ";" "\\;" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}\n")
    foreach(line IN LISTS lines)
        # A parameterised test's value or type follows as a comment.
        string(REGEX REPLACE " +#.*$" "" line "${line}")
        if(line MATCHES "^  (.+)$")
            list(APPEND tests "${CMAKE_MATCH_1}")
            continue()
        endif()
        if(NOT suite STREQUAL "" AND tests)
            # The base name of a parameterised suite (Prefix/Suite) marks it.
            string(REGEX REPLACE "^.*/" "" base "${suite}")
            if(base IN_LIST alone OR suite IN_LIST alone)
                foreach(test IN LISTS tests)
                    string(APPEND text
                        "add_test([==[${suite}.${test}]==] [==[${program}]==] [==[--gtest_filter=${suite}.${test}]==])\n"
                        "set_tests_properties([==[${suite}.${test}]==] PROPERTIES WORKING_DIRECTORY [==[${workdir}]==]"
                        " TIMEOUT ${per_test_limit} ${ARG_PROPERTIES})\n")
                endforeach()
            else()
                list(LENGTH tests count)
                math(EXPR limit "${count} * ${per_test_limit}")
                if(limit GREATER longest_limit)
                    set(limit ${longest_limit})
                endif()
                string(APPEND text
                    "add_test([==[${suite}.*]==] [==[${program}]==] [==[--gtest_filter=${suite}.*]==])\n"
                    "set_tests_properties([==[${suite}.*]==] PROPERTIES WORKING_DIRECTORY [==[${workdir}]==]"
                    " TIMEOUT ${limit} ${ARG_PROPERTIES})\n")
            endif()
        endif()
        set(tests "")
        if(line MATCHES "^([^ ].*)\\.$")
            set(suite "${CMAKE_MATCH_1}")
        else()
            set(suite "")
        endif()
    endforeach()
    file(WRITE "${output}" "${text}")
endfunction()
