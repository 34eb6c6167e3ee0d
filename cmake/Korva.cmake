# Shared build rules: warnings, sanitizers and the helpers every folder uses.

set(KORVA_WARNINGS -Wall -Wextra)

if(KORVA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Debug information is most of a test program's size (over a hundred
# megabytes each under the sanitizers): compressed, a build tree stays small.
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,--compress-debug-sections=zlib" KORVA_LINKER_COMPRESSES_DEBUG)
if(KORVA_LINKER_COMPRESSES_DEBUG)
  add_link_options(-Wl,--compress-debug-sections=zlib)
endif()

# Static libraries are thin archives: they name their objects instead of
# holding a second copy of them.
foreach(lang C CXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()

# korva_library(NAME SOURCES ... [DEPS ...] [PUBLIC_DEPS ...])
# A static library whose headers are included from the repository root
# ("platform/rtl/Variant.h").
function(korva_library name)
  cmake_parse_arguments(K "" "" "SOURCES;DEPS;PUBLIC_DEPS" ${ARGN})
  add_library(${name} STATIC ${K_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KORVA_WARNINGS})
  if(K_PUBLIC_DEPS)
    target_link_libraries(${name} PUBLIC ${K_PUBLIC_DEPS})
  endif()
  if(K_DEPS)
    target_link_libraries(${name} PRIVATE ${K_DEPS})
  endif()
endfunction()

# korva_plugin(NAME SOURCES ... DEPS ...)
# A plug-in shared object: only KORVA_EXPORT names are visible, and the
# static libraries it carries keep their symbols to themselves.
function(korva_plugin name)
  cmake_parse_arguments(K "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} SHARED ${K_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KORVA_WARNINGS})
  target_link_libraries(${name} PRIVATE ${K_DEPS})
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
  set_target_properties(${name} PROPERTIES PREFIX "lib" LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endfunction()

# The test programs whose tests run longest (each runs erphost or screens on
# copies of the demo, tens of seconds a test under the sanitizers): their
# tests start before the others, so that none of them is left to run alone
# at the end. Without timings of an earlier run (a fresh clone) CTest starts
# tests in this order of COST, then in the order they were added.
set(KORVA_LONG_TEST_PROGRAMS korva_host_tests korva_host_routine_tests korva_host_road_tests korva_slips_tests
    korva_database_tests korva_common_routines_tests korva_payables_tests korva_paymentfiles_tests
    korva_returnfiles_tests korva_returnfiles_loop_tests korva_common_forms_tests)

# The day the demo's rows are written for. Tests of the rows, screens and
# files of the demo run on it, whatever the machine's day: the demo they
# build is then laid as written. The programs named in
# KORVA_DAY_FOLLOWING_TEST_PROGRAMS walk the main roads on the day they run
# (or KORVA_CLOCK's) instead, on a demo made that day, and take every date
# they type or read from the demo's day; they carry the label follows_day,
# as do the demo's parts and the browser's walks (host/CMakeLists.txt).
set(KORVA_TEST_CLOCK "18/12/2026 10:00:00")
set(KORVA_DAY_FOLLOWING_TEST_PROGRAMS korva_host_road_tests)

# korva_test(NAME SOURCES ... DEPS ...)
# A GoogleTest executable registered with CTest, one CTest entry per test.
function(korva_test name)
  if(NOT KORVA_TESTS)
    return()
  endif()
  cmake_parse_arguments(K "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${K_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KORVA_WARNINGS})
  target_link_libraries(${name} PRIVATE ${K_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    KORVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KORVA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # The libraries a test database model is built from: programs of one build share the model.
  target_compile_definitions(${name} PRIVATE
    "KORVA_MODEL_INPUTS=\"$<TARGET_FILE:korva_database>|$<TARGET_FILE:korva_db_engine>|$<TARGET_FILE:korva_rtl>\"")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  set(cost 0)
  if(name IN_LIST KORVA_LONG_TEST_PROGRAMS)
    set(cost 1000)
  endif()
  # (one variable a property: a list in ENVIRONMENT would split the properties)
  set(clock "KORVA_CLOCK=set:${KORVA_TEST_CLOCK}")
  set(labels unit)
  if(name IN_LIST KORVA_DAY_FOLLOWING_TEST_PROGRAMS)
    set(clock "KORVA_CLOCK=reset:")
    set(labels follows_day)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "KORVA_PLUGIN_DIR=${PROJECT_BINARY_DIR}/bin" ENVIRONMENT_MODIFICATION "${clock}"
               LABELS ${labels} COST ${cost})
endfunction()

# korva_benchmark(NAME SOURCES ... DEPS ...)
# A Google Benchmark executable. Its figures are measured on a release build
# by hand; in a tree with tests it also runs once, briefly, as the CTest entry
# NAME.smoke (label "benchmark"), so that none stops building or running:
# one iteration each, with KORVA_BENCH_SMOKE=1, where the sizes a benchmark
# gives as benchmarks::Size(full, smoke) (platform/testing/Benchmarks.h) are
# the small ones. A benchmark that stops with an error (SkipWithError) fails it.
function(korva_benchmark name)
  if(NOT KORVA_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(K "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${K_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KORVA_WARNINGS})
  target_link_libraries(${name} PRIVATE ${K_DEPS} benchmark::benchmark benchmark::benchmark_main)
  # Database models are the tests' own (database/testing/BancoModelo.h): built once per build.
  target_compile_definitions(${name} PRIVATE KORVA_BINARY_DIR="${PROJECT_BINARY_DIR}"
    "KORVA_MODEL_INPUTS=\"$<TARGET_FILE:korva_database>|$<TARGET_FILE:korva_db_engine>|$<TARGET_FILE:korva_rtl>\"")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
  if(KORVA_TESTS)
    add_test(NAME ${name}.smoke COMMAND ${name} --benchmark_min_time=0.000001)
    # (started among the long tests: some build a demo database of their own)
    set_tests_properties(${name}.smoke PROPERTIES LABELS benchmark TIMEOUT 1800
                         ENVIRONMENT "KORVA_BENCH_SMOKE=1;KORVA_CLOCK=${KORVA_TEST_CLOCK}"
                         FAIL_REGULAR_EXPRESSION "ERROR OCCURRED" COST 1000)
  endif()
endfunction()
