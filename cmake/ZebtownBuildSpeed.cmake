# How the build stays fast as the code grows: the compiler cache, unity
# batches, one precompiled header shared by every test suite, line tables in
# place of full debug information, lighter optimisation of test code and a
# faster linker. None of it changes what is built; each can be switched off to
# check a build without it.

option(ZT_UNITY "Compile the sources of each target in batches (unity build)" ON)
set(ZT_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per unity batch")
option(ZT_PCH "Precompile the test framework and the standard headers for the tests" ON)
option(ZT_FAST_LINKER "Link with lld where the compiler can use it" ON)
option(ZT_TEST_LINE_TABLES "Give test objects line tables only (-g1), not full debug information" ON)
option(ZT_TEST_LIGHT_OPTIMIZATION "Optimise test code lightly (-O1) where the build optimises (-O2)" ON)
option(ZT_LINE_TABLES "Give the engine's, game's and tools' objects line tables only (-g1) in RelWithDebInfo" ON)

# --- compiler cache ------------------------------------------------------------
# Precompiled headers are only cached when the cache may ignore their time
# stamps and the macros they define; set here, not in the machine's settings.
find_program(ZT_CCACHE ccache)
if(ZT_CCACHE)
    set(zt_launcher env "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
        ${ZT_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${zt_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${zt_launcher})
endif()

# --- unity batches -------------------------------------------------------------
if(ZT_UNITY)
    set(CMAKE_UNITY_BUILD ON)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE ${ZT_UNITY_BATCH_SIZE})
endif()

# --- debug information ---------------------------------------------------------
# Full debug information is most of what an optimised object's compile writes
# and what its link reads. Line tables keep file and line in stack traces and
# profiles; a Debug build (the sanitizer builds) keeps everything a debugger
# shows.
if(ZT_LINE_TABLES)
    add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)
endif()

# --- linker --------------------------------------------------------------------
if(ZT_FAST_LINKER)
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-fuse-ld=lld" ZT_HAVE_LLD)
    if(ZT_HAVE_LLD)
        add_link_options(-fuse-ld=lld)
    endif()
endif()

# zt_test_pch(TARGET): gives TARGET the precompiled header that every test
# target then reuses: the test framework and the standard headers the tests
# include most. Made once, so its cost is paid once per build.
function(zt_test_pch target)
    if(NOT ZT_PCH)
        return()
    endif()
    target_precompile_headers(${target} PRIVATE
        <gtest/gtest.h>
        <algorithm> <atomic> <chrono> <cmath> <cstdint> <cstring> <functional>
        <limits> <map> <memory> <mutex> <string> <thread> <vector>)
    set_property(GLOBAL PROPERTY ZT_TEST_PCH_TARGET ${target})
    zt_test_build_settings(${target})
endfunction()

# zt_test_code_settings(TARGET): how test code is compiled (the tests, their
# support and the fuzz targets' corpus replays).
function(zt_test_code_settings target)
    if(ZT_TEST_LINE_TABLES)
        # Line tables keep file and line in stack traces; variables and types
        # are what a debugger needs.
        target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Debug>:-g1>)
    endif()
    if(ZT_TEST_LIGHT_OPTIMIZATION)
        # Test code is mostly assertion macros expanded once each: optimising
        # it fully costs the build much and the test run little, as the code
        # under test keeps its own optimisation. Still -O1, not -O0, so that
        # the warnings that need data flow stay on.
        target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
    endif()
endfunction()

# zt_test_build_settings(TARGET): what every test target compiles with.
function(zt_test_build_settings target)
    zt_test_code_settings(${target})
    get_property(pch GLOBAL PROPERTY ZT_TEST_PCH_TARGET)
    if(ZT_PCH AND pch)
        if(NOT target STREQUAL pch)
            target_precompile_headers(${target} REUSE_FROM ${pch})
        endif()
        if(ZT_CCACHE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            # The cache finds the header through the preprocessed source.
            target_compile_options(${target} PRIVATE -fpch-preprocess)
        endif()
    endif()
endfunction()
