# The Windows cross build (cmake/mingw-w64-x86_64.cmake), included by the
# top-level CMakeLists.txt in place of the POSIX targets: the conversion
# library over the Win32 file system, the Win32 options dialog, the program
# kestrin.exe and the tests; ctest runs the tests under Wine.

# Debian's googletest package ships the sources; they are built here with
# the same compiler, so that the tests link against a Windows gtest.
set(KESTRIN_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")

add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

# The conversion library, with the platform services on the wide-character
# API.
add_library(kestrin_core STATIC ${KESTRIN_CORE_SOURCES}
  src/platform/file_system_win32.cc
  src/platform/utf16_win32.cc
)
target_include_directories(kestrin_core PUBLIC src)
target_link_libraries(kestrin_core PRIVATE kestrin_warnings)

add_library(kestrin_app STATIC ${KESTRIN_APP_SOURCES})
target_link_libraries(kestrin_app PUBLIC kestrin_core PRIVATE kestrin_warnings)

if(KESTRIN_BUILD_TESTS)
  enable_testing()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${KESTRIN_GTEST_SOURCE_DIR} googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

# ---- The options dialog on Win32 --------------------------------------------
# The pictures of the resources are made from the Qt dialog's own
# (weather.xpm, kestrin.png) by make_windows_resources.py.
find_program(KESTRIN_PYTHON NAMES python3 python REQUIRED)
set(KESTRIN_RESOURCE_DIR ${CMAKE_BINARY_DIR}/resources)
add_custom_command(
  OUTPUT ${KESTRIN_RESOURCE_DIR}/weather.bmp ${KESTRIN_RESOURCE_DIR}/kestrin.ico
  COMMAND ${KESTRIN_PYTHON} ${CMAKE_SOURCE_DIR}/src/options/make_windows_resources.py
          ${CMAKE_SOURCE_DIR}/src/options/weather.xpm ${CMAKE_SOURCE_DIR}/src/options/kestrin.png
          ${KESTRIN_RESOURCE_DIR}
  DEPENDS src/options/make_windows_resources.py src/options/weather.xpm src/options/kestrin.png
  COMMENT "Making weather.bmp and kestrin.ico")

# The program's resources as an object library: every program that shows the
# dialog links them in.
add_library(kestrin_resources OBJECT src/options/kestrin.rc)
target_include_directories(kestrin_resources PRIVATE src ${KESTRIN_RESOURCE_DIR})
set_source_files_properties(src/options/kestrin.rc PROPERTIES OBJECT_DEPENDS
  "${KESTRIN_RESOURCE_DIR}/weather.bmp;${KESTRIN_RESOURCE_DIR}/kestrin.ico;${CMAKE_SOURCE_DIR}/src/options/kestrin.manifest;${CMAKE_SOURCE_DIR}/src/options/win32_resources.h")

add_library(kestrin_win32_dialog STATIC src/options/win32_dialog_platform.cc)
target_link_libraries(kestrin_win32_dialog PUBLIC kestrin_core comctl32 comdlg32 shell32 PRIVATE kestrin_warnings)

# The program: a console program (its messages appear where it was started;
# started from Explorer it gets a console window of its own), with wmain for
# a command line in UTF-16, and the dialog's resources.
add_executable(kestrin src/app/main.cc src/app/dialog_start_win32.cc
               $<TARGET_OBJECTS:kestrin_resources>)
target_link_libraries(kestrin PRIVATE kestrin_app kestrin_win32_dialog kestrin_warnings)
target_link_options(kestrin PRIVATE -municode)
set_target_properties(kestrin PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# Shows the dialog for a screenshot (scripts/windows-dialog-picture.sh).
add_executable(kestrin_win32_dialog_picture src/options/win32_dialog_picture.cc
               $<TARGET_OBJECTS:kestrin_resources>)
target_link_libraries(kestrin_win32_dialog_picture PRIVATE kestrin_win32_dialog kestrin_warnings)
target_link_options(kestrin_win32_dialog_picture PRIVATE -municode)

if(KESTRIN_BUILD_TESTS)
  include(cmake/windows_tests.cmake)
endif()

if(KESTRIN_BUILD_TESTS)
  # kestrin.exe started without arguments and driven from outside: a
  # directory and a zone typed into its dialog, OK, the end-of-run box; the
  # table must be the Linux run's (tests/fixtures/example_year).
  add_executable(kestrin_dialog_smoke tests/dialog_smoke_win32.cc)
  target_include_directories(kestrin_dialog_smoke PRIVATE tests)
  target_link_libraries(kestrin_dialog_smoke PRIVATE kestrin_core kestrin_warnings gtest_main)
  target_compile_definitions(kestrin_dialog_smoke PRIVATE
    KESTRIN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KESTRIN_PROGRAM="$<TARGET_FILE:kestrin>")
  add_dependencies(kestrin_dialog_smoke kestrin)
  add_test(NAME kestrin_dialog_smoke COMMAND kestrin_dialog_smoke)
  set_tests_properties(kestrin_dialog_smoke PROPERTIES TIMEOUT 300 RESOURCE_LOCK wine_display)
endif()

# Shows kestrin.exe's end-of-run box for a screenshot
# (scripts/windows-end-of-run-picture.sh).
add_executable(kestrin_end_of_run_picture_win32 EXCLUDE_FROM_ALL tests/end_of_run_picture_win32.cc)
target_include_directories(kestrin_end_of_run_picture_win32 PRIVATE tests)
target_link_libraries(kestrin_end_of_run_picture_win32 PRIVATE kestrin_core kestrin_warnings)
target_link_options(kestrin_end_of_run_picture_win32 PRIVATE -municode)
