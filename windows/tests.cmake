# The unit tests of the Windows build, against the scripted fake platform,
# run under wine. GoogleTest is built from Debian's sources for MinGW.
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
# GoogleTest's own texts are no CP932 (MinGW's <chrono> holds a micro sign),
# and its warnings are not ours to fail on.
get_directory_property(saved_options COMPILE_OPTIONS)
set(gtest_options ${saved_options})
list(REMOVE_ITEM gtest_options -fexec-charset=CP932 -Werror)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${gtest_options}")
add_subdirectory(/usr/src/googletest/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${saved_options}")
include(GoogleTest)

file(GLOB UNIT_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/unit_*.cpp)
# Left out: the converter's tests judge widths by the C library's locale, and
# the user's own files are checked with fork, FIFOs, links and file modes.
list(REMOVE_ITEM UNIT_SOURCES ${PROJECT_SOURCE_DIR}/tests/unit_terminal_encoding.cpp
  ${PROJECT_SOURCE_DIR}/tests/unit_own_files.cpp)
add_executable(unit_tests ${UNIT_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fake_platform.cpp
  ${PROJECT_SOURCE_DIR}/console/files.cpp)
target_link_libraries(unit_tests PRIVATE ruxcore gtest)
target_include_directories(unit_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
set_target_properties(unit_tests PROPERTIES CXX_STANDARD 20)
# What the tests take from POSIX, in Windows terms.
target_compile_options(unit_tests PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/windows/posix_compat.h)
# Files open as bytes, as on POSIX, not in the C library's text mode.
target_link_libraries(unit_tests PRIVATE ${CMAKE_FIND_ROOT_PATH}/lib/binmode.o)
gtest_discover_tests(unit_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 120)
add_test(NAME unit_tests_in_one_process COMMAND unit_tests)

# The program with a clock that stands still where RUXMENU_FIXED_CLOCK says,
# for the byte comparisons with the POSIX program (tests/windows/e2e_windows.cpp).
add_executable(ruxmenu_fixed_clock ${PROJECT_SOURCE_DIR}/startup/main.cpp
  ${PROJECT_SOURCE_DIR}/tests/windows/fixed_clock.cpp $<TARGET_OBJECTS:windows_platform>)
target_link_libraries(ruxmenu_fixed_clock PRIVATE ruxcore)
add_dependencies(ruxmenu_fixed_clock catalogs)

# The Windows platform's file operations against the system itself.
add_executable(platform_tests ${PROJECT_SOURCE_DIR}/tests/windows/platform_windows.cpp
  ${PROJECT_SOURCE_DIR}/platform/windows/clock.cpp $<TARGET_OBJECTS:windows_platform>)
target_link_libraries(platform_tests PRIVATE ruxcore gtest gtest_main)
target_compile_definitions(platform_tests PRIVATE
  RUXMENU_CATALOG="${PROJECT_BINARY_DIR}/locale/ja/LC_MESSAGES/ruxmenu.mo")
add_dependencies(platform_tests catalogs)
set_target_properties(platform_tests PROPERTIES CXX_STANDARD 20)
gtest_discover_tests(platform_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 120)

# The release zip's name and the version block of the RUXMENU.EXE it holds.
add_test(NAME release_carries_version COMMAND sh ${PROJECT_SOURCE_DIR}/tests/package/windows_release.sh
  ${PROJECT_BINARY_DIR} ${PROJECT_VERSION} ${CMAKE_COMMAND} ${CMAKE_RC_COMPILER})

# The output path on a console screen buffer of the test's own. Under wine a
# program has a console only when it runs on a terminal: script(1) gives it
# one. The report goes to a file, as wine's console would draw it cell by cell.
add_executable(console_tests ${PROJECT_SOURCE_DIR}/tests/windows/console_output.cpp
  ${PROJECT_SOURCE_DIR}/platform/windows/clock.cpp $<TARGET_OBJECTS:windows_platform>)
target_link_libraries(console_tests PRIVATE ruxcore gtest gtest_main)
set_target_properties(console_tests PROPERTIES CXX_STANDARD 20)
add_test(NAME console_output COMMAND script -qec
  "sh ${PROJECT_SOURCE_DIR}/scripts/wine-run ${PROJECT_BINARY_DIR}/wine-prefix $<TARGET_FILE:console_tests> \
   > console_output.txt 2>&1; code=$?; cat console_output.txt; exit $code" /dev/null)
set_tests_properties(console_output PROPERTIES TIMEOUT 120)

# A mouse click put into the console's input, for the end-to-end tests.
add_executable(console_click ${PROJECT_SOURCE_DIR}/tests/windows/console_click.cpp)
