# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (posix thread model, which Qt and
# std::thread need) against the libraries that scripts/windows-sdk builds, and runs what it builds
# (tests, try_run) under wine64 in a Wine prefix of the build folder's own.
#
#   cmake -S . -B build-windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/windows-x86_64-mingw.cmake [-DTAMPILEUR_WINDOWS_SDK=DIR]
#
# The libraries' folder is TAMPILEUR_WINDOWS_SDK, else the environment variable of that name, else
# the one scripts/windows-sdk built last (~/.cache/tampileur/windows-sdk, a link to it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAMPILEUR_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TAMPILEUR_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAMPILEUR_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TAMPILEUR_MINGW_TRIPLET}-windres)

# Try-compile projects read this file again: these values reach them from the main project.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAMPILEUR_WINDOWS_SDK TAMPILEUR_WINEPREFIX)

if(NOT TAMPILEUR_WINDOWS_SDK)
    if(DEFINED ENV{TAMPILEUR_WINDOWS_SDK})
        set(sdk "$ENV{TAMPILEUR_WINDOWS_SDK}")
    elseif(DEFINED ENV{XDG_CACHE_HOME})
        set(sdk "$ENV{XDG_CACHE_HOME}/tampileur/windows-sdk")
    else()
        set(sdk "$ENV{HOME}/.cache/tampileur/windows-sdk")
    endif()
    if(NOT EXISTS "${sdk}")
        message(FATAL_ERROR "No Windows libraries at ${sdk}: build them with scripts/windows-sdk, "
                            "or name their folder with TAMPILEUR_WINDOWS_SDK")
    endif()
    # The link's target, so that a later build of the libraries does not change this build folder's.
    file(REAL_PATH "${sdk}" sdk)
    set(TAMPILEUR_WINDOWS_SDK "${sdk}" CACHE PATH "Windows libraries built by scripts/windows-sdk")
    unset(sdk)
endif()

# Headers and libraries come from the SDK and the cross compiler's own folder only; programs (moc,
# pkg-config...) from the machine.
set(CMAKE_FIND_ROOT_PATH ${TAMPILEUR_WINDOWS_SDK} /usr/${TAMPILEUR_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's code generators (moc, rcc...) are the machine's, of the same Qt version (qt6-base-dev-tools).
set(QT_HOST_PATH /usr)
file(GLOB host_info LIST_DIRECTORIES true /usr/lib/*/cmake/Qt6HostInfo)
if(NOT host_info)
    message(FATAL_ERROR "Qt's host tools are missing: install qt6-base-dev and qt6-base-dev-tools")
endif()
list(GET host_info 0 host_info)
get_filename_component(QT_HOST_PATH_CMAKE_DIR "${host_info}" DIRECTORY)
unset(host_info)

# pkg-config sees the SDK's .pc files only, never the machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${TAMPILEUR_WINDOWS_SDK}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Programs run under wine64 with a prefix of this build folder's own (made by the first program
# that runs, or by "wineboot --init"), no display, no Wine diagnostics, and the SDK's DLLs (Qt,
# OpenSSL, curl, SQLite, the compiler's runtime) found through WINEPATH.
if(NOT TAMPILEUR_WINEPREFIX)
    set(TAMPILEUR_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "Wine prefix of this build")
endif()
find_program(TAMPILEUR_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH REQUIRED)
string(REPLACE "/" "\\" sdk_bin "Z:${TAMPILEUR_WINDOWS_SDK}/bin")
set(CMAKE_CROSSCOMPILING_EMULATOR
    env WINEPREFIX=${TAMPILEUR_WINEPREFIX} WINEDEBUG=-all WINEARCH=win64
    "WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=" WINEPATH=${sdk_bin} ${TAMPILEUR_WINE64})
unset(sdk_bin)
