# How the project's tests are built and registered with CTest. Included once
# by tests/CMakeLists.txt before any test folder, so that the folders can
# use these functions in any order.
#
#   quiventa_gtest(NAME SOURCES... [LIBRARIES libs...])
#       a GoogleTest program; each of its tests becomes a CTest test
#   quiventa_gtest_libx11_too(NAME)
#       registers the tests of the GoogleTest program NAME once more, as
#       "libx11:TEST", with the standard reader reading through libX11
#       (tests/support/standardreaderchoice.cpp), where it is built
#   quiventa_gui_test(NAME SOURCES...)
#       an in-process Qt Test program on Qt's offscreen platform
#   quiventa_xvfb_test(NAME SOURCES...)
#       a Qt Test program that needs a real X server: it runs under its own
#       Xvfb with openbox (scripts/with-xvfb.sh), and is skipped when those
#       are not installed
#   quiventa_desktop_run(NAME TARGET DESKTOP [ENVIRONMENT vars...] [ARGS args...])
#       registers the Qt Test program TARGET once more, as NAME, under one
#       desktop: x11 (Xvfb with openbox), x11-no-wm (Xvfb alone, where
#       nothing activates a window) or wayland (weston's headless
#       compositor, scripts/with-weston.sh); skipped when its tools are
#       missing
#   quiventa_desktop_test(NAME SOURCES... [WAYLAND_SCALES factors...])
#       a Qt Test program for what both kinds of Linux desktop show, run as
#       NAME_x11 and NAME_wayland, and on Wayland once more for each scale
#       factor (QT_SCALE_FACTOR), as NAME_wayland_scale_125 for 1.25
find_package(GTest REQUIRED)
include(GoogleTest)

function(quiventa_gtest name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIBRARIES;PROPERTIES")
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE quiventa_core quiventa_test_support_core ${arg_LIBRARIES}
                                        GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${arg_PROPERTIES})
endfunction()

function(quiventa_gtest_libx11_too name)
  if(TARGET quiventa_test_standard_reader_choice)
    target_link_libraries(${name} PRIVATE quiventa_test_standard_reader_choice)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "libx11:"
                         PROPERTIES ENVIRONMENT QUIVENTA_TEST_STANDARD_READER=xlib)
  endif()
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

  function(quiventa_desktop_run name target desktop)
    cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "ENVIRONMENT;ARGS")
    if(desktop STREQUAL "x11")
      set(runner ${PROJECT_SOURCE_DIR}/scripts/with-xvfb.sh)
    elseif(desktop STREQUAL "x11-no-wm")
      set(runner ${PROJECT_SOURCE_DIR}/scripts/with-xvfb.sh --no-window-manager)
    elseif(desktop STREQUAL "wayland")
      set(runner ${PROJECT_SOURCE_DIR}/scripts/with-weston.sh)
    else()
      message(FATAL_ERROR "quiventa_desktop_run: unknown desktop '${desktop}'")
    endif()
    add_test(NAME ${name} COMMAND ${runner} $<TARGET_FILE:${target}> ${arg_ARGS})
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
    if(desktop STREQUAL "wayland")
      set_tests_properties(${name} PROPERTIES LABELS wayland)
    endif()
    if(arg_ENVIRONMENT)
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
    endif()
  endfunction()

  function(quiventa_desktop_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "WAYLAND_SCALES")
    quiventa_qt_test_program(${name} ${arg_UNPARSED_ARGUMENTS})
    quiventa_desktop_run(${name}_x11 ${name} x11)
    quiventa_desktop_run(${name}_wayland ${name} wayland)
    foreach(scale IN LISTS arg_WAYLAND_SCALES)
      string(REPLACE "." "" suffix ${scale})
      quiventa_desktop_run(${name}_wayland_scale_${suffix} ${name} wayland
                           ENVIRONMENT QT_SCALE_FACTOR=${scale})
    endforeach()
  endfunction()
endif()
