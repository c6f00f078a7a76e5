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
endif()
