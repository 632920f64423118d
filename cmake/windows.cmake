# The Windows cross build (cmake/mingw-w64-x86_64.cmake), included by the
# top-level CMakeLists.txt in place of the POSIX targets. The converter's
# core still calls POSIX directly, so for now this builds the platform
# layer, the Win32 options dialog and their tests; ctest runs the tests under
# Wine.

# Debian's googletest package ships the sources; they are built here with
# the same compiler, so that the tests link against a Windows gtest.
set(KESTRIN_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")

add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

# The platform services on the wide-character API.
add_library(kestrin_platform STATIC
  src/platform/file_system_win32.cc
  src/platform/utf16_win32.cc
)
target_include_directories(kestrin_platform PUBLIC src)
target_link_libraries(kestrin_platform PRIVATE kestrin_warnings)

if(KESTRIN_BUILD_TESTS)
  enable_testing()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${KESTRIN_GTEST_SOURCE_DIR} googletest EXCLUDE_FROM_ALL SYSTEM)
  include(GoogleTest)

  add_executable(kestrin_platform_tests
    src/platform/file_system_test.cc
    src/platform/file_system_win32_test.cc
  )
  target_link_libraries(kestrin_platform_tests PRIVATE kestrin_platform kestrin_warnings gtest_main)
  # Listed when ctest runs, under Wine; the build itself needs no Wine.
  gtest_discover_tests(kestrin_platform_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       PROPERTIES TIMEOUT 120)
endif()
