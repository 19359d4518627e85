# Writes every target of the tree with its type, folder, sources, header
# folders (ZT_HEADER_FOLDERS) and include folders to ZT_TARGET_SOURCES_FILE,
# once the whole tree is configured, for the target-graph check's include
# check (tools/targetgraph/check_includes.py). The check's scratch configure
# includes it through CMAKE_PROJECT_TOP_LEVEL_INCLUDES; no build reads it.
if(NOT ZT_TARGET_SOURCES_FILE)
    return()
endif()

function(zt_target_sources_of_directory directory out)
    set(text "")
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        get_target_property(folder ${target} SOURCE_DIR)
        string(APPEND text "target\t${target}\t${type}\t${folder}\n")
        foreach(property_and_kind SOURCES:source ZT_HEADER_FOLDERS:headers
                                  INCLUDE_DIRECTORIES:include INTERFACE_INCLUDE_DIRECTORIES:include)
            string(REPLACE ":" ";" property_and_kind ${property_and_kind})
            list(GET property_and_kind 0 property)
            list(GET property_and_kind 1 kind)
            get_target_property(values ${target} ${property})
            if(values)
                foreach(value ${values})
                    string(APPEND text "${kind}\t${value}\n")
                endforeach()
            endif()
        endforeach()
    endforeach()
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory ${subdirectories})
        zt_target_sources_of_directory(${subdirectory} below)
        string(APPEND text "${below}")
    endforeach()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(zt_write_target_sources)
    zt_target_sources_of_directory(${CMAKE_SOURCE_DIR} text)
    file(WRITE ${ZT_TARGET_SOURCES_FILE} "${text}")
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zt_write_target_sources)
