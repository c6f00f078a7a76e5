# The layers: platform at the bottom, the model above it, the application folders on top. Each
# lower layer is its own library, and a check that runs before its sources compile fails the
# build when one of them includes a header of a layer above.
set(TIKORA_APPLICATION_FOLDERS
    app ui timerwindow autotracking activityservice reports sessions exchange integrations launcher)

#   tikora_forbid_includes(<target> FOLDERS <folder>... SOURCES <source>...)
function(tikora_forbid_includes target)
    cmake_parse_arguments(ARG "" "" "FOLDERS;SOURCES" ${ARGN})
    list(JOIN ARG_FOLDERS "|" folders)
    set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include_check.txt")
    list(JOIN ARG_SOURCES "\n" lines)
    file(CONFIGURE OUTPUT "${list_file}" CONTENT "${lines}\n" @ONLY)
    set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}_include_check.stamp")
    add_custom_command(OUTPUT "${stamp}"
        COMMAND "${CMAKE_COMMAND}" -DLAYER=${target} "-DFOLDERS=${folders}"
                "-DSOURCES_FILE=${list_file}" "-DSTAMP=${stamp}"
                -P "${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake"
        DEPENDS ${ARG_SOURCES} "${list_file}" "${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake"
        COMMENT "Checking that ${target} includes no header of a layer above it"
        VERBATIM)
    add_custom_target(${target}_include_check DEPENDS "${stamp}")
    add_dependencies(${target} ${target}_include_check)
endfunction()
