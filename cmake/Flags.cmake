# Project-wide compile settings.
#
# Translated game code must compute exactly what the console computes, so no
# floating-point contraction (FMA) and no fast-math anywhere: those options are
# set for the whole build, not per target, so no helper escapes them.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math -fno-strict-aliasing)

# Linking the few hundred test and benchmark programs took most of a cold
# build with GNU ld; mold (else lld) links the same objects many times faster.
option(AESK_FAST_LINKER "Link with mold, else lld, when one is installed" ON)
if(AESK_FAST_LINKER)
  find_program(AESK_MOLD_PROGRAM mold)
  find_program(AESK_LLD_PROGRAM ld.lld)
  if(AESK_MOLD_PROGRAM)
    add_link_options(-fuse-ld=mold)
    set(AESK_LINKER_WRITES_GDB_INDEX ON)
  elseif(AESK_LLD_PROGRAM)
    add_link_options(-fuse-ld=lld)
    set(AESK_LINKER_WRITES_GDB_INDEX ON)
  else()
    message(STATUS "Neither mold nor lld is installed: linking with the default linker")
  endif()
endif()

# In a tree that builds tests or benchmarks the debug information stays in
# .dwo files beside the objects, so the programs that link the same libraries
# do not each carry a copy of it; the program-only tree keeps it inside.
if(AESK_TESTS OR AESK_BENCH)
  add_compile_options(-gsplit-dwarf)
  # With split debug information every object also carries name tables for
  # the debugger (.debug_gnu_pubnames and pubtypes), and a linker that only
  # joins them made them three quarters of each test program. mold and lld
  # turn them into one .gdb_index per program instead, a third of their
  # size, which the debugger starts from quicker too.
  #
  # The line tables and address lists that stay in the programs, a copy of
  # the libraries' in each of the few hundred, are most of what is left of
  # the tree; compressed (the debugger and addr2line read them so) they take
  # a quarter of the room, for about a fifth more time in each link.
  if(AESK_LINKER_WRITES_GDB_INDEX)
    add_link_options(-Wl,--gdb-index -Wl,--compress-debug-sections=zlib)
  endif()
endif()

# In a tree that builds tests or benchmarks the project's libraries are shared
# libraries. A few hundred programs link them; as static libraries each program
# carried its own copy of the libraries' code and of their debug line tables
# and index (most of the tree), and a change to one routine of the translated
# code relinked every one of them. Shared, each library's code is in the tree
# once, a test program's link is small, and a test or benchmark program is not
# relinked when only a library it loads has changed (its own objects decide
# its link; see aesk_test_program_build). The libraries keep every symbol
# visible, as their static form did: tests call routines their library does
# not declare in its public headers, and a test-only stand-in in a program
# still takes the place of the library's routine everywhere. The programs and
# libraries find each other in the build tree by the run path CMake gives
# them, so they run from the tree and from ctest alike. The program-only tree
# (tests and benchmarks off), the fuzz tree and the Windows build link
# statically. The test support (testing/) stays static: it links GoogleTest's
# static library, of which every test program must hold the one copy.
if((AESK_TESTS OR AESK_BENCH) AND NOT AESK_FUZZ)
  set(aesk_shared_libraries_default ON)
else()
  set(aesk_shared_libraries_default OFF)
endif()
option(AESK_SHARED_LIBRARIES "Build the project's libraries as shared libraries (default in a tree with tests or benchmarks)"
  ${aesk_shared_libraries_default})
# Every add_library without a type follows it, so a library added later in
# the same way is shared too.
set(BUILD_SHARED_LIBS ${AESK_SHARED_LIBRARIES})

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

include(${CMAKE_CURRENT_LIST_DIR}/TestProgramBuild.cmake)

