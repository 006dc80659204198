# tampileur_version_resource(<program target> <description>)
# A Windows program carries the build's version (FileVersion, ProductVersion) in a VERSIONINFO
# resource, with its description; elsewhere this does nothing.
function(tampileur_version_resource target description)
    if(NOT TAMPILEUR_WINDOWS)
        return()
    endif()
    # Four numbers, the missing ones 0.
    set(numbers ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH}
                ${PROJECT_VERSION_TWEAK} 0 0 0 0)
    list(SUBLIST numbers 0 4 numbers)
    list(JOIN numbers "," version_numbers)
    set(resource ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${resource} @ONLY)
    target_sources(${target} PRIVATE ${resource})
endfunction()
