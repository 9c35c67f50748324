# The build's optional parts: the tests, the benchmarks and the packaging. The program alone needs
# only what scripts/packages/build lists; each part needs tools of its own, which
# scripts/setup.sh installs from the list of the part's name.
#
# COLOURMIXER_<PART> is AUTO, ON or OFF. AUTO (the default) builds the part when its tools are
# there and otherwise says in one line what it lacks; ON fails the configure, in one line, when
# they are not; OFF leaves the part out. -DBUILD_TESTING=OFF leaves the tests out too.

# colourmixer_part(PART LIST MISSING...): sets COLOURMIXER_<PART>_ON in the caller to whether the
# part is built. MISSING names what of its tools this system lacks (empty: none); LIST is the
# set-up's list that installs them.
function(colourmixer_part part list)
    set(missing ${ARGN})
    string(TOUPPER "${part}" name)
    set(choice "${COLOURMIXER_${name}}")
    string(REPLACE ";" ", " missing_text "${missing}")
    if(NOT choice)
        set(on OFF)
    elseif(NOT missing)
        set(on ON)
    elseif(choice STREQUAL "AUTO")
        message(STATUS "Leaving out the ${part}: this system lacks ${missing_text} "
            "(scripts/setup.sh ${list} installs them)")
        set(on OFF)
    else()
        # A message that starts with a space is printed as it is, on one line.
        message(FATAL_ERROR " COLOURMIXER_${name}=${choice}, but this system lacks ${missing_text}: "
            "scripts/setup.sh ${list} installs them")
    endif()
    set(COLOURMIXER_${name}_ON ${on} PARENT_SCOPE)
endfunction()

foreach(part TESTS BENCHMARKS PACKAGING)
    set(COLOURMIXER_${part} AUTO CACHE STRING
        "Build the ${part}: AUTO (when their tools are there), ON (fail when they are not) or OFF")
    set_property(CACHE COLOURMIXER_${part} PROPERTY STRINGS AUTO ON OFF)
endforeach()
if(DEFINED BUILD_TESTING AND NOT BUILD_TESTING)
    set(COLOURMIXER_TESTS OFF)
endif()
