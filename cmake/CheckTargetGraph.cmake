# Configures the source tree afresh in a scratch folder of its own (never the
# live build tree, which other tests use) with --graphviz and the list of every
# target's sources, then fails on any cycle among the project's targets and on
# any include of a header of a target outside the including file's target's
# link closure. Run with cmake -P; the caller passes SOURCE_DIR, SCRATCH_DIR,
# GENERATOR, C_COMPILER, CXX_COMPILER, BENCHMARKS, PYTHON, CHECKER,
# INCLUDE_CHECKER and SOURCES_WRITER.
foreach(required SOURCE_DIR SCRATCH_DIR GENERATOR PYTHON CHECKER INCLUDE_CHECKER SOURCES_WRITER)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "CheckTargetGraph.cmake: ${required} is not set")
    endif()
endforeach()

# A fresh folder each run, so no cache from an older tree hides a change.
file(REMOVE_RECURSE ${SCRATCH_DIR})
file(MAKE_DIRECTORY ${SCRATCH_DIR})
set(graph ${SCRATCH_DIR}/graph/targets.dot)
set(sources ${SCRATCH_DIR}/graph/target-sources.txt)

# The test suites stay on: their shared libraries belong to the graph too.
# Configuring only needs no build, so it takes a second or two.
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${SCRATCH_DIR}/tree -G ${GENERATOR}
            -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
            -DZT_BUILD_TESTS=ON -DZT_BUILD_BENCHMARKS=${BENCHMARKS}
            -DCMAKE_PROJECT_TOP_LEVEL_INCLUDES=${SOURCES_WRITER} -DZT_TARGET_SOURCES_FILE=${sources}
            --graphviz=${graph}
    OUTPUT_VARIABLE configureOutput
    ERROR_VARIABLE configureOutput
    RESULT_VARIABLE configureResult)
if(NOT configureResult EQUAL 0)
    message("${configureOutput}")
    message(FATAL_ERROR "target graph: configuring ${SOURCE_DIR} failed (${configureResult})")
endif()

# The checkers read only the whole graph; the per-target files beside it are ignored.
execute_process(COMMAND ${PYTHON} ${CHECKER} ${graph} RESULT_VARIABLE checkResult)
execute_process(COMMAND ${PYTHON} ${INCLUDE_CHECKER} ${graph} ${sources} ${SOURCE_DIR}
                RESULT_VARIABLE includeResult)
if(NOT checkResult EQUAL 0)
    message(FATAL_ERROR "target graph: the project's targets must form no cycle")
endif()
if(NOT includeResult EQUAL 0)
    message(FATAL_ERROR "target graph: a file may include only headers of the targets its target links")
endif()
