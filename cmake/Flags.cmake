# Project-wide compile settings.
#
# Translated game code must compute exactly what the console computes, so no
# floating-point contraction (FMA) and no fast-math anywhere: those options are
# set for the whole build, not per target, so no helper escapes them.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math -fno-strict-aliasing)

if(AESK_TSAN AND AESK_ASAN)
  message(FATAL_ERROR "AESK_TSAN and AESK_ASAN cannot be combined: build them in separate trees")
endif()
if(AESK_ASAN)
  add_compile_options(-fsanitize=address -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address)
endif()
if(AESK_TSAN)
  add_compile_options(-fsanitize=thread)
  add_link_options(-fsanitize=thread)
endif()
if(AESK_UBSAN)
  add_compile_options(-fsanitize=undefined -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=undefined)
endif()

# aesk_add_test(name SOURCES ... LIBS ...): one GoogleTest program, each test
# discovered as its own CTest entry so process-wide state never leaks between
# tests. Every test program has the shared test support (testing/).
function(aesk_add_test name)
  if(NOT AESK_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} aesk_testing GTest::gtest GTest::gtest_main GTest::gmock)
  set(environment)
  if(AESK_ASAN)
    # SDL's start-up leaves a D-Bus connection allocated for the process's
    # life; the leak checker would fail every test that opens a window.
    list(APPEND environment
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tools/lsan_suppressions.txt:print_suppressions=0")
  endif()
  if(AESK_TSAN)
    # The Vulkan layers and the software device are not built with the
    # sanitizer; their own locking is invisible to it. Any report fails the
    # test at exit.
    list(APPEND environment
      "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tools/tsan_suppressions.txt:print_suppressions=0:second_deadlock_stack=1")
  endif()
  if(environment)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ENVIRONMENT "${environment}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endif()
endfunction()

# aesk_add_bench(name SOURCES ... LIBS ...): a Google Benchmark program, built
# but not run by CI. Benchmarks build their fixtures with the tests' support.
function(aesk_add_bench name)
  if(NOT AESK_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} aesk_testing benchmark::benchmark benchmark::benchmark_main)
endfunction()
