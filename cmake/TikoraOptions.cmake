# Compiler settings shared by every target: link tikora_options PRIVATE.
add_library(tikora_options INTERFACE)
target_compile_options(tikora_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Wcast-align
    -Woverloaded-virtual -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough)
target_compile_definitions(tikora_options INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_STRICT_ITERATORS
    QT_DISABLE_DEPRECATED_UP_TO=0x060400)
if(TIKORA_WERROR)
    target_compile_options(tikora_options INTERFACE -Werror)
endif()
if(TIKORA_SANITIZE)
    # float-cast-overflow is not part of "undefined" in GCC: a NaN or an out-of-range double
    # converted to an integer is undefined behaviour all the same.
    target_compile_options(tikora_options INTERFACE
        -fsanitize=address,undefined,float-cast-overflow
        -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer)
    target_link_options(tikora_options INTERFACE -fsanitize=address,undefined,float-cast-overflow)
    # The sanitizers' data holds a pointer for every check, and a position-independent executable
    # carries a dynamic relocation for each: a quarter of every test program. The code stays
    # -fPIC, as Qt asks, so only the executable's own addresses are fixed at link time.
    target_link_options(tikora_options INTERFACE
        $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

# A debug build's objects and programs are mostly debug information, and the sanitizer build
# writes more than the disk of a small machine holds: compress it in objects and programs (gdb
# and the sanitizers' symbolizer read it as it is). -pipe keeps the compiler's assembly of a
# unity batch, tens of megabytes each, out of the temporary folder.
target_compile_options(tikora_options INTERFACE -pipe $<$<CONFIG:Debug,RelWithDebInfo>:-gz>)
target_link_options(tikora_options INTERFACE
    $<$<CONFIG:Debug,RelWithDebInfo>:-Wl,--compress-debug-sections=zlib>)

# Unity builds: each target's sources compiled in batches of a few files, so the Qt and
# GoogleTest headers are parsed once per batch instead of once per file. This is what keeps a
# cold build (CI, a first `scripts/run`) affordable on a small machine. File-local helpers
# therefore need names of their own across a folder. -DTIKORA_UNITY_BUILD=OFF compiles file by
# file, which an edit-compile loop on one file may prefer.
option(TIKORA_UNITY_BUILD "Compile each target's sources in batches" ON)
if(TIKORA_UNITY_BUILD)
    set(CMAKE_UNITY_BUILD ON)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
    # GCC takes a .cpp included into a batch for a header, and warns that a class of it holds a
    # type from the file's anonymous namespace, which in a header would be a fault; here it is not.
    target_compile_options(tikora_options INTERFACE -Wno-subobject-linkage)
endif()

# LLVM's linker where it is installed (scripts/deps installs it): GNU ld spends minutes on the
# test executables' debug information.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" TIKORA_HAVE_LLD)
if(TIKORA_HAVE_LLD)
    target_link_options(tikora_options INTERFACE -fuse-ld=lld)
endif()

# AUTOMOC under Ninja scans a target's headers again only when a header it has seen before
# changes, so a header added to a globbed source list would never be mocced in an existing build
# tree (and its class would miss its vtable at link time). When a target's source list changes,
# its autogen timestamp is dropped, and the next build scans every header again.
function(tikora_autogen_follows_sources)
    set(dirs ${CMAKE_SOURCE_DIR})
    while(dirs)
        list(POP_FRONT dirs dir)
        get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
        list(APPEND dirs ${subdirs})
        get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(automoc ${target} AUTOMOC)
            get_target_property(sources ${target} SOURCES)
            if(NOT automoc OR NOT sources)
                continue()
            endif()
            get_target_property(binary_dir ${target} BINARY_DIR)
            string(SHA256 digest "${sources}")
            set(stamp ${binary_dir}/CMakeFiles/${target}_autogen_sources.sha256)
            set(old "")
            if(EXISTS ${stamp})
                file(READ ${stamp} old)
            endif()
            if(NOT old STREQUAL digest)
                file(REMOVE ${binary_dir}/${target}_autogen/timestamp)
                file(WRITE ${stamp} ${digest})
            endif()
        endforeach()
    endwhile()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tikora_autogen_follows_sources)

# Static libraries as thin archives: they name their objects instead of holding a second copy
# of them, which in the sanitizer build is half a gigabyte. The linker reads them alike.
foreach(lang C CXX)
    set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()
