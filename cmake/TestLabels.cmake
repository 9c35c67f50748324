# Every CTest entry carries one or more of these labels, so that `ctest -L LABEL` runs a group of
# the suite (docs/testing.md says which entries carry which):
#   unit       the mixer core's GoogleTest cases (mixer/tests)
#   widgets    the window's Qt Test programs, on Qt's offscreen platform (window/tests)
#   e2e        the real program on a private X desktop, driven from outside (e2e/)
#   a11y       what assistive technology and its users meet: the accessibility tree over AT-SPI,
#              Orca, high-resolution screens, the desktop's palettes (a11y/)
#   wm         the window under window managers, Wayland compositors and monitor layouts (a11y/)
#   valgrind   the program under valgrind's memcheck (e2e/test_valgrind.py)
#   packaging  the desktop files, the installed tree and the Debian package (packaging/tests)
#   bench      the benchmarks' smoke runs (bench/)
#   scripts    the checks of the sources and the scripts: the format check, the scripts' tests and
#              the check that CTest runs every pytest case
set(TEST_LABELS unit widgets e2e a11y wm valgrind packaging bench scripts)

# label_tests(LABELS label... TESTS test...): gives the tests of the current directory these
# labels, and the directories of their own that every test has (cmake/PrivateTestDirs.cmake).
function(label_tests)
    cmake_parse_arguments(LT "" "" "LABELS;TESTS" ${ARGN})
    if(NOT LT_LABELS OR NOT LT_TESTS)
        message(FATAL_ERROR "label_tests() needs LABELS and TESTS")
    endif()
    foreach(label IN LISTS LT_LABELS)
        if(NOT label IN_LIST TEST_LABELS)
            message(FATAL_ERROR
                "label_tests(): ${label} is none of the suite's labels (${TEST_LABELS})")
        endif()
    endforeach()
    set_property(TEST ${LT_TESTS} APPEND PROPERTY LABELS ${LT_LABELS})
    set_property(GLOBAL APPEND PROPERTY COLOURMIXER_LABELLED_TESTS ${LT_TESTS})
    private_test_dirs_here()
endfunction()

# every_test_labelled(): fails the configure, naming them, when tests of the build have no label
# (and so no directories of their own either). Called at the end of the top CMakeLists.txt.
function(every_test_labelled)
    get_property(labelled GLOBAL PROPERTY COLOURMIXER_LABELLED_TESTS)
    set(unlabelled)
    set(dirs ${PROJECT_SOURCE_DIR})
    while(dirs)
        list(POP_FRONT dirs dir)
        get_property(tests DIRECTORY ${dir} PROPERTY TESTS)
        foreach(test IN LISTS tests)
            if(NOT test IN_LIST labelled)
                list(APPEND unlabelled ${test})
            endif()
        endforeach()
        get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
        list(APPEND dirs ${subdirs})
    endwhile()
    if(unlabelled)
        string(REPLACE ";" ", " unlabelled "${unlabelled}")
        message(FATAL_ERROR " These tests have no label (label_tests(), cmake/TestLabels.cmake): ${unlabelled}")
    endif()
endfunction()
