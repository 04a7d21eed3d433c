# The tests of the cross build, run by its ctest on the building machine: the unit tests that
# need no process and no POSIX file, built for Windows and run under Wine, and the runs of
# ledgrix.exe under Wine (tests/windows/*.sh), which are Linux scripts.

# GoogleTest built for mingw-w64 from Debian's sources.
set(LEDGRIX_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, for the cross build")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${LEDGRIX_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The units' tests that convert in memory; those that run the program, open POSIX files or
# call the iconv program stay Linux's, and so does tests/e2e/.
set(LEDGRIX_LINUX_ONLY_TESTS
  channel/output_channel_test.cc convert/unsafe_input_test.cc platform/charset_test.cc
  platform/failure_code_test.cc run/screen_text_test.cc)
file(GLOB_RECURSE LEDGRIX_TEST_SOURCES CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
     ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cc)
list(FILTER LEDGRIX_TEST_SOURCES EXCLUDE REGEX "^(e2e|windows)/")
list(REMOVE_ITEM LEDGRIX_TEST_SOURCES ${LEDGRIX_LINUX_ONLY_TESTS})
file(GLOB LEDGRIX_WINDOWS_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/windows/*_test.cc)

add_executable(unit_tests ${LEDGRIX_TEST_SOURCES} ${LEDGRIX_WINDOWS_TESTS} support/harness.cc)
target_include_directories(unit_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(unit_tests PRIVATE ledgrix_core gtest gtest_main)
# GCC 12 at -O3 takes the tests' short strings built in place for overflows and overlapping
# copies inside the standard library; the warnings are false, as for generate_export.
target_compile_options(unit_tests PRIVATE -Wno-restrict -Wno-array-bounds -Wno-stringop-overflow)
# The sources' folder as Wine shows it to a Windows program: the Linux root is drive Z:.
target_compile_definitions(unit_tests PRIVATE LEDGRIX_SOURCE_DIR="Z:${PROJECT_SOURCE_DIR}")

# Every test runs in the build folder's own Wine prefix, set up once by the first; a console
# program under Wine reads the command line's UTF-8 only under a UTF-8 locale.
set(LEDGRIX_WINE_ENVIRONMENT WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all
    LC_ALL=C.UTF-8)
# The prefix is made when it is missing, and the first test waits until Wine's own processes
# of the set-up have ended: no run may start in a prefix that is still being written.
add_test(NAME windows.wine_prefix
         COMMAND sh -c "[ -f \"$WINEPREFIX/system.reg\" ] || wineboot --init; wineserver --wait")
set_tests_properties(windows.wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 120)

# The whole of unit_tests.exe as one test, under the emulator (Wine).
add_test(NAME windows.unit_tests COMMAND unit_tests)

# The tests of the console's keys need a console, which Wine gives a program on a terminal:
# the same tests once more on a pseudo-terminal, where they must not be skipped.
add_test(NAME windows.console_keys
         COMMAND sh -c "script -qec \"wine '$1' --gtest_filter=ConsoleKeys*\" /dev/null < /dev/null"
                 sh "$<TARGET_FILE:unit_tests>")

set(LEDGRIX_WINE_TESTS windows.wine_prefix windows.unit_tests windows.console_keys)
set_tests_properties(${LEDGRIX_WINE_TESTS} PROPERTIES ENVIRONMENT "${LEDGRIX_WINE_ENVIRONMENT}")
set_tests_properties(windows.unit_tests PROPERTIES FIXTURES_REQUIRED wine_prefix TIMEOUT 300)
set_tests_properties(windows.console_keys PROPERTIES FIXTURES_REQUIRED wine_prefix TIMEOUT 120
                     ENVIRONMENT "${LEDGRIX_WINE_ENVIRONMENT};LEDGRIX_NEED_CONSOLE=1")

# ledgrix.exe over the examples and fixtures, against the files shipped with them.
add_test(NAME windows.e2e.examples_and_fixtures
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/expected_e2e.sh $<TARGET_FILE:ledgrix>
                 ${PROJECT_SOURCE_DIR})
list(APPEND LEDGRIX_WINE_SCRIPTS windows.e2e.examples_and_fixtures)

# The file rules of ledgrix.exe in their Windows form: names without case and at both
# separators, NUL, a log of two names, the folder's lock held by another run, the failure codes.
add_test(NAME windows.e2e.files
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/files_e2e.sh $<TARGET_FILE:ledgrix>
                 ${PROJECT_SOURCE_DIR})
list(APPEND LEDGRIX_WINE_SCRIPTS windows.e2e.files)

# ledgrix.exe against the Linux program of the same sources, from a Linux build beside this
# one (scripts/test gives its own build folder): the option runs, refusals, failures and names
# of tests/windows/same_as_linux.sh, and scripts/compare-windows over the fuzz corpus and
# generated exports of both layouts.
set(LEDGRIX_LINUX_BUILD "" CACHE PATH
    "A Linux build of the same sources (ledgrix, generate_export) that ledgrix.exe is compared with")
if(LEDGRIX_LINUX_BUILD)
  add_test(NAME windows.e2e.same_as_linux
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windows/same_as_linux.sh $<TARGET_FILE:ledgrix>
                   ${LEDGRIX_LINUX_BUILD}/ledgrix ${PROJECT_SOURCE_DIR})
  add_test(NAME windows.compare_with_linux
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/compare-windows $<TARGET_FILE:ledgrix>
                   ${LEDGRIX_LINUX_BUILD})
  list(APPEND LEDGRIX_WINE_SCRIPTS windows.e2e.same_as_linux windows.compare_with_linux)
else()
  message(STATUS "LEDGRIX_LINUX_BUILD is not set: ledgrix.exe is not compared with the Linux program")
endif()
set_tests_properties(${LEDGRIX_WINE_SCRIPTS} PROPERTIES
                     ENVIRONMENT WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix
                     FIXTURES_REQUIRED wine_prefix TIMEOUT 900)
