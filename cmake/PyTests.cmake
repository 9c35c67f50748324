# add_pytest(NAME name LABELS label... FILES file... [SELECT expression] [TIMEOUT seconds]
#            [ARGS arg...])
#
# One CTest entry that runs pytest on the given test files of the current source directory (only
# the cases that the -k expression SELECT picks, when given): the outside tests, which drive the
# real program. pytest prints each failing case by name. Every entry gets the built program
# (COLOURMIXER) and the design-table tool (DESIGNTABLE), and keeps its pytest directory, with
# what a failing case leaves there, in the build tree. LABELS go to label_tests().
#
# Each entry's files and expression are kept (pytest_run_by()) for the check that every case of
# the suite's test files is run by some entry (scripts/check-pytest-entries.py).
function(add_pytest)
    cmake_parse_arguments(PT "" "NAME;SELECT;TIMEOUT" "LABELS;FILES;ARGS" ${ARGN})
    set(files)
    foreach(file IN LISTS PT_FILES)
        list(APPEND files ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endforeach()
    set(select)
    if(DEFINED PT_SELECT)
        set(select -k ${PT_SELECT})
    endif()
    if(NOT DEFINED PT_TIMEOUT)
        set(PT_TIMEOUT 300)
    endif()
    add_test(NAME ${PT_NAME}
        COMMAND Python3::Interpreter -m pytest -q -c ${PROJECT_SOURCE_DIR}/pytest.ini
                --rootdir=${PROJECT_SOURCE_DIR}
                --basetemp=${CMAKE_CURRENT_BINARY_DIR}/pytest-${PT_NAME} ${select} ${PT_ARGS}
                ${files})
    set_tests_properties(${PT_NAME} PROPERTIES TIMEOUT ${PT_TIMEOUT}
        ENVIRONMENT "COLOURMIXER=$<TARGET_FILE:colourmixer>;DESIGNTABLE=$<TARGET_FILE:designtable>;PYTHONDONTWRITEBYTECODE=1")
    label_tests(LABELS ${PT_LABELS} TESTS ${PT_NAME})
    pytest_run_by(${PT_NAME} FILES ${PT_FILES} SELECT "${PT_SELECT}")
endfunction()

# pytest_run_by(test FILES file... [SELECT expression]): records that the CTest entry runs the
# cases of these test files of the current source directory that the -k expression picks (all,
# without one). add_pytest() records its own entries; an entry that runs pytest otherwise (from a
# script) says so itself.
function(pytest_run_by test)
    cmake_parse_arguments(PR "" "SELECT" "FILES" ${ARGN})
    set(files)
    foreach(file IN LISTS PR_FILES)
        list(APPEND files ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endforeach()
    string(REPLACE ";" "|" files "${files}")
    set_property(GLOBAL APPEND PROPERTY COLOURMIXER_PYTEST_ENTRIES "${test}\t${PR_SELECT}\t${files}")
endfunction()

# pytest_entries_file(file): writes what pytest_run_by() recorded, one entry a line: its name, its
# -k expression (empty for all) and its files (separated by |), separated by tabs.
function(pytest_entries_file file)
    get_property(entries GLOBAL PROPERTY COLOURMIXER_PYTEST_ENTRIES)
    string(REPLACE ";" "\n" entries "${entries}")
    file(CONFIGURE OUTPUT ${file} CONTENT "${entries}\n" @ONLY)
endfunction()

# without_leak_checks(test...): in a sanitizer build, runs the tests without LeakSanitizer and
# with every other option that the sanitizer build's test preset sets (CMakePresets.json). A
# later option overrides an earlier one; the ':' separates it from them (and an empty option
# before it is allowed, when ASAN_OPTIONS is unset). Each caller says why its tests cannot have
# leak checks.
function(without_leak_checks)
    if(SANITIZE)
        set_property(TEST ${ARGN} APPEND PROPERTY
            ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::detect_leaks=0")
    endif()
endfunction()
