# The tests of the Windows build (included by cmake/windows.cmake), run by
# ctest under Wine (the toolchain's emulator, scripts/wine-run.sh):
# - kestrin_tests: the core suite of the Linux build, less what only POSIX
#   has, plus the tests of the Win32 file system and of the Windows program
#   (tests/windows_test.cc);
# - kestrin_win32_dialog_tests: the Win32 dialog, driven on the session's
#   X display.

# Under Wine the build machine's file system is drive Z:. The tests get the
# paths of the sources and of the program with that drive, so that they name
# the same files from any current directory (a test may start the program in
# a directory on C:).
set(KESTRIN_WINE_ROOT_DRIVE "Z:" CACHE STRING "The drive that Wine maps to the root directory")

# Starting a program under Wine costs half a second or more: rather than one
# ctest test per case, the cases of a program run in a few shards (gtest's
# GTEST_TOTAL_SHARDS), one process each, which ctest -j runs side by side.
function(kestrin_add_sharded_test target shards)
  if(shards EQUAL 1)
    add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
    set_tests_properties(${target} PROPERTIES ${ARGN})
    return()
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    add_test(NAME ${target}.shard${index} COMMAND ${target} --gtest_brief=1)
    set_tests_properties(${target}.shard${index} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}"
      ${ARGN})
  endforeach()
endfunction()

# The core suite: the files the Linux build globs, less the POSIX file
# system's and module loader's own tests and the dialog's (which need the dialog's resources
# and a display: their own program below).
file(GLOB KESTRIN_WINDOWS_TESTS CONFIGURE_DEPENDS src/*/*_test.cc tests/*_test.cc)
list(FILTER KESTRIN_WINDOWS_TESTS EXCLUDE REGEX
     "/(file_system_posix_test|program_module_posix_test|dialog_win32_test)\\.cc$")
add_executable(kestrin_tests ${KESTRIN_WINDOWS_TESTS} tests/test_util_win32.cc)
target_include_directories(kestrin_tests PRIVATE tests)
target_link_libraries(kestrin_tests PRIVATE kestrin_app kestrin_warnings gtest_main)
target_compile_definitions(kestrin_tests PRIVATE
  KESTRIN_SOURCE_DIR="${KESTRIN_WINE_ROOT_DRIVE}${CMAKE_SOURCE_DIR}"
  KESTRIN_BINARY="${KESTRIN_WINE_ROOT_DRIVE}$<TARGET_FILE:kestrin>"
  KESTRIN_SAMPLES="${KESTRIN_WINE_ROOT_DRIVE}${CMAKE_SOURCE_DIR}/examples/lcd-csv")
add_dependencies(kestrin_tests kestrin)
kestrin_add_sharded_test(kestrin_tests 3 TIMEOUT 600)

# Drives the dialog, the file-open dialog and the message boxes; under Wine
# it needs the session's X display (scripts/wine-env.sh). One at a time: two
# Wine programs opening windows at once on the display sometimes wait 20 s
# or more for each other.
add_executable(kestrin_win32_dialog_tests src/options/dialog_win32_test.cc
               $<TARGET_OBJECTS:kestrin_resources>)
target_link_libraries(kestrin_win32_dialog_tests PRIVATE kestrin_win32_dialog kestrin_warnings
                      gtest_main)
kestrin_add_sharded_test(kestrin_win32_dialog_tests 1 TIMEOUT 300 RESOURCE_LOCK wine_display)