# aesk_add_test(name [WHOLE|WHOLE_ONCE] [REAL_TIME] [LOCK resource] SOURCES ... LIBS ...): one GoogleTest program, each
# test discovered as its own CTest entry so process-wide state never leaks
# between tests. Every test program has the shared test support (testing/).
# WHOLE adds the entry <name>.whole: the program run once with all its tests,
# shuffled, twice over, as a developer runs it, so that no test depends on
# running alone or on the order. WHOLE_ONCE is WHOLE with one shuffled pass,
# for programs whose two passes would take more than a test's minute on two
# cores (their tests drive real windows or play sound in real time).
# REAL_TIME is for tests that time sound at a device that plays in real
# time: they need cores of their own, not a share of a loaded run. By default
# each runs alone, with no other test beside it (RUN_SERIAL): other tests'
# own threads load a machine beyond what CTest's job count says, and a
# starved device plays its own silence. With AESK_REAL_TIME_TEST_CORES=N
# CTest instead counts each such entry as N of its jobs (-j), so several can
# play at once beside other tests on a quiet machine with many cores.
# LOCK names a resource the program's entries hold one at a time (a folder
# every run writes), so its single tests and its whole run never overlap.
set(AESK_REAL_TIME_TEST_CORES 0 CACHE STRING
  "Jobs of ctest -j that each real-time sound test takes; 0 runs each with no other test beside it")
function(aesk_add_test name)
  if(NOT AESK_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "WHOLE;WHOLE_ONCE;REAL_TIME" "LOCK" "SOURCES;LIBS" ${ARGN})
  if(T_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "aesk_add_test(${name}): unknown arguments ${T_UNPARSED_ARGUMENTS}")
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} aesk_testing GTest::gtest GTest::gtest_main GTest::gmock)
  aesk_test_program_build(${name} TEST)
  # The software device (lavapipe) keeps its own optimisation setting: the
  # tests see the programs as the device runs them for the game.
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
  set(properties TIMEOUT 300)
  if(T_REAL_TIME)
    if(AESK_REAL_TIME_TEST_CORES GREATER 0)
      set(real_time PROCESSORS ${AESK_REAL_TIME_TEST_CORES})
    else()
      set(real_time RUN_SERIAL TRUE)
    endif()
    list(APPEND properties ${real_time})
  endif()
  if(T_LOCK)
    list(APPEND properties RESOURCE_LOCK ${T_LOCK})
  endif()
  if(environment)
    list(APPEND properties ENVIRONMENT "${environment}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
  if(T_WHOLE OR T_WHOLE_ONCE)
    # The whole run of a program stays under a minute; twice that is a hang,
    # unless a sanitizer slows every step.
    set(whole_timeout 120)
    if(AESK_ASAN OR AESK_TSAN OR AESK_UBSAN)
      set(whole_timeout 900)
    endif()
    set(passes 2)
    if(T_WHOLE_ONCE)
      set(passes 1)
    endif()
    add_test(NAME ${name}.whole COMMAND ${name} --gtest_shuffle --gtest_repeat=${passes})
    set_tests_properties(${name}.whole PROPERTIES TIMEOUT ${whole_timeout})
    if(T_REAL_TIME)
      set_tests_properties(${name}.whole PROPERTIES ${real_time})
    endif()
    if(T_LOCK)
      set_tests_properties(${name}.whole PROPERTIES RESOURCE_LOCK ${T_LOCK})
    endif()
    if(environment)
      set_tests_properties(${name}.whole PROPERTIES ENVIRONMENT "${environment}")
    endif()
  endif()
endfunction()

# aesk_add_bench(name SOURCES ... LIBS ... [RUN_ARGS ...]): a Google Benchmark
# program. Benchmarks build their fixtures with the tests' support. CI runs
# each once, every case for a moment (`<name>.runs`, label `benchmark`), so
# that every program keeps running to its end; its figures are not checked.
# RUN_ARGS are added to that run only. SIGTERM ends every one, SDL or not.
function(aesk_add_bench name)
  if(NOT AESK_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS;RUN_ARGS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} aesk_testing benchmark::benchmark benchmark::benchmark_main
    aesk_testing_bench_signals)
  aesk_test_program_build(${name} BENCH)
  if(AESK_TESTS)
    add_test(NAME ${name}.runs COMMAND ${name} --benchmark_min_time=0.001 ${B_RUN_ARGS})
    # A case that fails says so but leaves the exit status at 0.
    set_tests_properties(${name}.runs PROPERTIES LABELS benchmark TIMEOUT 60
      FAIL_REGULAR_EXPRESSION "ERROR OCCURRED;Failed to match any benchmarks")
  endif()
endfunction()

