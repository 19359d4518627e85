# Test helpers: every suite links the shared test main, which gives each test
# process a temporary root of its own for documents, caches and TMPDIR.
if(ZT_BUILD_TESTS)
    enable_testing()
    find_package(GTest REQUIRED)
    set(ZT_TEST_LIST_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ZebtownTestList.cmake)
    include(GoogleTest)
endif()
# A process per suite, not per test: starting a test program, its test main
# and its temporary root cost most of a test's time.
option(ZT_TEST_SUITE_PROCESSES "CTest runs each test suite in one process, not each test" ON)

# zt_add_test(NAME [GL] SOURCES... LIBS ...)
# GL: the suite makes GL contexts. A GL call without a current context
# fails the test that made it (core/tests/GLCallGuard.cpp). Its tests carry the CTest label "gl" and
# render with Mesa's software rasteriser on two threads (none under the
# address sanitizer, whose exit-time leak scan the rasteriser's threads
# crash, nor under the thread sanitizer, which cannot see the uninstrumented
# driver's own synchronisation and reports races inside it), so that `ctest -j` on two cores stays fast and a machine with a GPU
# renders the same pixels.
function(zt_add_test name)
    if(NOT ZT_BUILD_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "GL" "" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_SOURCES)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} zt_testmain GTest::gtest GTest::gmock)
    zt_test_build_settings(${name})
    set(properties "")
    if(ARG_GL)
        # Every GL call of the suite passes a check for a current context.
        target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/core/tests/GLCallGuard.cpp)
        target_link_libraries(${name} PRIVATE zt_glrecorder)
        # The software rasteriser draws on the drawing thread, as the program
        # has it draw: its own threads could write into a frame's fence after
        # the frame's finish had freed it.
        set(threads 0)
        # Two properties of one entry each: a list value would not survive
        # the discovery script.
        list(APPEND properties LABELS gl ENVIRONMENT "LP_NUM_THREADS=${threads}"
             ENVIRONMENT_MODIFICATION "LIBGL_ALWAYS_SOFTWARE=set:1")
    endif()
    # The list `./zebtown test --whole` runs: each program once, whole, in
    # one process, with the environment CTest gives its tests.
    set(environment "")
    if(ARG_GL)
        set(environment "LP_NUM_THREADS=${threads} LIBGL_ALWAYS_SOFTWARE=1")
    endif()
    set_property(GLOBAL APPEND_STRING PROPERTY ZT_TEST_PROGRAMS
        "${name}\t$<TARGET_FILE:${name}>\t${CMAKE_CURRENT_BINARY_DIR}\t${environment}\n")
    if(NOT ZT_TEST_SUITE_PROCESSES)
        gtest_discover_tests(${name}
            DISCOVERY_MODE PRE_TEST
            PROPERTIES TIMEOUT 120 ${properties}
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        return()
    endif()
    # CTest lists the program's tests before it runs them (as GoogleTest's
    # discovery before the tests does) and runs each suite in one process
    # (cmake/ZebtownTestList.cmake).
    set(property_text "")
    foreach(item IN LISTS properties)
        string(APPEND property_text " [=[${item}]=]")
    endforeach()
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
    file(GENERATE OUTPUT ${include_file} CONTENT
"if(EXISTS [==[$<TARGET_FILE:${name}>]==])
    if(NOT EXISTS [==[${list_file}]==] OR
       NOT [==[${list_file}]==] IS_NEWER_THAN [==[$<TARGET_FILE:${name}>]==] OR
       NOT [==[${list_file}]==] IS_NEWER_THAN [==[${ZT_TEST_LIST_SCRIPT}]==] OR
       NOT [==[${list_file}]==] IS_NEWER_THAN \${CMAKE_CURRENT_LIST_FILE})
        include([==[${ZT_TEST_LIST_SCRIPT}]==])
        zt_list_suites([==[$<TARGET_FILE:${name}>]==] [==[${CMAKE_CURRENT_BINARY_DIR}]==] [==[${list_file}]==]
                       PROPERTIES [==[${property_text}]==])
    endif()
    include([==[${list_file}]==])
else()
    add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)
endif()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# zt_program_test_part(PROGRAM TEST SOURCES...): SOURCES join the test
# program PROGRAM (made by the caller), and the CTest test TEST runs PROGRAM
# with only the suites SOURCES define, in a process of its own. Program tests
# whose runs each need a process of their own share one program this way: a
# program of their own each parsed the game's headers again and linked the
# game again (the thirteen programs of the headless runs and the in-process
# play: their batches took 47 and 48 CPU-seconds in two runs on a pinned core
# of a busy machine, the one batch of the same sources 10 and 9). A suite may
# belong to one part only.
function(zt_program_test_part program test)
    set(suites "")
    foreach(source ${ARGN})
        get_filename_component(path ${source} ABSOLUTE)
        # A source's new suite changes its part's filter.
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
        file(STRINGS ${path} lines REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)[ \t]*\\([ \t]*[A-Za-z_][A-Za-z_0-9]*")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[ \t]*[A-Z_]+[ \t]*\\([ \t]*([A-Za-z_][A-Za-z_0-9]*).*$" "\\1" suite "${line}")
            list(APPEND suites ${suite})
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES suites)
    if(NOT suites)
        message(FATAL_ERROR "${test}: no test suite found in ${ARGN}")
    endif()
    get_property(taken TARGET ${program} PROPERTY ZT_PART_SUITES)
    set(filter "")
    foreach(suite IN LISTS suites)
        if(suite IN_LIST taken)
            message(FATAL_ERROR "${test}: the suite ${suite} is in another part of ${program} already")
        endif()
        # A parameterised suite runs as Prefix/Suite.
        list(APPEND filter "${suite}.*" "*/${suite}.*")
    endforeach()
    set_property(TARGET ${program} APPEND PROPERTY ZT_PART_SUITES ${suites})
    target_sources(${program} PRIVATE ${ARGN})
    list(JOIN filter ":" filter)
    add_test(NAME ${test} COMMAND ${program} --gtest_filter=${filter})
    get_property(checked TARGET ${program} PROPERTY ZT_PARTS_CHECKED)
    if(NOT checked)
        # Once the folder has added every part: the program lists no test that
        # no part runs.
        # (A deferred call's arguments are read when it runs: the name goes in as text.)
        cmake_language(EVAL CODE "cmake_language(DEFER CALL zt_program_test_parts_check [[${program}]])")
        set_property(TARGET ${program} PROPERTY ZT_PARTS_CHECKED TRUE)
    endif()
