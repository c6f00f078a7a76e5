# Every library comes from Debian's packages (scripts/deps lists them); nothing is downloaded.
set(CMAKE_AUTOMOC ON)
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network DBus Test)
find_package(PkgConfig REQUIRED)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
# The activity service: X11 client list, active window and window properties.
pkg_check_modules(XCB_EWMH REQUIRED IMPORTED_TARGET xcb xcb-ewmh)
find_package(SQLiteCpp REQUIRED)
# Secrets (tokens, passwords) in the desktop's Secret Service, never in the settings file.
find_package(Qt6Keychain REQUIRED)
# X11 desktop services: idle time (XScreenSaver, XInput2), key grabs, EWMH window hints;
# XTEST drives input in the tests.
pkg_check_modules(XCB_DESKTOP REQUIRED IMPORTED_TARGET
    xcb xcb-ewmh xcb-screensaver xcb-xinput xcb-keysyms xcb-xtest)
if(TIKORA_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()
# The benchmarks come with the test packages (scripts/deps --tests); a build for running the
# application alone goes without them.
if(TIKORA_BUILD_BENCH)
    find_package(benchmark QUIET)
    if(NOT benchmark_FOUND)
        message(STATUS "Google Benchmark not found (scripts/deps --tests --install): no TikoraBench")
        set(TIKORA_BUILD_BENCH OFF)
    endif()
endif()
