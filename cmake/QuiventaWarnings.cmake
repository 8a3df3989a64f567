# Compiler warnings for every target of the project: the libraries, the
# program, the tests, the benchmarks and the fuzz targets. Included once at
# the top, before any folder is added, so that no target sets them by hand.
# Headers of Qt, GoogleTest and Google Benchmark come in as system headers
# and stay quiet.
#
# QUIVENTA_WERROR turns every warning into an error; scripts/test.sh sets it
# when CI=true, so that CI's build stays warning-free.
option(QUIVENTA_WERROR "Treat compiler warnings as errors" OFF)

if(MSVC)
  add_compile_options(/W4)
  if(QUIVENTA_WERROR)
    add_compile_options(/WX)
  endif()
else()
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wall> $<$<COMPILE_LANGUAGE:CXX>:-Wextra>
                      $<$<COMPILE_LANGUAGE:CXX>:-Wpedantic>)
  if(QUIVENTA_WERROR)
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Werror>)
  endif()
endif()
