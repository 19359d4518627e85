# How the build stays fast as the code grows: the compiler cache, unity
# batches, one precompiled header shared by every test suite and one by the
# other targets, line tables in
# place of full debug information (none for test code outside the sanitizer
# builds), lighter optimisation of test code and of the tools, one replay
# program for the fuzz targets and a faster linker. None of it changes what is built; each can be switched off to
# check a build without it.

option(ZT_UNITY "Compile the sources of each target in batches (unity build)" ON)
# Every further batch of a target parses the target's headers again: the
# world's live code (55 files) in two batches cost 12-20 % more CPU than in one,
# whose peak memory is a quarter higher (0.9 GB at -O2).
set(ZT_UNITY_BATCH_SIZE 96 CACHE STRING "Sources per unity batch")
# A test suite's batches parse the headers of the code under test again each
# time, while their own code is light: one batch per suite up to 128 files.
set(ZT_TEST_UNITY_BATCH_SIZE 128 CACHE STRING "Test sources per unity batch")
# The fuzz targets' sources in the replay program, per batch: the 37 sources
# in one batch took 31 CPU-seconds to compile and link, in batches of 10 40,
# as programs of their own 156. The 72 sources in one batch took 21.6 and 22.2
# CPU-seconds to compile, in batches of 64 and 8 31.4 and 26.4 (alternated on
# a pinned core of a busy machine); the one batch peaks at 1.8 GB.
set(ZT_FUZZ_REPLAY_BATCH_SIZE 128 CACHE STRING "Fuzz sources per batch of the replay program")
option(ZT_PCH "Precompile the test framework and the standard headers for the tests" ON)
option(ZT_TEST_PCH_ENGINE "Precompile the engine headers most test batches include with the tests' header" ON)
option(ZT_FAST_LINKER "Link with lld where the compiler can use it" ON)
option(ZT_ENGINE_PCH "Precompile the standard headers that the engine's headers include, for every target but the tests" ON)
option(ZT_TEST_LINE_TABLES "Give test objects line tables only (-g1), not full debug information" ON)
option(ZT_TEST_NO_DEBUG_INFO "Give test objects no debug information (-g0) in RelWithDebInfo; Debug keeps line tables" ON)
option(ZT_TEST_NO_OPTIMIZATION "Compile test code without optimisation (-O0) where the build optimises (-O2)" ON)
option(ZT_TOOLS_LIGHT_OPTIMIZATION "Compile the tools' own code at -O1 where the build optimises" ON)
option(ZT_LINE_TABLES "Give the engine's, game's and tools' objects line tables only (-g1) in RelWithDebInfo" ON)
option(ZT_COMPILER_COLLECTS_LESS "Let g++ collect its own garbage only after each further gigabyte it allocates" ON)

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

# --- the compiler's own memory ---------------------------------------------------
# g++ frees its unused memory by collecting garbage, by default each time its
# heap has grown by a set share, from 128 MB on. Collecting only after each
# further gigabyte writes the same objects: compiled in pairs on two pinned
# cores of a busy machine, four large test batches took 5-10 % less CPU (the
# world's live tests 32.3 and 32.4 user-seconds against 35.0 and 34.1) and
# batches at -O2 2-5 % less (the world's live code 43.4 and 44.1 against 46.3
# and 45.0), with a batch's peak memory about 0.2-0.3 GB higher (the world's
# live code: 0.96 -> 1.26 GB).
if(ZT_COMPILER_COLLECTS_LESS)
    add_compile_options("$<$<COMPILE_LANG_AND_ID:CXX,GNU>:--param=ggc-min-expand=100;--param=ggc-min-heapsize=1048576>"
                        "$<$<COMPILE_LANG_AND_ID:C,GNU>:--param=ggc-min-expand=100;--param=ggc-min-heapsize=1048576>")
endif()

