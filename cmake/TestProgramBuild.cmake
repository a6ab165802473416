# How the test and benchmark programs are compiled. There are a few hundred of
# them and they outweigh the product in a build: each one parsed GoogleTest and
# much of the standard library again, and carried full debug information that
# nobody reads in a passing run.
#
# aesk_test_program_build(<target> TEST|BENCH) is called once for every test
# and benchmark program. It
# - gives the program reduced debug information (-g1: functions and lines,
#   enough for a backtrace) in RelWithDebInfo; the program and its libraries
#   keep full debug information, and a Debug tree keeps it everywhere;
# - makes the program use a precompiled header of the shared test headers.
#
# A precompiled header is only taken by a compilation with the same
# code-generation options and the same definitions of the macros it mentions;
# any other falls back to parsing the headers (and warns: -Winvalid-pch). So
# when every directory has been read, the programs are grouped by the compile
# options and interface definitions that reach them, and each group shares the
# header of a small host program built with exactly that set. Private
# definitions (fixture paths and the like) are not part of a group's key: the
# shared headers do not mention them.
#
# CMAKE_DISABLE_PRECOMPILE_HEADERS=ON turns the precompiled headers off.

# GoogleTest and Google Benchmark, and the standard headers most sources use.
# gmock, nlohmann-json and fmt are left out: no test source includes gmock,
# and the few that use the other two do not make up for the time every other
# program would spend loading them (measured: with all three in it, the
# header made the typical test source slower to compile than without them).
set(AESK_STANDARD_SHARED_HEADERS
  <algorithm>
  <array>
  <atomic>
  <chrono>
  <cmath>
  <cstdint>
  <cstdio>
  <cstdlib>
  <cstring>
  <filesystem>
  <fstream>
  <functional>
  <map>
  <memory>
  <mutex>
  <random>
  <set>
  <sstream>
  <string>
  <thread>
  <vector>
)
set(AESK_TEST_SHARED_HEADERS <gtest/gtest.h> ${AESK_STANDARD_SHARED_HEADERS})
set(AESK_BENCH_SHARED_HEADERS <benchmark/benchmark.h> ${AESK_STANDARD_SHARED_HEADERS})

function(aesk_test_program_build target kind)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
    return()
  endif()
  # ccache can only cache a compilation that uses a precompiled header when
  # the preprocessed text names the header instead of holding its contents.
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-fpch-preprocess>)
  set_property(GLOBAL APPEND PROPERTY AESK_SHARED_HEADER_USERS "${target}:${kind}")
endfunction()

# aesk_test_program_unity(<target>...): the programs' sources are compiled as
# one translation unit, which parses their project headers once. Only for
# programs whose sources share no file-local name (anonymous namespace or
# static), macro or using-directive: in one unit two such helpers with the
# same name would clash, or worse, overload each other silently. A program
# that is not built in this tree is skipped; -DCMAKE_UNITY_BUILD=OFF skips
# them all.
function(aesk_test_program_unity)
  if(DEFINED CMAKE_UNITY_BUILD AND NOT CMAKE_UNITY_BUILD)
    return()
  endif()
  foreach(target IN LISTS ARGN)
    if(TARGET ${target})
      set_property(TARGET ${target} PROPERTY UNITY_BUILD ON)
    endif()
  endforeach()
endfunction()

# The targets whose usage requirements reach the compilations of `target`:
# the ones it links and, through their interfaces, the ones those pass on,
# imported ones included. A $<LINK_ONLY:...> item only links, so it and what
# it brings are left out, as are other generator expressions.
function(_aesk_link_closure target out)
  set(seen)
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    if(current STREQUAL target)
      get_target_property(items ${current} LINK_LIBRARIES)
    else()
      get_target_property(items ${current} INTERFACE_LINK_LIBRARIES)
    endif()
    if(NOT items)
      continue()
    endif()
    foreach(item IN LISTS items)
      if(item MATCHES "\\$<" OR NOT TARGET ${item})
        continue()
      endif()
      get_target_property(aliased ${item} ALIASED_TARGET)
      if(aliased)
        set(item ${aliased})
      endif()
      if(NOT item IN_LIST seen AND NOT item STREQUAL target)
        list(APPEND seen ${item})
        list(APPEND pending ${item})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# What decides whether a program can take a given precompiled header: its
