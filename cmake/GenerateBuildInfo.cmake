# Writes the application's version and build number into a header, at every build, touching it
# only when they changed. The build number is TIKORA_BUILD_NUMBER when given (packaging from a
# source archive), else the number of commits of the checkout; without either there is none.
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -DVERSION=... [-DBUILD_NUMBER=...] -P GenerateBuildInfo.cmake
if(NOT BUILD_NUMBER)
    find_program(GIT_EXECUTABLE git)
    if(GIT_EXECUTABLE)
        execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-list --count HEAD
            OUTPUT_VARIABLE BUILD_NUMBER OUTPUT_STRIP_TRAILING_WHITESPACE
            RESULT_VARIABLE git_result ERROR_QUIET)
        if(NOT git_result EQUAL 0)
            set(BUILD_NUMBER "")
        endif()
    endif()
endif()
if(NOT BUILD_NUMBER MATCHES "^[0-9]*$")
    message(FATAL_ERROR "The build number must be a whole number, not '${BUILD_NUMBER}'")
endif()
set(content "#pragma once\n\n// Written by cmake/GenerateBuildInfo.cmake at each build.\n#define TIKORA_VERSION \"${VERSION}\"\n#define TIKORA_BUILD_NUMBER \"${BUILD_NUMBER}\"\n")
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL content)
    file(WRITE "${OUTPUT}" "${content}")
endif()
