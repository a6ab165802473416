# Run with cmake -P (-DLINK_GRAPH=<LinkGraph.cmake> -DWORK_DIR=<scratch folder>):
# configures small projects that check their link graph, each with one fault
# or none, and fails unless each configuration stops on its fault, naming it,
# and the faultless ones pass.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK_DIR})
set(failures 0)

# check(<name> <expected error regex, or "" for none> <CMakeLists body>)
function(check name expected body)
  set(dir ${WORK_DIR}/${name})
  file(WRITE ${dir}/CMakeLists.txt
    "cmake_minimum_required(VERSION 3.25)\nproject(${name} LANGUAGES NONE)\ninclude(${LINK_GRAPH})\n${body}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${dir} -B ${dir}/build
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \t\r\n]+" " " err_line "${err}")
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

check(ordered "" [=[
add_library(a INTERFACE)
add_library(b INTERFACE)
add_library(c INTERFACE)
add_library(d INTERFACE)
target_link_libraries(b INTERFACE a)
target_link_libraries(c INTERFACE b)
target_link_libraries(d INTERFACE a)
# Test support may link any library and is in no layer.
file(WRITE ${CMAKE_CURRENT_SOURCE_DIR}/testing/support.c "")
add_library(support INTERFACE testing/support.c)
target_link_libraries(support INTERFACE c d)
aesk_check_link_graph(LAYERS a b "c d")
]=])

check(climbing "Layer a links b, a layer above it" [=[
add_library(a INTERFACE)
add_library(b INTERFACE)
target_link_libraries(a INTERFACE b)
aesk_check_link_graph(LAYERS a b)
]=])

check(beside "Layer d links c, a layer beside it" [=[
add_library(a INTERFACE)
add_library(c INTERFACE)
add_library(d INTERFACE)
target_link_libraries(c INTERFACE a)
target_link_libraries(d INTERFACE c)
aesk_check_link_graph(LAYERS a "c d")
]=])

check(unlisted "Library c is in no layer" [=[
add_library(a INTERFACE)
add_library(b INTERFACE)
add_library(c INTERFACE)
target_link_libraries(b INTERFACE a)
aesk_check_link_graph(LAYERS a b)
]=])

check(cycle "Link cycle: (a -> b -> a|b -> a -> b)" [=[
add_library(a INTERFACE)
add_library(b INTERFACE)
target_link_libraries(a INTERFACE b)
target_link_libraries(b INTERFACE a)
aesk_check_link_graph(LAYERS a b)
]=])

check(no_target "The link graph's layers name gone, which is no target" [=[
add_library(a INTERFACE)
aesk_check_link_graph(LAYERS a gone)
]=])

check(linked_test_support "Layer a links support, which is in no layer" [=[
file(WRITE ${CMAKE_CURRENT_SOURCE_DIR}/tests/support.c "")
add_library(support INTERFACE tests/support.c)
add_library(a INTERFACE)
target_link_libraries(a INTERFACE support)
aesk_check_link_graph(LAYERS a)
]=])

check(chains "" [=[
add_library(host INTERFACE)
add_library(engine INTERFACE)
add_library(draw INTERFACE)
add_library(game INTERFACE)
add_library(shell INTERFACE)
target_link_libraries(draw INTERFACE host)
target_link_libraries(game INTERFACE draw)
# Through game's chain the shell reaches the host chain too.
target_link_libraries(shell INTERFACE game engine host)
aesk_check_link_graph(CHAIN base LAYERS host CHAIN ui LAYERS engine
  CHAIN renderer ON base LAYERS draw CHAIN program ON renderer ui LAYERS game shell)
]=])

check(chain_apart "Layer draw of chain renderer links engine of chain ui, which renderer does not build on" [=[
add_library(engine INTERFACE)
add_library(draw INTERFACE)
target_link_libraries(draw INTERFACE engine)
aesk_check_link_graph(CHAIN ui LAYERS engine CHAIN renderer LAYERS draw)
]=])

check(chain_below_climbs "Layer host of chain base links draw of chain renderer, which base does not build on" [=[
add_library(host INTERFACE)
add_library(draw INTERFACE)
target_link_libraries(host INTERFACE draw)
aesk_check_link_graph(CHAIN base LAYERS host CHAIN renderer ON base LAYERS draw)
]=])

check(chain_on_later "Chain renderer builds on program, which is no chain before it" [=[
add_library(draw INTERFACE)
add_library(game INTERFACE)
aesk_check_link_graph(CHAIN renderer ON program LAYERS draw CHAIN program LAYERS game)
]=])

check(chain_climbing "Layer a links b, a layer above it" [=[
add_library(a INTERFACE)
add_library(b INTERFACE)
add_library(c INTERFACE)
target_link_libraries(a INTERFACE b)
aesk_check_link_graph(CHAIN low LAYERS c CHAIN high ON low LAYERS a b)
]=])

check(lib_reaches_src "Library low in lib/ links high of src/" [=[
file(WRITE ${CMAKE_CURRENT_SOURCE_DIR}/src/high/CMakeLists.txt "add_library(high INTERFACE)\n")
file(WRITE ${CMAKE_CURRENT_SOURCE_DIR}/lib/low/CMakeLists.txt
  "add_library(low INTERFACE)\ntarget_link_libraries(low INTERFACE high)\n")
add_subdirectory(src/high)
add_subdirectory(lib/low)
aesk_check_link_graph(LAYERS high low)
]=])