endfunction()

# After the build of a program of program tests: fails the build when the
# program has a test outside every part's suites (one defined through a
# macro of its own, say), which no CTest test would run.
function(zt_program_test_parts_check program)
    get_property(suites TARGET ${program} PROPERTY ZT_PART_SUITES)
    set(filter "")
    foreach(suite IN LISTS suites)
        list(APPEND filter "${suite}.*" "*/${suite}.*")
    endforeach()
    list(JOIN filter ":" filter)
    # The program's path from its folder and name: $<TARGET_FILE> in its own
    # command would make the program depend on itself in the target graph.
    add_custom_command(TARGET ${program} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE_DIR:${program}>/$<TARGET_FILE_NAME:${program}> -DFILTER=${filter}
                -P ${ZT_PROGRAM_PARTS_SCRIPT}
        VERBATIM)
endfunction()
set(ZT_PROGRAM_PARTS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ZebtownProgramParts.cmake)

# Writes the test programs' list once every folder has added its own.
function(zt_write_test_programs)
    get_property(programs GLOBAL PROPERTY ZT_TEST_PROGRAMS)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/test-programs.txt CONTENT "${programs}")
endfunction()
if(ZT_BUILD_TESTS)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zt_write_test_programs)
endif()

# zt_add_benchmark(NAME SOURCES... LIBS ...): never run by the tests, so not
# built by them either: the target `benchmarks` (which `./zebtown build`
# builds) builds every benchmark program.
function(zt_add_benchmark name)
    if(NOT ZT_BUILD_BENCHMARKS)
        return()
    endif()
    find_package(benchmark REQUIRED)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark_main)
    zt_benchmark_program(${name})
    # The list `./zebtown bench` runs, in the order the programs are added.
    set_property(GLOBAL APPEND_STRING PROPERTY ZT_BENCH_PROGRAMS "${name}\t$<TARGET_FILE:${name}>\n")
endfunction()

# Writes the benchmark programs' list once every folder has added its own.
function(zt_write_bench_programs)
    get_property(programs GLOBAL PROPERTY ZT_BENCH_PROGRAMS)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/bench-programs.txt CONTENT "${programs}")
endfunction()
if(ZT_BUILD_BENCHMARKS)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zt_write_bench_programs)
endif()

# zt_benchmark_program(NAME): NAME is built with the benchmarks.
function(zt_benchmark_program name)
    if(NOT TARGET benchmarks)
        add_custom_target(benchmarks)
    endif()
    add_dependencies(benchmarks ${name})
endfunction()

