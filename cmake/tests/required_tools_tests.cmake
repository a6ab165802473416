# Run with cmake -P (-DREQUIRED_TOOLS=<RequiredTools.cmake> -DSOURCE_DIR=<the
# project> -DBINARY_DIR=<its build tree> -DWORK_DIR=<scratch folder>):
# configures small projects that miss a tool, with and without
# AESK_REQUIRE_TOOLS, and fails unless only the required runs stop, naming
# what was missing; then fails for every place in the project's CMake files
# that leaves a test out for a missing tool with a plain warning, which a
# required run would let pass.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK_DIR})

# check(<name> <expected error regex, or "" for none> <environment value or
# "unset"> [cmake arguments...])
function(check name expected required)
  set(dir ${WORK_DIR}/${name})
  file(WRITE ${dir}/CMakeLists.txt
    "cmake_minimum_required(VERSION 3.25)\nproject(${name} LANGUAGES NONE)\ninclude(${REQUIRED_TOOLS})\n"
    "aesk_tools_missing(\"frobnicator missing: the frob tests are not built\")\n")
  if(required STREQUAL "unset")
    set(environment --unset=AESK_REQUIRE_TOOLS)
  else()
    set(environment AESK_REQUIRE_TOOLS=${required})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} ${CMAKE_COMMAND} -S ${dir} -B ${dir}/build ${ARGN}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \t\r\n]+" " " err_line "${err}")
  if(NOT err_line MATCHES "frobnicator missing: the frob tests are not built")
    message(SEND_ERROR "${name}: the missing tool is not named:\n${err}")
  endif()
  if(expected STREQUAL "")
    if(NOT result EQUAL 0)
      message(SEND_ERROR "${name}: configuring failed:\n${err}")
    endif()
  elseif(result EQUAL 0)
    message(SEND_ERROR "${name}: configuring passed; expected an error matching \"${expected}\"")
  elseif(NOT err_line MATCHES "${expected}")
    message(SEND_ERROR "${name}: expected an error matching \"${expected}\", got:\n${err}")
  endif()
endfunction()

check(not_required "" unset)
check(required_off "" 0)
check(required_empty "" "")
check(required "CMake Error .*AESK_REQUIRE_TOOLS asks for every test" 1)
check(required_by_option "CMake Error .*AESK_REQUIRE_TOOLS asks for every test" unset -DAESK_REQUIRE_TOOLS=ON)

# Every branch of the project that drops a test for a missing tool goes
# through aesk_tools_missing.
file(GLOB_RECURSE cmake_files LIST_DIRECTORIES false ${SOURCE_DIR}/*CMakeLists.txt ${SOURCE_DIR}/*.cmake)
foreach(file IN LISTS cmake_files)
  cmake_path(IS_PREFIX BINARY_DIR "${file}" NORMALIZE in_build)
  if(in_build OR file MATCHES "/CMakeFiles/" OR file STREQUAL REQUIRED_TOOLS)
    continue()
  endif()
  file(STRINGS ${file} lines REGEX "message\\(WARNING[^)]*missing")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    message(SEND_ERROR "${file}: a missing tool only warns (use aesk_tools_missing): ${line}")
  endforeach()
endforeach()
