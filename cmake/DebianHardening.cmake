# Debian's hardening flags for optimised builds on Linux, as dpkg-buildflags
# gives them with hardening=+all: the stack protector, _FORTIFY_SOURCE,
# stack-clash and control-flow protection, and RELRO with BIND_NOW. The
# programs are position-independent executables (PIE). Builds that bring
# their own instrumentation (sanitizers, fuzzing) are left alone, and so are
# unoptimised builds, where _FORTIFY_SOURCE does nothing but warn.
option(QUIVENTA_HARDENING "Build optimised Linux builds with Debian's hardening flags" ON)
if(NOT QUIVENTA_HARDENING OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR QUIVENTA_FUZZ
   OR CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  return()
endif()

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()

# Only the hardening flags are taken: the optimisation and debugging flags
# stay those of the build type.
set(quiventa_hardening_compile -fstack-protector-strong -D_FORTIFY_SOURCE=2)
set(quiventa_hardening_link -Wl,-z,relro -Wl,-z,now)
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(DPKG_BUILDFLAGS)
  set(quiventa_hardening_compile)
  set(quiventa_hardening_link)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    foreach(flag IN LISTS flags)
      if(flag MATCHES "^-(fstack-protector|fstack-clash-protection|fcf-protection|D_FORTIFY_SOURCE|U_FORTIFY_SOURCE)")
        list(APPEND quiventa_hardening_compile ${flag})
      elseif(flag MATCHES "^-Wl,-z,")
        list(APPEND quiventa_hardening_link ${flag})
      endif()
    endforeach()
  endforeach()
endif()
message(STATUS "Hardening (optimised builds): ${quiventa_hardening_compile} ${quiventa_hardening_link}")

set(quiventa_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
foreach(flag IN LISTS quiventa_hardening_compile)
  add_compile_options("$<${quiventa_optimised}:${flag}>")
endforeach()
foreach(flag IN LISTS quiventa_hardening_link)
  add_link_options("$<${quiventa_optimised}:${flag}>")
endforeach()