# zt_add_fuzz(SOURCE LIBS ...): a libFuzzer target when ZT_FUZZ is on (clang);
# otherwise, in the test build, a part of the one replay program (fuzz_replay)
# and a test that replays the kept corpus in fuzz-corpus/<Name> beside the
# source once through the target's entry point.
function(zt_add_fuzz source)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    get_filename_component(stem ${source} NAME_WE)
    string(REGEX REPLACE "_fuzz$" "" name ${stem})
    get_filename_component(dir ${source} DIRECTORY)
    set(corpus ${dir}/fuzz-corpus/${name})
    if(ZT_FUZZ)
        add_executable(${name}_fuzz ${source})
        target_link_libraries(${name}_fuzz PRIVATE ${ARG_LIBS})
        target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
        set_target_properties(${name}_fuzz PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    elseif(TARGET fuzz_replay)
        set_property(GLOBAL APPEND PROPERTY ZT_FUZZ_REPLAY_SOURCES ${source})
        set_property(GLOBAL APPEND PROPERTY ZT_FUZZ_REPLAY_NAMES ${name})
        target_link_libraries(fuzz_replay PRIVATE ${ARG_LIBS})
        add_test(NAME ${name}_corpus COMMAND $<TARGET_FILE:fuzz_replay> ${name} ${corpus})
        # A replay takes seconds, the largest a minute on two busy cores:
        # started before the suites (CTest runs the costliest first), it
        # never ends the test run alone.
        set_tests_properties(${name}_corpus PROPERTIES TIMEOUT 300 COST 10)
    endif()
endfunction()

# zt_fuzz_programs(NAME OUT): the programs that compile fuzz target NAME's
# source, for the settings its source needs: its fuzzer, or the replay
# program, whose settings then hold for every target's source in it.
function(zt_fuzz_programs name out)
    set(programs "")
    foreach(program ${name}_fuzz fuzz_replay)
        if(TARGET ${program})
            list(APPEND programs ${program})
        endif()
    endforeach()
    set(${out} ${programs} PARENT_SCOPE)
endfunction()

# The replay program: each fuzz source compiled once with its entry point
# renamed after its target, the sources in batches like a unity build's (one
# per source without ZT_UNITY), and a table of the entries for the driver.
# Every fuzz target's program of its own would parse the headers of the code
# under it again and link the libraries again.
if(ZT_BUILD_TESTS AND NOT ZT_FUZZ)
    add_executable(fuzz_replay ${PROJECT_SOURCE_DIR}/core/tests/FuzzReplayMain.cpp)
    target_include_directories(fuzz_replay PRIVATE ${PROJECT_SOURCE_DIR}/core/tests)
    set_target_properties(fuzz_replay PROPERTIES UNITY_BUILD OFF)
    zt_test_code_settings(fuzz_replay)
endif()

function(zt_write_fuzz_replay)
    get_property(sources GLOBAL PROPERTY ZT_FUZZ_REPLAY_SOURCES)
    get_property(names GLOBAL PROPERTY ZT_FUZZ_REPLAY_NAMES)
    if(NOT sources)
        set_target_properties(fuzz_replay PROPERTIES EXCLUDE_FROM_ALL ON)
        return()
    endif()
    if(ZT_UNITY)
        set(batch_size ${ZT_FUZZ_REPLAY_BATCH_SIZE})
    else()
        set(batch_size 1)
    endif()
    set(dir ${CMAKE_BINARY_DIR}/fuzz-replay-sources)
    set(declarations "")
    set(table "")
    set(header "// Made by the build (cmake/ZebtownTesting.cmake): fuzz sources of the replay program.\n")
    set(batch "${header}")
    set(batches "")
    set(index 0)
    list(LENGTH sources count)
    foreach(source name IN ZIP_LISTS sources names)
        # A target's name may hold characters a C name cannot.
        string(MAKE_C_IDENTIFIER "${name}" id)
        string(APPEND batch
            "#define LLVMFuzzerTestOneInput ZtFuzzReplay_${id}\n"
            "#define LLVMFuzzerInitialize ZtFuzzReplayInitialize_${id}\n"
            "#include \"${source}\"\n"
            "#undef LLVMFuzzerTestOneInput\n"
            "#undef LLVMFuzzerInitialize\n")
        string(APPEND declarations "extern \"C\" int ZtFuzzReplay_${id}(const uint8_t* data, size_t size);\n")
        string(APPEND table "    {\"${name}\", &ZtFuzzReplay_${id}},\n")
        math(EXPR index "${index} + 1")
        math(EXPR remainder "${index} % ${batch_size}")
        if(remainder EQUAL 0 OR index EQUAL count)
            list(LENGTH batches number)
            set(file ${dir}/fuzz_replay_${number}.cpp)
            file(CONFIGURE OUTPUT ${file} CONTENT "${batch}" @ONLY)
            list(APPEND batches ${file})
            set(batch "${header}")
        endif()
    endforeach()
    # Batches of an earlier configuration with more of them.
    file(GLOB written ${dir}/fuzz_replay_*.cpp)
    list(REMOVE_ITEM written ${batches} ${dir}/fuzz_replay_targets.cpp)
    if(written)
        file(REMOVE ${written})
    endif()
    file(CONFIGURE OUTPUT ${dir}/fuzz_replay_targets.cpp CONTENT
        "${header}#include \"FuzzReplay.h\"\n\n${declarations}\nconst FuzzReplayTarget kFuzzReplayTargets[] = {\n${table}};\nconst size_t kFuzzReplayTargetCount = sizeof(kFuzzReplayTargets) / sizeof(kFuzzReplayTargets[0]);\n"
        @ONLY)
    target_sources(fuzz_replay PRIVATE ${batches} ${dir}/fuzz_replay_targets.cpp)
    zt_test_build_settings(fuzz_replay)
    # A corpus test whose name found no target would replay nothing.
    add_test(NAME fuzz_replay_unknown_target COMMAND $<TARGET_FILE:fuzz_replay> no_such_target)
    set_tests_properties(fuzz_replay_unknown_target PROPERTIES TIMEOUT 60
                         PASS_REGULAR_EXPRESSION "no fuzz target named no_such_target")
endfunction()
if(ZT_BUILD_TESTS AND NOT ZT_FUZZ)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zt_write_fuzz_replay)
endif()

