# The layers: each top-level folder of src/ is a layer and its own library, and each may include
# only the folders it names below (and what those may include, in turn). What is left out is
# above it: a source that includes a header of a folder above its own stops the configure and
# the build, naming the file and the include. No two folders can therefore include each other,
# directly or through others.
#
# Bottom to top, each folder with the folders right below it that it uses:
set(TIKORA_LAYERS
    platform model activityservice launcher engine ui tasks
    integrations exchange autotracking timerwindow sessions reports app)
set(TIKORA_LAYER_USES_platform)
set(TIKORA_LAYER_USES_model platform)
set(TIKORA_LAYER_USES_activityservice platform)
set(TIKORA_LAYER_USES_launcher platform)
set(TIKORA_LAYER_USES_engine model activityservice)
set(TIKORA_LAYER_USES_ui engine)
set(TIKORA_LAYER_USES_tasks ui)
set(TIKORA_LAYER_USES_integrations tasks)
set(TIKORA_LAYER_USES_exchange tasks)
set(TIKORA_LAYER_USES_autotracking tasks)
set(TIKORA_LAYER_USES_timerwindow tasks)
set(TIKORA_LAYER_USES_sessions tasks)
set(TIKORA_LAYER_USES_reports sessions exchange)
set(TIKORA_LAYER_USES_app reports integrations autotracking timerwindow)

#   tikora_layer_forbidden(<folder> <variable>)
# Sets <variable> to the folders that <folder> must not include: every layer that it does not
# use directly or through the layers it uses.
function(tikora_layer_forbidden folder variable)
    if(NOT folder IN_LIST TIKORA_LAYERS)
        message(FATAL_ERROR "${folder} is not a layer of TIKORA_LAYERS")
    endif()
    set(used)
    set(pending ${TIKORA_LAYER_USES_${folder}})
    while(pending)
        list(POP_FRONT pending below)
        if(NOT below IN_LIST used)
            list(APPEND used ${below})
            list(APPEND pending ${TIKORA_LAYER_USES_${below}})
        endif()
    endwhile()
    set(forbidden ${TIKORA_LAYERS})
    list(REMOVE_ITEM forbidden ${folder} ${used})
    set(${variable} ${forbidden} PARENT_SCOPE)
endfunction()

#   tikora_forbid_includes(<target> LAYER <folder> SOURCES <source>...)
#   tikora_forbid_includes(<target> FOLDERS <folder>... SOURCES <source>...)
# Checks the target's sources against the folders above the layer <folder> (or the folders
# given): once now, which stops the configure, and again before the target compiles, so that
# an include added by an edit stops the build too.
function(tikora_forbid_includes target)
    cmake_parse_arguments(ARG "" "LAYER" "FOLDERS;SOURCES" ${ARGN})
    if(ARG_LAYER)
        tikora_layer_forbidden(${ARG_LAYER} ARG_FOLDERS)
    endif()
    list(JOIN ARG_FOLDERS "|" folders)
    set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include_check.txt")
    list(JOIN ARG_SOURCES "\n" lines)
    file(CONFIGURE OUTPUT "${list_file}" CONTENT "${lines}\n" @ONLY)
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -DLAYER=${target} "-DFOLDERS=${folders}"
                "-DSOURCES_FILE=${list_file}" -P "${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake"
        RESULT_VARIABLE result
        ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${output}")
    endif()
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