# zt_tools_build_settings(): how the folder that calls it and the folders
# below it compile the project's tools. The tools run at build time over
# inputs that take each content step a fraction of a second, so -O2 buys
# them nothing that shows, while their own libraries take about 45 % longer
# to compile at -O2 than at -O1 (all nine: 109 against 75 CPU-seconds). The
# content they write is the same byte for byte.
# The engine and game code they link keep their own optimisation.
macro(zt_tools_build_settings)
    if(ZT_TOOLS_LIGHT_OPTIMIZATION)
        add_compile_options($<$<CONFIG:RelWithDebInfo,Release>:-O1>)
    endif()
endmacro()

# --- linker --------------------------------------------------------------------
if(ZT_FAST_LINKER)
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-fuse-ld=lld" ZT_HAVE_LLD)
    if(ZT_HAVE_LLD)
        add_link_options(-fuse-ld=lld)
    endif()
endif()

# The engine headers at least a fifth of the test batches include (strings,
# symbols, streams, the object database, vector maths, the 3D object family,
# the 2D scene's nodes) and the test support's own helpers: each batch parsed
# them again, a third of the batches the database's. In the tests' header,
# twelve middling test batches (the 2D scene's, the renderer's, the host's,
# the 3D objects', the content check's, the data's, the model's, the house
# maker's, the UI's, build mode's, the goals' and a module's), each compiled
# twice either way, alternated on two pinned cores of a busy machine, took
# 327 CPU-seconds against 344 (-5 %; ten of the twelve faster). A batch that
# includes none of them pays about 0.3 s more for the larger header (the
# standard library's own tests: 2.9 against 2.5 CPU-s).
# Only headers of the engine core's folders, which the test main reaches;
# none of the game's. Left out: the headers that declare `qf::m3g` (the
# renderer's, the layers', the model cache's), since inside `qf` that name
# would hide the 3D object family's `m3g` from tests that do not include them.
set(ZT_TEST_PCH_ENGINE_HEADERS
    <qf/vnstl.h> <qf/Memory.h> <qf/String.h> <qf/IInputStream.h> <qf/RefCounted.h>
    <qf/MemoryBuffer.h> <qf/Symbol.h> <qf/MemoryMap.h> <TestSupport.h>
    <vectormath/Vector3.h> <vectormath/Point3.h> <qf/serialization/TypeConversion.h>
    <qf/serialization/FieldType.h> <qf/SystemShutdownItem.h> <qf/DevicePlatform.h>
    <vectormath/Vector4.h> <VNStdC/DateTime.h> <qf/serialization/ObjectBase.h>
    <qf/serialization/Object.h> <qf/LogBuffer.h> <qf/IOutputStream.h> <qf/Format.h>
    <qf/BaseRectangle.h> <vectormath/Quat.h> <vectormath/Matrix4.h>
    <vectormath/Matrix3.h> <qf/VFS.h> <qf/IFileSystem.h> <qf/serialization/Struct.h>
    <qf/serialization/Field.h> <qf/serialization/ExtendableArray.h>
    <qf/serialization/Enum.h> <qf/serialization/Database.h>
    <qf/serialization/ChunkedByteArray.h> <qf/serialization/BulkItem.h>
    <qf/serialization/Binary.h> <qf/serialization/Array.h>
    <microedition/m3g/Transform.h> <microedition/array.h>
    <microedition/ReferenceCountedPointer.h> <microedition/ReferenceCounted.h>
    <microedition/Object.h> <platform/posix/PosixFileSystem.h>
    <microedition/m3g/Transformable.h> <microedition/m3g/Object3D.h> <qf/ThreadLock.h>
    <microedition/m3g/Node.h> <microedition/m3g/KeyframeSequence.h>
    <microedition/m3g/AnimationGroup.h> <microedition/m3g/Animation.h>
    <qf/renderer/SortedRenderNode.h> <qf/math/Color.h> <qf/IEventListener.h>
    <qf/MemoryBufferStream.h> <qf/scene2dnew/Node.h> <qf/scene2dnew/LayoutEntity.h>
    <qf/scene2dnew/AnimationClip.h> <microedition/m3g/IndexBuffer.h>
    <microedition/m3g/Camera.h> <qf/scene2dnew/Widget.h> <qf/scene2dnew/Group.h>
    <microedition/m3g/VertexBuffer.h> <microedition/m3g/VertexArray.h>
    <microedition/m3g/Submesh.h> <microedition/m3g/MeshExtensions.h>
    <microedition/m3g/Mesh.h> <microedition/m3g/AppearanceBase.h>
    <microedition/m3g/Image2D.h> <microedition/m3g/Group.h>
    <qf/serialization/EnumLayout.h> <qf/scene2dnew/strings/TextManager.h>
    <microedition/m3g/Texture2D.h> <qf/serialization/FieldPlaces.h> <qf/Platform.h>
    <qf/IPlatformDelegate.h> <microedition/m3g/Appearance.h>
    <qf/serialization/BoundEnumLayout.h> <qf/Event.h> <platform/opengles/GLTypes.h>
    <platform/opengles/DispatchTable.h> <microedition/m3g/CompositingMode.h>
    <qf/ThreadMonitor.h>)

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
    if(ZT_TEST_PCH_ENGINE)
        target_include_directories(${target} PRIVATE
            $<TARGET_PROPERTY:qfcore,INTERFACE_INCLUDE_DIRECTORIES>
            $<TARGET_PROPERTY:vnstdc,INTERFACE_INCLUDE_DIRECTORIES>)
        target_precompile_headers(${target} PRIVATE ${ZT_TEST_PCH_ENGINE_HEADERS})
    endif()
    set_property(GLOBAL PROPERTY ZT_TEST_PCH_TARGET ${target})
    zt_test_build_settings(${target})