# Every *_fuzz.cpp in the given folders becomes a fuzz target over LIBS.
function(zt_folder_fuzzers)
    cmake_parse_arguments(ARG "" "" "DIRS;LIBS" ${ARGN})
    foreach(dir ${ARG_DIRS})
        file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_fuzz.cpp)
        foreach(source ${found})
            zt_add_fuzz(${source} LIBS ${ARG_LIBS})
        endforeach()
    endforeach()
endfunction()

# The target graph is the architecture, so a test fails on any cycle in it
# and on any include of a header outside the including target's link
# closure; two more tests run the checkers on small trees of their own.
if(ZT_BUILD_TESTS)
    # The system interpreter first: a version manager's shim on the PATH costs
    # a second or more at every start.
    find_program(ZT_PYTHON3 python3 HINTS /usr/bin REQUIRED)
    set(ZT_GRAPH_CHECKER ${PROJECT_SOURCE_DIR}/tools/targetgraph/check_cycles.py)
    add_test(NAME target_graph
        COMMAND ${CMAKE_COMMAND}
            -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DSCRATCH_DIR=${CMAKE_BINARY_DIR}/target-graph
            -DGENERATOR=${CMAKE_GENERATOR}
            -DC_COMPILER=${CMAKE_C_COMPILER}
            -DCXX_COMPILER=${CMAKE_CXX_COMPILER}
            -DBENCHMARKS=${ZT_BUILD_BENCHMARKS}
            -DPYTHON=${ZT_PYTHON3}
            -DCHECKER=${ZT_GRAPH_CHECKER}
            -DINCLUDE_CHECKER=${PROJECT_SOURCE_DIR}/tools/targetgraph/check_includes.py
            -DSOURCES_WRITER=${PROJECT_SOURCE_DIR}/cmake/WriteTargetSources.cmake
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckTargetGraph.cmake)
    set_tests_properties(target_graph PROPERTIES TIMEOUT 120)
    add_test(NAME target_graph_selftest
        COMMAND ${ZT_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/targetgraph/check_cycles_test.py)
    set_tests_properties(target_graph_selftest PROPERTIES TIMEOUT 120)
    add_test(NAME target_graph_includes_selftest
        COMMAND ${ZT_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/targetgraph/check_includes_test.py)
    set_tests_properties(target_graph_includes_selftest PROPERTIES TIMEOUT 120)
    # The build-time report's table of steps by part.
    add_test(NAME buildtime_steps COMMAND ${PROJECT_SOURCE_DIR}/tools/buildtime_steps_test.sh)
    set_tests_properties(buildtime_steps PROPERTIES TIMEOUT 60)
    # The table of `./zebtown bench` over kept outputs of made-up programs.
    add_test(NAME bench_table COMMAND ${PROJECT_SOURCE_DIR}/tools/bench_table_test.sh)
    set_tests_properties(bench_table PROPERTIES TIMEOUT 60 ENVIRONMENT "PYTHON=${ZT_PYTHON3}")
endif()
