# The system libraries that parts of Quiventa need, each found where it is
# needed. A library that a part being built needs is required: without it
# configuring stops with a message that names the Debian package (and the
# option that leaves the part out). A library that nothing being built
# needs is optional: the part of the core built on it is made when it is
# found, and left out with a message when it is not.
#
#   quiventa_dependency(VAR PACKAGE <find_package name and args...>
#                       DEBIAN <package> NEEDED_BY <parts...>)
#
# Sets VAR to TRUE when the library was found. NEEDED_BY lists what needs
# it among the parts being built (empty: nothing does, it is optional).
# A macro, so that find_package's variables (Qt's version, for one) reach
# the caller's scope.
macro(quiventa_dependency var)
  cmake_parse_arguments(quiventa_dep "" "DEBIAN" "PACKAGE;NEEDED_BY" ${ARGN})
  list(GET quiventa_dep_PACKAGE 0 quiventa_dep_name)
  find_package(${quiventa_dep_PACKAGE} QUIET)
  if(${quiventa_dep_name}_FOUND)
    set(${var} TRUE)
  else()
    set(${var} FALSE)
    if(quiventa_dep_NEEDED_BY)
      list(JOIN quiventa_dep_NEEDED_BY ", " quiventa_dep_parts)
      message(FATAL_ERROR
        "${quiventa_dep_name} was not found; install the Debian package ${quiventa_dep_DEBIAN} "
        "(scripts/install-deps.sh installs every package the build needs). "
        "It is needed by: ${quiventa_dep_parts}; switch those off to build without it.\n")
    endif()
    message(STATUS "${quiventa_dep_name} not found (Debian package ${quiventa_dep_DEBIAN}): "
                   "what needs it is left out")
  endif()
endmacro()
