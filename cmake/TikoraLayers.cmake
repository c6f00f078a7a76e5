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
set(TIKORA_LAYER_USES_integrations ui)
set(TIKORA_LAYER_USES_exchange ui)
set(TIKORA_LAYER_USES_autotracking tasks)
set(TIKORA_LAYER_USES_timerwindow tasks)
set(TIKORA_LAYER_USES_sessions tasks)
set(TIKORA_LAYER_USES_reports sessions)
set(TIKORA_LAYER_USES_app reports integrations exchange autotracking timerwindow)

# The engine's subsystems, one direction inside the engine too: each subfolder of src/engine/
# may include the subsystems it names below (and what those use, in turn), never one above it or
# beside it. "shared" is src/engine/ itself, the files outside every subfolder, which include no
# subfolder. Each subfolder of src/engine/ must be one of these.
set(TIKORA_ENGINE_PARTS shared tasks reports desktop timer jira autotracking sessions exchange)
set(TIKORA_ENGINE_USES_shared)
set(TIKORA_ENGINE_USES_tasks)
set(TIKORA_ENGINE_USES_reports)
set(TIKORA_ENGINE_USES_desktop shared)
set(TIKORA_ENGINE_USES_timer shared)
set(TIKORA_ENGINE_USES_jira shared)
set(TIKORA_ENGINE_USES_autotracking timer)
set(TIKORA_ENGINE_USES_sessions reports)
set(TIKORA_ENGINE_USES_exchange reports timer)

# Sets <variable> to the items of the list <all> that <item> neither is nor uses, directly or
# through the items it uses (<uses_prefix><item> lists what an item uses directly).
function(tikora_not_used all uses_prefix item variable)
    set(used)
    set(pending ${${uses_prefix}${item}})
    while(pending)
        list(POP_FRONT pending below)
        if(NOT below IN_LIST used)
            list(APPEND used ${below})
            list(APPEND pending ${${uses_prefix}${below}})
        endif()
    endwhile()
    set(forbidden ${${all}})
    list(REMOVE_ITEM forbidden ${item} ${used})
    set(${variable} ${forbidden} PARENT_SCOPE)
endfunction()

#   tikora_layer_forbidden(<folder> <variable>)
# Sets <variable> to the folders that <folder> must not include: every layer that it does not
# use directly or through the layers it uses. <folder> may also be engine/<subsystem>: then the
# folders are the engine's subfolders (engine/<subsystem>) that this subsystem must not include.
function(tikora_layer_forbidden folder variable)
    if(folder MATCHES "^engine/(.+)$")
        set(part ${CMAKE_MATCH_1})
        if(NOT part IN_LIST TIKORA_ENGINE_PARTS)
            message(FATAL_ERROR "${part} is not a subsystem of TIKORA_ENGINE_PARTS")
        endif()
        tikora_not_used(TIKORA_ENGINE_PARTS TIKORA_ENGINE_USES_ ${part} parts)
        list(REMOVE_ITEM parts shared)
        list(TRANSFORM parts PREPEND "engine/")
        set(${variable} ${parts} PARENT_SCOPE)
        return()
    endif()
    if(NOT folder IN_LIST TIKORA_LAYERS)
        message(FATAL_ERROR "${folder} is not a layer of TIKORA_LAYERS")
    endif()
    tikora_not_used(TIKORA_LAYERS TIKORA_LAYER_USES_ ${folder} forbidden)
    set(${variable} ${forbidden} PARENT_SCOPE)
endfunction()

#   tikora_forbid_includes(<target> LAYER <folder> SOURCES <source>...)
#   tikora_forbid_includes(<target> FOLDERS <folder>... SOURCES <source>...)
# Checks the target's sources against the folders above the layer <folder> (or the folders
# given): once now, which stops the configure, and again before the target compiles, so that
# an include added by an edit stops the build too. NAME <name> names the check where a target
# has more than one (the engine's subsystems); it defaults to <target>.
function(tikora_forbid_includes target)
    cmake_parse_arguments(ARG "" "LAYER;NAME" "FOLDERS;SOURCES" ${ARGN})
    if(ARG_LAYER)
        tikora_layer_forbidden(${ARG_LAYER} ARG_FOLDERS)
    endif()
    if(NOT ARG_NAME)
        set(ARG_NAME ${target})
    endif()
    list(JOIN ARG_FOLDERS "|" folders)
    set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_include_check.txt")
    list(JOIN ARG_SOURCES "\n" lines)
    file(CONFIGURE OUTPUT "${list_file}" CONTENT "${lines}\n" @ONLY)
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -DLAYER=${ARG_NAME} "-DFOLDERS=${folders}"
                "-DSOURCES_FILE=${list_file}" -P "${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake"
        RESULT_VARIABLE result
        ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${output}")
    endif()
    set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_include_check.stamp")
    add_custom_command(OUTPUT "${stamp}"
        COMMAND "${CMAKE_COMMAND}" -DLAYER=${ARG_NAME} "-DFOLDERS=${folders}"
                "-DSOURCES_FILE=${list_file}" "-DSTAMP=${stamp}"
                -P "${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake"
        DEPENDS ${ARG_SOURCES} "${list_file}" "${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake"
        COMMENT "Checking that ${ARG_NAME} includes no header of a layer above it"
        VERBATIM)
    add_custom_target(${ARG_NAME}_include_check DEPENDS "${stamp}")
    add_dependencies(${target} ${ARG_NAME}_include_check)
endfunction()
