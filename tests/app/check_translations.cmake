# Every text the program adds has its translation in each shipped .ts file:
# the file as shipped has no unfinished entry, lupdate over today's sources
# finds no text it lacks, and lrelease compiles every entry.
# Run by CTest: cmake -DLUPDATE=... -DLRELEASE=... -DSOURCE_DIR=<project>
#   -DWORK_DIR=<scratch folder> -P check_translations.cmake
file(GLOB ts_files ${SOURCE_DIR}/app/translations/*.ts)
file(GLOB sources ${SOURCE_DIR}/app/*.cpp ${SOURCE_DIR}/app/*.h)
if(NOT ts_files)
    message(FATAL_ERROR "no .ts file in ${SOURCE_DIR}/app/translations")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(failures "")

# The <source> texts of the entries marked unfinished in a .ts file.
function(unfinished_sources ts_file result)
    file(READ ${ts_file} text)
    string(REGEX MATCHALL "<source>[^<]*</source>[ \n]*(<comment>[^<]*</comment>[ \n]*)?<translation type=\"unfinished\"" entries "${text}")
    set(names "")
    foreach(entry IN LISTS entries)
        string(REGEX REPLACE "^<source>([^<]*)</source>.*" "\\1" name "${entry}")
        string(APPEND names "\n    ${name}")
    endforeach()
    set(${result} "${names}" PARENT_SCOPE)
endfunction()

foreach(ts IN LISTS ts_files)
    get_filename_component(name ${ts} NAME)
    unfinished_sources(${ts} shipped)
    if(shipped)
        string(APPEND failures "\n${name} has unfinished entries:${shipped}")
    endif()

    set(current ${WORK_DIR}/${name})
    file(COPY_FILE ${ts} ${current})
    execute_process(COMMAND ${LUPDATE} -no-obsolete -locations none -I ${SOURCE_DIR}
                            ${sources} -ts ${current}
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "lupdate failed:\n${out}")
    endif()
    unfinished_sources(${current} missing)
    if(missing)
        string(APPEND failures "\n${name} lacks texts of the sources (run the update_translations "
                               "target and translate them):${missing}")
    endif()

    execute_process(COMMAND ${LRELEASE} ${ts} -qm ${WORK_DIR}/check.qm
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT status EQUAL 0 OR NOT out MATCHES "\\(([0-9]+) finished and 0 unfinished\\)"
       OR out MATCHES "Ignored|Dropped")
        string(APPEND failures "\nlrelease ${name}:\n${out}")
    endif()
endforeach()

if(failures)
    message(FATAL_ERROR "${failures}")
endif()
message(STATUS "translations complete: ${ts_files}")