# aesk_program_folder_path(out target path): `path` relative to the folder
# that `target`'s program is built into. `path` may be a generator expression
# ($<TARGET_FILE:...>); then so is the result.
function(aesk_program_folder_path out target path)
  get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT folder)
    get_target_property(folder ${target} BINARY_DIR)
  endif()
  if(path MATCHES "\\$<")
    set(${out} "$<PATH:RELATIVE_PATH,${path},${folder}>" PARENT_SCOPE)
  else()
    file(RELATIVE_PATH relative "${folder}" "${path}")
    set(${out} "${relative}" PARENT_SCOPE)
  endif()
endfunction()

# aesk_ui_assets_beside(target): the UI's fonts, style sheet and documents
# (the build's assets folder) copied into the folder `target`'s program is
# built into, where a running program reads them. The copy runs on every
# build, not only when the program is linked again, so that a changed
# document reaches it; the programs of one folder share one copy.
function(aesk_ui_assets_beside target)
  get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT folder)
    get_target_property(folder ${target} BINARY_DIR)
  endif()
  file(RELATIVE_PATH relative "${CMAKE_BINARY_DIR}" "${folder}")
  string(MAKE_C_IDENTIFIER "ui_assets_in_${relative}" copy)
  if(NOT TARGET ${copy})
    add_custom_target(${copy} ALL
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_BINARY_DIR}/assets ${folder}/assets
      VERBATIM)
    add_dependencies(${copy} ui_assets)
  endif()
  add_dependencies(${target} ${copy})
endfunction()

# aesk_path_definitions(target NAME path [NAME path ...]): each NAME, in the
# program's sources, is the absolute path of `path` as a std::string
# (aesk_testing/program_folder.h must be included where it is used). The
# compile line holds the path relative to the program's folder, the same in
# every checkout, so a clone at another path reuses the compiler cache.
function(aesk_path_definitions target)
  set(definitions)
  while(ARGN)
    unset(path)
    list(POP_FRONT ARGN name path)
    if(NOT DEFINED path)
      message(FATAL_ERROR "aesk_path_definitions(${target}): ${name} has no path")
    endif()
    aesk_program_folder_path(relative ${target} "${path}")
    list(APPEND definitions "${name}=aesk_testing::from_program_folder(\"${relative}\")")
  endwhile()
  target_compile_definitions(${target} PRIVATE ${definitions})
  target_link_libraries(${target} PRIVATE aesk_testing)
endfunction()

# Fuzz targets. Each is one LLVMFuzzerTestOneInput entry point. In an ordinary
# build it links a small driver that feeds it every seed file once, and that
# run is a CTest entry, so a seed that once crashed stays a regression test.
# With AESK_FUZZ (clang only; tools/fuzz.sh sets it up) the whole tree gets
# coverage instrumentation and the targets link libFuzzer.
option(AESK_FUZZ "Build the fuzz targets with libFuzzer (clang)" OFF)
if(AESK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "AESK_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_custom_target(aesk_fuzz_targets)
  set_property(GLOBAL PROPERTY AESK_FUZZ_LIST "")
endif()

# Called once after every directory: tools/fuzz.sh reads one line per target,
# the program and its seed folders separated by ':'.
function(aesk_write_fuzz_list)
  if(NOT AESK_FUZZ)
    return()
  endif()
  get_property(list GLOBAL PROPERTY AESK_FUZZ_LIST)
  string(JOIN "\n" content ${list})
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz_targets.txt CONTENT "${content}\n")
endfunction()

# aesk_add_fuzz_target(name SOURCES ... LIBS ... SEEDS dir...): the seed
# folders are the corpus a fuzz run starts from.
function(aesk_add_fuzz_target name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;SEEDS" ${ARGN})
  if(AESK_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(aesk_fuzz_targets ${name})
    # tools/fuzz.sh reads one line per target: program, then its seed folders.
    string(JOIN ":" seeds ${F_SEEDS})
    set_property(GLOBAL APPEND PROPERTY AESK_FUZZ_LIST "$<TARGET_FILE:${name}>\t${seeds}")
  elseif(AESK_TESTS)
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS} aesk_testing_fuzz)
    add_test(NAME ${name}.seeds COMMAND ${name} ${F_SEEDS})
  endif()
endfunction()
