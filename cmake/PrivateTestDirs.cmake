# Gives every test a runtime directory (XDG_RUNTIME_DIR) and a temporary directory (TMPDIR) of its
# own: made empty before the suite runs and removed after it, so that nothing a test or the toolkit
# writes for it is shared with another test or left behind.
#
# No directory asks for them itself: label_tests() (cmake/TestLabels.cmake), which gives the
# tests their labels and which add_pytest() calls too, schedules private_test_dirs() for the end of
# the directory it is called in, and the GoogleTest cases, which CTest finds only when it runs,
# get theirs from discovered_private_test_dirs().
#
# They lie in one folder of /tmp for each build tree, not in the tree itself: a socket's path
# (a Wayland compositor's, in its runtime directory) must be shorter than 108 bytes, which a
# build tree deep in the file system does not leave room for.
#
# Run as a script it makes or removes them, for the fixture's two entries:
#   cmake -DMAKE=ON -DROOT=dir -DCTEST=ctest -P PrivateTestDirs.cmake, in the build tree: empties
#     ROOT, then makes every directory under ROOT that a test of the build names in its
#     environment, a runtime directory with mode 0700 as one must have; the tests are read from
#     CTest itself, so the cases that CTest found at its start have theirs too.
#   cmake -DMAKE=OFF -DROOT=dir -P PrivateTestDirs.cmake: removes ROOT.
if(CMAKE_SCRIPT_MODE_FILE)
    file(REMOVE_RECURSE ${ROOT})
    if(MAKE)
        execute_process(COMMAND ${CTEST} --show-only=json-v1
            OUTPUT_VARIABLE tests RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "ctest could not list the tests")
        endif()
        string(REGEX MATCHALL "\"(XDG_RUNTIME_DIR|TMPDIR)=${ROOT}/[^\"]+\"" dirs "${tests}")
        list(REMOVE_DUPLICATES dirs)
        foreach(dir IN LISTS dirs)
            string(REGEX REPLACE "^\"[A-Z_]+=(.*)\"$" "\\1" dir "${dir}")
            file(MAKE_DIRECTORY ${dir})
            if(dir MATCHES "/runtime$")
                file(CHMOD ${dir} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
            endif()
        endforeach()
    endif()
    return()
endif()

string(MD5 build_tree_hash "${PROJECT_BINARY_DIR}")
string(SUBSTRING "${build_tree_hash}" 0 8 build_tree_hash)
set(PRIVATE_TEST_DIRS /tmp/colourmixer-tests-${build_tree_hash})

# The environment that gives the test NAME its directories.
function(private_test_dirs_environment out name)
    set(dir ${PRIVATE_TEST_DIRS}/${name})
    set(${out} "XDG_RUNTIME_DIR=${dir}/runtime" "TMPDIR=${dir}/tmp" PARENT_SCOPE)
endfunction()

# private_test_dirs(): gives every test of the current directory its directories. Run at the end
# of each directory that adds tests (scheduled by private_test_dirs_here()), once.
function(private_test_dirs)
    get_property(tests DIRECTORY PROPERTY TESTS)
    foreach(test IN LISTS tests)
        if(test MATCHES "^private_test_dirs_")
            continue()
        endif()
        private_test_dirs_environment(environment ${test})
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${environment})
        set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED private_test_dirs)
    endforeach()
endfunction()

# private_test_dirs_here(): schedules private_test_dirs() for the end of the current directory,
# the first time it is called there.
function(private_test_dirs_here)
    get_property(scheduled DIRECTORY PROPERTY COLOURMIXER_PRIVATE_TEST_DIRS_SCHEDULED)
    if(NOT scheduled)
        set_property(DIRECTORY PROPERTY COLOURMIXER_PRIVATE_TEST_DIRS_SCHEDULED ON)
        cmake_language(DEFER CALL private_test_dirs)
    endif()
endfunction()

# discovered_private_test_dirs(LIST): gives the tests that CTest finds when it runs (see
# gtest_discover_tests' TEST_LIST) their directories, once they are found: a script of the
# directory's that CTest reads after the one that finds them sets each one's environment. The
# found tests must have no ENVIRONMENT of their own, which this one replaces.
function(discovered_private_test_dirs list)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${list}_private_test_dirs.cmake)
    file(WRITE ${script} "foreach(test IN LISTS ${list})
    set_tests_properties(\"\${test}\" PROPERTIES
        ENVIRONMENT \"XDG_RUNTIME_DIR=${PRIVATE_TEST_DIRS}/\${test}/runtime;TMPDIR=${PRIVATE_TEST_DIRS}/\${test}/tmp\"
        FIXTURES_REQUIRED private_test_dirs)
endforeach()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# The fixture that makes and removes them; called once, by the top CMakeLists.txt.
function(private_test_dirs_fixture)
    set(script ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
    add_test(NAME private_test_dirs_make
        COMMAND ${CMAKE_COMMAND} -DMAKE=ON -DROOT=${PRIVATE_TEST_DIRS} -DCTEST=${CMAKE_CTEST_COMMAND}
            -P ${script}
        WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
    add_test(NAME private_test_dirs_remove
        COMMAND ${CMAKE_COMMAND} -DMAKE=OFF -DROOT=${PRIVATE_TEST_DIRS} -P ${script})
    set_tests_properties(private_test_dirs_make PROPERTIES FIXTURES_SETUP private_test_dirs)
    set_tests_properties(private_test_dirs_remove PROPERTIES FIXTURES_CLEANUP private_test_dirs)
endfunction()
