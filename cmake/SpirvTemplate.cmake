# aesk_spirv_template(OUTPUT <template.spv> SOURCE <file.hlsl> STAGE <vert|frag|comp> ENTRY <name>
#                     [OUTPUTS <variable> <location> <index> ...] [GLSLANG_ARGS ...] [DEPENDS <file> ...])
# Compiles HLSL with glslang into a template for the SPIR-V specialiser: the
# template pass (tools/spirv_template_pass) lowers expressions on
# specialisation constants and checks that the specialiser reads the result,
# then spirv-val checks it. glslang's own module stays beside it as
# <template.spv>.glslang.spv. A construct the pass cannot lower fails the
# build, naming it. DEPENDS names the files the source includes.
function(aesk_spirv_template)
  cmake_parse_arguments(T "" "OUTPUT;SOURCE;STAGE;ENTRY" "OUTPUTS;GLSLANG_ARGS;DEPENDS" ${ARGN})
  find_program(GLSLANG_VALIDATOR glslangValidator REQUIRED)
  find_program(SPIRV_VAL spirv-val REQUIRED)
  set(raw ${T_OUTPUT}.glslang.spv)
  set(pass_args)
  list(LENGTH T_OUTPUTS count)
  set(i 0)
  while(i LESS count)
    math(EXPR j "${i} + 1")
    math(EXPR k "${i} + 2")
    list(GET T_OUTPUTS ${i} name)
    list(GET T_OUTPUTS ${j} location)
    list(GET T_OUTPUTS ${k} index)
    list(APPEND pass_args --output ${name} ${location} ${index})
    math(EXPR i "${i} + 3")
  endwhile()
  get_filename_component(dir ${T_OUTPUT} DIRECTORY)
  get_filename_component(name ${T_OUTPUT} NAME)
  add_custom_command(
    OUTPUT ${T_OUTPUT} ${raw}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${GLSLANG_VALIDATOR} -D -V -S ${T_STAGE} -e ${T_ENTRY} ${T_GLSLANG_ARGS} -o ${raw} ${T_SOURCE}
    COMMAND spirv_template_pass ${raw} ${T_OUTPUT} ${pass_args}
    COMMAND ${SPIRV_VAL} --target-env vulkan1.0 ${T_OUTPUT}
    DEPENDS ${T_SOURCE} ${T_DEPENDS} spirv_template_pass
    COMMENT "Building the SPIR-V template ${name}"
    VERBATIM)
endfunction()