# kind, its code-generation options, and the options and definitions that the
# outside libraries it builds against hand it. Warning options and the
# project's own definitions are left out: the shared headers, all from
# outside the project, neither mention those macros nor change with warnings.
function(_aesk_shared_header_key target kind out_key out_options out_interface_options out_definitions)
  get_target_property(options ${target} COMPILE_OPTIONS)
  if(NOT options)
    set(options)
  endif()
  list(FILTER options EXCLUDE REGEX "^-W")
  set(interface_options)
  set(definitions)
  _aesk_link_closure(${target} linked)
  foreach(item IN LISTS linked)
    get_target_property(value ${item} INTERFACE_COMPILE_OPTIONS)
    if(value)
      list(APPEND interface_options ${value})
    endif()
    get_target_property(imported ${item} IMPORTED)
    get_target_property(value ${item} INTERFACE_COMPILE_DEFINITIONS)
    if(imported AND value)
      list(APPEND definitions ${value})
    endif()
  endforeach()
  list(FILTER interface_options EXCLUDE REGEX "^-W")
  list(REMOVE_DUPLICATES interface_options)
  list(REMOVE_DUPLICATES definitions)
  list(SORT interface_options)
  list(SORT definitions)
  string(SHA1 key "${kind}|${options}|${interface_options}|${definitions}")
  set(${out_key} ${key} PARENT_SCOPE)
  set(${out_options} ${options} PARENT_SCOPE)
  set(${out_interface_options} ${interface_options} PARENT_SCOPE)
  set(${out_definitions} ${definitions} PARENT_SCOPE)
endfunction()

# A precompiled header costs about as much to build as the headers cost two
# or three programs to parse, so a set shared by fewer programs gets none.
set(AESK_SHARED_HEADER_MIN_USERS 3)

# Runs once, after every directory: one host per set shared by enough
# programs.
function(_aesk_attach_shared_headers)
  get_property(users GLOBAL PROPERTY AESK_SHARED_HEADER_USERS)
  set(keys)
  foreach(entry IN LISTS users)
    string(REPLACE ":" ";" entry "${entry}")
    list(GET entry 0 target)
    list(GET entry 1 kind)
    _aesk_shared_header_key(${target} ${kind} key options interface_options definitions)
    if(NOT DEFINED users_${key})
      list(APPEND keys ${key})
      set(kind_${key} ${kind})
      set(options_${key} "${options}")
      set(interface_options_${key} "${interface_options}")
      set(definitions_${key} "${definitions}")
    endif()
    list(APPEND users_${key} ${target})
  endforeach()
  set(count_TEST 0)
  set(count_BENCH 0)
  foreach(key IN LISTS keys)
    list(LENGTH users_${key} count)
    if(count LESS AESK_SHARED_HEADER_MIN_USERS)
      continue()
    endif()
    set(kind ${kind_${key}})
    string(TOLOWER ${kind} kind_name)
    set(host aesk_shared_headers_${kind_name}_${count_${kind}})
    math(EXPR count_${kind} "${count_${kind}} + 1")
    set(source ${CMAKE_BINARY_DIR}/aesk_shared_headers/${host}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// Builds the shared headers' precompiled form; main comes from the test library.\n")
    add_executable(${host} EXCLUDE_FROM_ALL ${source})
    target_compile_options(${host} PRIVATE ${options_${key}})
    target_compile_options(${host} PRIVATE ${interface_options_${key}})
    target_compile_definitions(${host} PRIVATE ${definitions_${key}})
    if(kind STREQUAL "BENCH")
      target_link_libraries(${host} PRIVATE benchmark::benchmark benchmark::benchmark_main)
      target_precompile_headers(${host} PRIVATE ${AESK_BENCH_SHARED_HEADERS})
    else()
      target_link_libraries(${host} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
      target_precompile_headers(${host} PRIVATE ${AESK_TEST_SHARED_HEADERS})
    endif()
    foreach(target IN LISTS users_${key})
      target_precompile_headers(${target} REUSE_FROM ${host})
    endforeach()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _aesk_attach_shared_headers)
