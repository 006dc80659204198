# cmake -DDIST=<folder> -DSDK=<Windows libraries> -DOBJDUMP=<objdump> -DPROGRAMS=<exe;...>
#       -DPLUGINS=<plug-in paths under SDK/plugins> -DASSETS=<assets folder>
#       -DSCRIPTS=<scripts beside the programs> -P LayOutDist.cmake
# Lays the programs' folder out afresh: the programs, their plug-ins, and every DLL of the
# libraries' folder that one of them loads, directly or through another; the system's own DLLs
# stay where Windows has them. DLL names are compared as Windows does, whatever their case
# (file(GET_RUNTIME_DEPENDENCIES) on Linux misses "Qt6Core.dll" for that reason).

cmake_policy(SET CMP0057 NEW)

file(REMOVE_RECURSE ${DIST})
file(MAKE_DIRECTORY ${DIST})
file(COPY ${PROGRAMS} ${SCRIPTS} DESTINATION ${DIST})
set(pending ${PROGRAMS})
foreach(plugin ${PLUGINS})
    get_filename_component(kind ${plugin} DIRECTORY)
    file(COPY ${SDK}/plugins/${plugin} DESTINATION ${DIST}/${kind})
    list(APPEND pending ${SDK}/plugins/${plugin})
endforeach()
file(COPY ${ASSETS}/ DESTINATION ${DIST}/assets)

# The libraries' DLLs by their lower-case names.
file(GLOB available ${SDK}/bin/*.dll)
foreach(library ${available})
    get_filename_component(name ${library} NAME)
    string(TOLOWER ${name} name)
    set(library_${name} ${library})
endforeach()

set(copied)
while(pending)
    list(POP_FRONT pending file)
    execute_process(COMMAND ${OBJDUMP} -p ${file} OUTPUT_VARIABLE headers
                    COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
    foreach(import ${imports})
        string(REPLACE "DLL Name: " "" name "${import}")
        string(TOLOWER ${name} name)
        if(DEFINED library_${name} AND NOT name IN_LIST copied)
            list(APPEND copied ${name})
            file(COPY ${library_${name}} DESTINATION ${DIST})
            list(APPEND pending ${library_${name}})
        endif()
    endforeach()
endwhile()
list(LENGTH copied count)
message(STATUS "dist: ${count} DLLs from ${SDK}/bin")
