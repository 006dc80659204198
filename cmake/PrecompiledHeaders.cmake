# Precompiled headers. Parsing the standard library's, Qt's and GoogleTest's headers was most of
# each file's compile time; here they are parsed once a build, by three donor targets, one for
# each kind of code:
#
#   core     the standard library and Qt Core, for what uses Qt Core only;
#   widgets  the same and Qt Widgets, for the windows;
#   tests    core's headers and GoogleTest's, for what uses GoogleTest.
#
# tampileur_reuse_precompiled_headers(), called once every target exists, gives each C++ target
# of the tree the donor of its kind (from what it links, directly or through the tree's own
# libraries): it reuses that donor's precompiled header instead of making its own. That works
# because every file of the build is compiled with the same options and the same values of the
# macros these headers look at (the top CMakeLists.txt sets them all); a mismatch would show as a
# -Winvalid-pch error, never as a silent difference. A target that links no Qt (and so is built
# without -fPIC) gets none. The reuse rests on GCC's check of those macros, which looks only at
# the ones the headers use; clang (the fuzzing build) checks them otherwise and has not been tried
# here, so the option is on by default with GCC only.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(pch_default ON)
else()
    set(pch_default OFF)
endif()
option(TAMPILEUR_PCH "Precompile the standard library's, Qt's and GoogleTest's headers"
       ${pch_default})
unset(pch_default)

set(tampileur_pch_core_headers
    <algorithm> <array> <chrono> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <map>
    <memory> <mutex> <optional> <stdexcept> <string> <thread> <utility> <vector>
    <QByteArray> <QCoreApplication> <QDir> <QElapsedTimer> <QFile> <QFileInfo> <QList> <QObject>
    <QProcess> <QRegularExpression> <QString> <QStringList> <QTemporaryDir> <QThread> <QTimer>
    <QVariant>)
set(tampileur_pch_widgets_headers
    ${tampileur_pch_core_headers} <QApplication> <QLabel> <QMenu> <QPushButton> <QWidget>)
set(tampileur_pch_tests_headers ${tampileur_pch_core_headers} <gtest/gtest.h>)

# A donor: an empty library whose only job is to compile its kind's headers.
function(tampileur_add_pch_donor kind)
    set(source ${CMAKE_BINARY_DIR}/precompiled-headers/${kind}.cpp)
    file(WRITE ${source} "// The precompiled headers' own file: nothing but them.\n")
    add_library(tampileur_pch_${kind} STATIC ${source})
    target_link_libraries(tampileur_pch_${kind} PRIVATE ${ARGN})
    target_precompile_headers(tampileur_pch_${kind} PRIVATE ${tampileur_pch_${kind}_headers})
endfunction()

# Adds to <out> the targets that <target> links, directly or through others.
function(tampileur_collect_links target out)
    set(seen ${${out}})
    set(pending ${target})
    while(NOT pending STREQUAL "")
        list(POP_FRONT pending current)
        if(NOT TARGET ${current} OR current IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${current})
        get_target_property(type ${current} TYPE)
        get_target_property(imported ${current} IMPORTED)
        set(properties INTERFACE_LINK_LIBRARIES)
        if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
            list(APPEND properties LINK_LIBRARIES)
        endif()
        set(links)
        foreach(property IN LISTS properties)
            get_target_property(value ${current} ${property})
            if(value)
                list(APPEND links ${value})
            endif()
        endforeach()
        # A static library's private links show as $<LINK_ONLY:name> in its interface.
        list(TRANSFORM links REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1")
        list(APPEND pending ${links})
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The donor kind of <target>, or nothing.
function(tampileur_pch_kind target out)
    set(links)
    tampileur_collect_links(${target} links)
    if(NOT Qt6::Core IN_LIST links)
        set(${out} "" PARENT_SCOPE)
    elseif(GTest::gtest IN_LIST links AND TARGET tampileur_pch_tests)
        set(${out} tests PARENT_SCOPE)
    elseif(Qt6::Widgets IN_LIST links)
        set(${out} widgets PARENT_SCOPE)
    else()
        set(${out} core PARENT_SCOPE)
    endif()
endfunction()

function(tampileur_reuse_precompiled_headers)
    if(NOT TAMPILEUR_PCH)
        return()
    endif()
    tampileur_add_pch_donor(core Qt6::Core)
    tampileur_add_pch_donor(widgets Qt6::Widgets)
    find_package(GTest QUIET)
    if(TARGET GTest::gtest)
        tampileur_add_pch_donor(tests Qt6::Core GTest::gtest)
    endif()

    set(directories ${CMAKE_SOURCE_DIR})
    while(NOT directories STREQUAL "")
        list(POP_FRONT directories directory)
        get_property(below DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
        list(APPEND directories ${below})
        get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            get_target_property(own ${target} PRECOMPILE_HEADERS)
            get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
            if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$"
               OR own OR reused)
                continue()
            endif()
            tampileur_pch_kind(${target} kind)
            if(kind)
                target_precompile_headers(${target} REUSE_FROM tampileur_pch_${kind})
            endif()
        endforeach()
    endwhile()
endfunction()
