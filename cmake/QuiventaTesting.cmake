# How the project's tests are built and registered with CTest. Included once
# by tests/CMakeLists.txt before any test folder, so that the folders can
# use these functions in any order.
#
#   quiventa_gtest(NAME SOURCES... [LIBRARIES libs...])
#       a GoogleTest program; each of its tests becomes a CTest test
#   quiventa_gui_test(NAME SOURCES...)
#       an in-process Qt Test program on Qt's offscreen platform
#   quiventa_xvfb_test(NAME SOURCES...)
#       a Qt Test program that needs a real X server: it runs under its own
#       Xvfb with openbox (scripts/with-xvfb.sh), and is skipped when those
#       are not installed
find_package(GTest REQUIRED)
include(GoogleTest)

function(quiventa_gtest name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIBRARIES;PROPERTIES")
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE quiventa_core quiventa_test_support_core ${arg_LIBRARIES}
                                        GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${arg_PROPERTIES})
endfunction()

if(QUIVENTA_BUILD_GUI)
  find_package(Qt6 REQUIRED COMPONENTS Test)

  function(quiventa_qt_test_program name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE quiventa_shell quiventa_test_support_gui
                                          quiventa_test_program_hooks Qt6::Test)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endfunction()

  function(quiventa_gui_test name)
    quiventa_qt_test_program(${name} ${ARGN})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endfunction()

  function(quiventa_xvfb_test name)
    quiventa_qt_test_program(${name} ${ARGN})
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-xvfb.sh $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
  endfunction()
endif()