endfunction()

# zt_test_code_settings(TARGET): how test code is compiled (the tests, their
# support and the fuzz targets' corpus replays).
function(zt_test_code_settings target)
    set(line_table_configs RelWithDebInfo,Debug)
    if(ZT_TEST_NO_DEBUG_INFO)
        # A failed check prints its own file and line without any debug
        # information. Line tables cost a test batch 6-14 % of its compile
        # (the application's tests: 253 against 219 CPU-seconds over three
        # runs; the save game's: 164 against 152) and a quarter of its object.
        # The sanitizer builds (Debug) keep them for their stack traces.
        target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g0>)
        set(line_table_configs Debug)
    endif()
    if(ZT_TEST_LINE_TABLES)
        # Line tables keep file and line in stack traces; variables and types
        # are what a debugger needs.
        target_compile_options(${target} PRIVATE $<$<CONFIG:${line_table_configs}>:-g1>)
    endif()
    if(ZT_TEST_NO_OPTIMIZATION)
        # Test code is mostly assertion macros expanded once each: optimising
        # it costs the build about a quarter of each test batch's compile and
        # the test run little, as the code under test keeps its own
        # optimisation. The warnings that need data flow still check that
        # code, where they matter.
        target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O0>)
    endif()
endfunction()

# zt_test_build_settings(TARGET): what every test target compiles with.
function(zt_test_build_settings target)
    zt_test_code_settings(${target})
    # A test batch parses the headers of the code under test again for each
    # batch, about a third of its compile: fewer, larger batches parse them
    # less often.
    set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE ${ZT_TEST_UNITY_BATCH_SIZE})
    get_property(pch GLOBAL PROPERTY ZT_TEST_PCH_TARGET)
    if(ZT_PCH AND pch)
        if(NOT target STREQUAL pch)
            target_precompile_headers(${target} REUSE_FROM ${pch})
            # The test support's libraries and programs that link no test
            # framework share the header too (their own batches parsed the
            # standard headers again): they need the folders and the
            # framework's macros it was made with.
            target_include_directories(${target} PRIVATE
                $<TARGET_PROPERTY:${pch},INTERFACE_INCLUDE_DIRECTORIES>)
            target_compile_definitions(${target} PRIVATE
                $<TARGET_PROPERTY:GTest::gtest,INTERFACE_COMPILE_DEFINITIONS>)
            target_compile_options(${target} PRIVATE
                $<TARGET_PROPERTY:GTest::gtest,INTERFACE_COMPILE_OPTIONS>)
            if(ZT_TEST_PCH_ENGINE)
                # The shared header names engine headers: a test that uses
                # none of the engine still needs their folders, or it would
                # compile only while the precompiled form is accepted.
                target_include_directories(${target} PRIVATE
                    $<TARGET_PROPERTY:qfcore,INTERFACE_INCLUDE_DIRECTORIES>
                    $<TARGET_PROPERTY:vnstdc,INTERFACE_INCLUDE_DIRECTORIES>)
            endif()
        endif()
        if(ZT_CCACHE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            # The cache finds the header through the preprocessed source.
            target_compile_options(${target} PRIVATE -fpch-preprocess)
        endif()
    endif()
endfunction()

# --- the other targets' precompiled header ---------------------------------------
# Nearly every engine header reaches the standard containers, strings and
# function objects (the engine's container family includes them), so every
# batch of the engine, the game, the tools and the benchmarks parsed them
# again. One header precompiled with the engine core serves them all. Targets
# that compile otherwise (the tests, their support and the corpus replays, at
# -O0) keep their own; an object compiled with other flags could not use it.
set(ZT_ENGINE_PCH_HEADERS
    <algorithm> <atomic> <cmath> <cstdint> <cstring> <functional> <list> <map>
    <memory> <mutex> <string> <unordered_map> <vector>)

# Whether TARGET is given a reserved macro (such as SDL's _REENTRANT) by a
# library it links: the standard headers read those, so a header precompiled
# without it is refused.
function(zt_reserved_macros target out)
    set(found FALSE)
    get_target_property(libraries ${target} LINK_LIBRARIES)
    foreach(library ${libraries})
        if(TARGET ${library})
            get_target_property(options ${library} INTERFACE_COMPILE_OPTIONS)
            get_target_property(definitions ${library} INTERFACE_COMPILE_DEFINITIONS)
            if("${options};${definitions}" MATCHES "(^|;)(-D)?_")
                set(found TRUE)
            endif()
        endif()
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# Gives TARGET and every static library and program below DIRECTORY that has
# no precompiled header of its own the one TARGET precompiles.
function(zt_engine_pch_for_directory owner directory)
    get_target_property(below ${owner} LINK_LIBRARIES)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        # The owner's own libraries lie below it: reusing its header would
        # make them wait for it, a cycle in the target graph.
        if(target STREQUAL owner OR target IN_LIST below)
            continue()
        endif()
        get_target_property(type ${target} TYPE)
        if(NOT type STREQUAL "STATIC_LIBRARY" AND NOT type STREQUAL "EXECUTABLE")
            continue()
        endif()
        get_target_property(own ${target} PRECOMPILE_HEADERS)
        get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
        get_target_property(options ${target} COMPILE_OPTIONS)
        zt_reserved_macros(${target} zt_reserved_macros_for_${target})
        if(own OR reused OR "${options}" MATCHES "-O0" OR zt_reserved_macros_for_${target})
            continue()
        endif()
        target_precompile_headers(${target} REUSE_FROM ${owner})
        if(ZT_CCACHE)
            target_compile_options(${target} PRIVATE -fpch-preprocess)
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory ${subdirectories})
        zt_engine_pch_for_directory(${owner} ${subdirectory})
    endforeach()
endfunction()

# Called once every folder has added its targets. Only with g++: clang's
# precompiled headers ask for identical flags, which the fuzz build's do not.
function(zt_engine_pch owner)
    if(NOT ZT_ENGINE_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        return()
    endif()
    target_precompile_headers(${owner} PRIVATE ${ZT_ENGINE_PCH_HEADERS})
    if(ZT_CCACHE)
        # The cache finds the header through the preprocessed source.
        target_compile_options(${owner} PRIVATE -fpch-preprocess)
    endif()
    zt_engine_pch_for_directory(${owner} ${CMAKE_SOURCE_DIR})
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zt_engine_pch qfcore)
