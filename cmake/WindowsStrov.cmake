# The Windows build: strov alone with its Direct3D 12 back end, and its tests,
# which CTest runs under Wine. Included by the top-level CMakeLists when the
# MinGW toolchain file is in use.
add_compile_options(-Wall -Wextra)
find_package(Threads REQUIRED)

if(AESK_TESTS)
  enable_testing()
  # Debian ships GoogleTest as sources for cross builds.
  set(AESK_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${AESK_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  include(GoogleTest)

  # Every test runs in Wine with a prefix of its own in the build tree, so a
  # run never touches the user's ~/.wine; the prefix is made once by
  # test-windows.sh before CTest starts.
  find_program(AESK_WINE wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
  find_program(AESK_WINE wine64 REQUIRED)
  set(AESK_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
                 @ONLY)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)
endif()

# aesk_add_windows_test(name [SCREEN] SOURCES ... LIBS ...): a GoogleTest
# program whose tests are listed when CTest starts (Wine and the X server run
# only then). SCREEN: its tests show windows and read the screen back, so no
# two of them run at once (a second window would cover the first).
function(aesk_add_windows_test name)
  if(NOT AESK_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "SCREEN" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  set(lock)
  if(T_SCREEN)
    set(lock RESOURCE_LOCK wine_screen)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300 ${lock})
endfunction()

add_subdirectory(lib/hostos)
add_subdirectory(lib/strov)
