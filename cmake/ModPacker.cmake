# aesk_add_test_mod(name SOURCES file.c... SIDE side.json [ELF_ONLY])
# Compiles C sources for the console, links them with the script the packer
# writes from the side file, and packs the result: <build dir>/<name>/<name>.elf
# and, unless ELF_ONLY, <name>.vtm. The target <name> builds them;
# <name>_MOD_DIR is set in the caller's scope.
find_program(AESK_MIPS_GCC mips-linux-gnu-gcc)
find_program(AESK_MIPS_LD mips-linux-gnu-ld)
set(AESK_MOD_CFLAGS -O2 -march=vr4300 -mabi=32 -mfp32 -mfix4300 -mno-abicalls -fno-pic -G 0
    -mno-check-zero-division -ffreestanding -fno-builtin -fno-asynchronous-unwind-tables
    # The translator follows sibling calls (a plain jump to another function)
    # as tail calls, and the differential kernels are also built with them;
    # test mods are built without, so that every call in their sources stays
    # a jal.
    -fno-optimize-sibling-calls)

function(aesk_add_test_mod name)
  cmake_parse_arguments(M "ELF_ONLY" "SIDE" "SOURCES" ${ARGN})
  if(NOT AESK_MIPS_GCC OR NOT AESK_MIPS_LD)
    aesk_tools_missing("mips-linux-gnu-gcc or -ld missing: the test mod ${name} is not built")
    return()
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${name})
  get_filename_component(side ${M_SIDE} ABSOLUTE)
  set(objects)
  set(sources)
  foreach(source IN LISTS M_SOURCES)
    get_filename_component(source ${source} ABSOLUTE)
    get_filename_component(stem ${source} NAME_WE)
    list(APPEND objects ${dir}/${stem}.o)
    list(APPEND sources ${source})
  endforeach()
  set(commands)
  foreach(source object IN ZIP_LISTS sources objects)
    list(APPEND commands COMMAND ${AESK_MIPS_GCC} -c ${AESK_MOD_CFLAGS} -o ${object} ${source})
  endforeach()
  set(outputs ${dir}/${name}.elf)
  set(pack)
  if(NOT M_ELF_ONLY)
    list(APPEND outputs ${dir}/${name}.vtm)
    set(pack COMMAND modpack pack ${dir}/${name}.elf ${side} ${dir}/${name}.vtm)
  endif()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    ${commands}
    COMMAND modpack script ${side} ${dir}/mod.ld
    COMMAND ${AESK_MIPS_LD} -T ${dir}/mod.ld --emit-relocs -o ${dir}/${name}.elf ${objects}
    ${pack}
    DEPENDS ${sources} ${side} modpack
    COMMENT "Building the test mod ${name}")
  add_custom_target(${name} ALL DEPENDS ${outputs})
  set(${name}_MOD_DIR ${dir} PARENT_SCOPE)
endfunction()
