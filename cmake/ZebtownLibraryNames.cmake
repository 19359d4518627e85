# zt_library_soname(TARGET OUT): the name a found library's run-time file
# carries, for code that loads it by that name on first use (dlopen) instead
# of linking it: linked into the program, such a library and what it brings
# would load at every start.
function(zt_library_soname target out)
    get_target_property(library ${target} IMPORTED_LOCATION_RELEASE)
    if(NOT library)
        get_target_property(library ${target} IMPORTED_LOCATION)
    endif()
    get_filename_component(real "${library}" REALPATH)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p "${real}" OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
    string(REGEX MATCH "SONAME +([^ \n]+)" found "${dump}")
    if(failed OR NOT found)
        message(FATAL_ERROR "The library name of ${target} (${library}) cannot be read")
    endif()
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
