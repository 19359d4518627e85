# How the build stays fast as the code grows: the compiler cache, unity
# batches, one precompiled header shared by every test suite, lighter debug
# information for test objects and a faster linker. None of it changes what is
# built; each can be switched off to check a build without it.

option(ZT_UNITY "Compile the sources of each target in batches (unity build)" ON)
set(ZT_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch")
option(ZT_PCH "Precompile the test framework and the standard headers for the tests" ON)
option(ZT_FAST_LINKER "Link with lld where the compiler can use it" ON)
option(ZT_TEST_LINE_TABLES "Give test objects line tables only (-g1), not full debug information" ON)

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

# zt_test_build_settings(TARGET): what every test target compiles with.
function(zt_test_build_settings target)
    if(ZT_TEST_LINE_TABLES)
        # Line tables keep file and line in stack traces; variables and types
        # are what a debugger needs, and the engine's own objects keep them.
        target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Debug>:-g1>)
    endif()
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
