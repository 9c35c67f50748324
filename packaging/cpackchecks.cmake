# Read by cpack before it makes a package: the Debian package's library dependencies come from
# dpkg-shlibdeps (dpkg-dev), which CPack runs on the binaries it finds with file. Without either,
# CPack would make a package that depends on none of its libraries, or fail on its own.
if(CPACK_GENERATOR STREQUAL "DEB")
    foreach(tool "dpkg-shlibdeps;dpkg-dev" "file;file")
        list(GET tool 0 command)
        list(GET tool 1 package)
        find_program(found_${command} ${command} NO_CMAKE_SYSTEM_PATH)
        if(NOT found_${command})
            message(FATAL_ERROR " The Debian package's dependencies are read with ${command}, which "
                "this system lacks (${package}): run scripts/setup.sh packaging")
        endif()
    endforeach()
endif()
