# Fails when a source of a layer includes a header of a layer above it, so that the rule holds
# for every edit and not only where the linker happens to notice.
#   cmake -DLAYER=<name> -DFOLDERS=<folder|folder...> -DSOURCES_FILE=<list file>
#         [-DSTAMP=<file>] -P CheckIncludes.cmake
# SOURCES_FILE holds one source path a line; FOLDERS the top folders of src/ it must not include.
# -DLAYER_FOLDER=<folder> in place of FOLDERS takes the folders above that layer of
# TikoraLayers.cmake.
cmake_minimum_required(VERSION 3.25)
if(DEFINED LAYER_FOLDER AND NOT DEFINED FOLDERS)
    include("${CMAKE_CURRENT_LIST_DIR}/TikoraLayers.cmake")
    tikora_layer_forbidden(${LAYER_FOLDER} forbidden)
    list(JOIN forbidden "|" FOLDERS)
endif()
foreach(variable LAYER FOLDERS SOURCES_FILE)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "CheckIncludes.cmake: ${variable} is not set")
    endif()
endforeach()

file(STRINGS "${SOURCES_FILE}" sources)
set(pattern "^[ \t]*#[ \t]*include[ \t]*[<\"](${FOLDERS})/")
set(offences)
foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "${pattern}")
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        list(APPEND offences "  ${source}: ${line}")
    endforeach()
endforeach()

if(offences)
    list(JOIN offences "\n" text)
    message(FATAL_ERROR "${LAYER} includes headers of the layers above it:\n${text}")
endif()
if(DEFINED STAMP)
    file(TOUCH "${STAMP}")
endif()
