# Gives every test of a directory a runtime directory (XDG_RUNTIME_DIR) and a temporary directory
# (TMPDIR) of its own: made empty before the suite runs and removed after it, so that nothing a
# test or the toolkit writes for it is shared with another test or left behind.
# Call private_test_dirs() at the end of each CMakeLists.txt that adds tests.
#
# They lie in one folder of /tmp for each build tree, not in the tree itself: a socket's path
# (a Wayland compositor's, in its runtime directory) must be shorter than 108 bytes, which a
# build tree deep in the file system does not leave room for.
string(MD5 build_tree_hash "${PROJECT_BINARY_DIR}")
string(SUBSTRING "${build_tree_hash}" 0 8 build_tree_hash)
set(PRIVATE_TEST_DIRS /tmp/colourmixer-tests-${build_tree_hash})

function(private_test_dirs)
    get_property(tests DIRECTORY PROPERTY TESTS)
    foreach(test IN LISTS tests)
        if(test MATCHES "^private_test_dirs_")
            continue()
        endif()
        set(dir ${PRIVATE_TEST_DIRS}/${test})
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
            "XDG_RUNTIME_DIR=${dir}/runtime" "TMPDIR=${dir}/tmp")
        set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED private_test_dirs)
        set_property(GLOBAL APPEND PROPERTY PRIVATE_TEST_DIR_NAMES ${test})
    endforeach()
endfunction()

# The fixture that makes and removes them; called once, at the end of the top CMakeLists.txt.
function(private_test_dirs_fixture)
    get_property(names GLOBAL PROPERTY PRIVATE_TEST_DIR_NAMES)
    add_test(NAME private_test_dirs_make COMMAND ${CMAKE_COMMAND} -DMAKE=ON "-DNAMES=${names}"
        -DROOT=${PRIVATE_TEST_DIRS} -P ${PROJECT_SOURCE_DIR}/cmake/privatetestdirs.cmake)
    add_test(NAME private_test_dirs_remove COMMAND ${CMAKE_COMMAND} -DMAKE=OFF
        -DROOT=${PRIVATE_TEST_DIRS} -P ${PROJECT_SOURCE_DIR}/cmake/privatetestdirs.cmake)
    set_tests_properties(private_test_dirs_make PROPERTIES FIXTURES_SETUP private_test_dirs)
    set_tests_properties(private_test_dirs_remove PROPERTIES FIXTURES_CLEANUP private_test_dirs)
endfunction()
