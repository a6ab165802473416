# The fixed shader programs: HLSL compiled to SPIR-V at build time (vertex
# programs with y inverted for Vulkan), storage images that are only written
# marked NonReadable, every module validated, and all of them embedded in
# tarq_shader_blobs.
find_program(GLSLANG_VALIDATOR glslangValidator REQUIRED)
find_program(SPIRV_VAL spirv-val REQUIRED)
find_program(SPIRV_AS spirv-as REQUIRED)
find_program(SPIRV_DIS spirv-dis REQUIRED)
find_program(SPIRV_OPT spirv-opt REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(TARQ_SHADER_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/shaders)
set(TARQ_SHADER_BINARY_DIR ${CMAKE_CURRENT_BINARY_DIR}/shaders)
file(GLOB TARQ_SHADER_INCLUDES ${TARQ_SHADER_SOURCE_DIR}/*.hlsli)

# name|source|entry|stage|options: "nsf" (options separated by ",") gives storage images no format
# (they are then only written), "-DNAME" a definition.
set(TARQ_SHADER_PROGRAMS
  "fullscreenVS|fullscreen|VSMain|vert|"
  "videoInterfacePS|video_interface|PSMain|frag|"
  "videoInterfacePixelScalingPS|video_interface|PSMain|frag|-DPIXEL_SCALING"
  "textureDecodeCS|texture_decode|CSMain|comp|nsf"
  "boxFilterCS|box_filter|CSMain|comp|nsf"
  "idleCS|idle|CSMain|comp|"
  "bicubicScalingCS|bicubic_scaling|CSMain|comp|nsf"
  "textureFilterCS|texture_filter|CSMain|comp|nsf"
  "luminanceHistogramCS|luminance_histogram|CSMain|comp|"
  "histogramAverageCS|histogram_average|CSMain|comp|"
  "histogramClearCS|histogram_clear|CSMain|comp|"
  "histogramSetCS|histogram_set|CSMain|comp|nsf"
  "raytracingComposePS|raytracing_compose|PSMain|frag|"
  "raytracingDebugPS|raytracing_debug|PSMain|frag|"
  "postProcessPS|post_process|PSMain|frag|"
  "fbChangesClearCS|fb_changes_clear|CSMain|comp|"
  "fbReadChangesCS|fb_read|CSMain|comp|nsf"
  "fbReadAllCS|fb_read|CSMain|comp|nsf,-DREAD_ALL"
  "fbReinterpretCS|fb_reinterpret|CSMain|comp|nsf"
  "fbWriteColorCS|fb_write|CSMain|comp|nsf"
  "fbWriteDepthCS|fb_write|CSMain|comp|nsf,-DDEPTH"
  "fbWriteDepthMSCS|fb_write|CSMain|comp|nsf,-DMULTISAMPLED"
  "fbChangesDrawColorPS|fb_changes_draw|PSMain|frag|"
  "fbChangesDrawDepthPS|fb_changes_draw|PSMain|frag|-DDEPTH"
  "depthToColorPS|depth_to_color|PSMain|frag|"
  "depthToColorMS2PS|depth_to_color|PSMain|frag|-DSAMPLES=2"
  "depthToColorMS4PS|depth_to_color|PSMain|frag|-DSAMPLES=4"
  "depthToColorMS8PS|depth_to_color|PSMain|frag|-DSAMPLES=8"
  "colorToDepthPS|color_to_depth|PSMain|frag|"
  "colorToDepthMS2PS|color_to_depth|PSMain|frag|-DSAMPLES=2"
  "colorToDepthMS4PS|color_to_depth|PSMain|frag|-DSAMPLES=4"
  "colorToDepthMS8PS|color_to_depth|PSMain|frag|-DSAMPLES=8"
  "textureCopyPS|texture_copy|PSMain|frag|"
  "textureCopyResolveMS2PS|texture_copy|PSMain|frag|-DSAMPLES=2"
  "textureCopyResolveMS4PS|texture_copy|PSMain|frag|-DSAMPLES=4"
  "textureCopyResolveMS8PS|texture_copy|PSMain|frag|-DSAMPLES=8"
  "rspProcessCS|rsp_process|CSMain|comp|"
  "rspModifyCS|rsp_modify|CSMain|comp|"
  "rspWorldCS|rsp_world|CSMain|comp|"
  "rspSmoothNormalCS|rsp_smooth_normal|CSMain|comp|"
  "rspVertexTestZCS|rsp_vertex_test_z|CSMain|comp|"
  "rspVertexTestZMSCS|rsp_vertex_test_z|CSMain|comp|-DMULTISAMPLED"
)

set(TARQ_SHADER_MODULES)
set(TARQ_SHADER_EMBED_ARGS)
foreach(program ${TARQ_SHADER_PROGRAMS})
  string(REPLACE "," "|" program "${program}")
  string(REPLACE "|" ";" fields "${program}")
  list(GET fields 0 name)
  list(GET fields 1 source)
  list(GET fields 2 entry)
  list(GET fields 3 stage)
  list(LENGTH fields field_count)
  set(options)
  if(field_count GREATER 4)
    list(SUBLIST fields 4 -1 options)
  endif()
  set(flags)
  set(nsf FALSE)
  foreach(option ${options})
    if(option STREQUAL "nsf")
      set(nsf TRUE)
    elseif(NOT option STREQUAL "")
      list(APPEND flags ${option})
    endif()
  endforeach()
  if(stage STREQUAL "vert")
    list(APPEND flags --invert-y)
  endif()
  set(compiled ${TARQ_SHADER_BINARY_DIR}/${name}.compiled.spv)
  set(output ${TARQ_SHADER_BINARY_DIR}/${name}.spv)
  if(nsf)
    set(finish_commands
      COMMAND ${Python3_EXECUTABLE} ${TARQ_SHADER_SOURCE_DIR}/spirv_tool.py nonreadable ${compiled} ${output} ${SPIRV_DIS} ${SPIRV_AS})
    list(APPEND flags --nsf)
  else()
    set(finish_commands COMMAND ${CMAKE_COMMAND} -E copy ${compiled} ${output})
  endif()
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TARQ_SHADER_BINARY_DIR}
    COMMAND ${GLSLANG_VALIDATOR} -D -V -S ${stage} -e ${entry} ${flags} -I${TARQ_SHADER_SOURCE_DIR}
            -o ${compiled} ${TARQ_SHADER_SOURCE_DIR}/${source}.hlsl
    ${finish_commands}
    COMMAND ${SPIRV_VAL} --target-env vulkan1.0 ${output}
    DEPENDS ${TARQ_SHADER_SOURCE_DIR}/${source}.hlsl ${TARQ_SHADER_INCLUDES} ${TARQ_SHADER_SOURCE_DIR}/spirv_tool.py
    COMMENT "Compiling ${source}.hlsl as ${name}"
    VERBATIM)
  list(APPEND TARQ_SHADER_MODULES ${output})
  list(APPEND TARQ_SHADER_EMBED_ARGS ${name}=${output})
endforeach()

# How many textures each of the raster programs' two texture sets holds: the
# programs' arrays and the renderer's layouts take this one number. Draws
# switch pages often enough with 8; a larger page makes a software device
# (lavapipe) expand every texture read with an index into one copy per slot,
# which multiplies its compile time, while two pages of 8 fit every device.
set(TARQ_TEXTURE_PAGE_SLOTS 8)

# The raster programs. The pixel programs' second output is the blend alpha
# of dual-source blending, Location 0 Index 1, which only the template pass
# can set; so every raster program goes through it, and the templates are
# checked there by the same parser that reads them at run time.
# name|source|stage|entry|definitions...
set(TARQ_RASTER_PROGRAMS
  "rasterUberVS|raster_uber|vert|VSMain|-DVERTEX_PROGRAM"
  "rasterUberPS|raster_uber|frag|PSMain"
  "rasterUberMSPS|raster_uber|frag|PSMain|-DMULTISAMPLED"
  "rasterTemplateVS|raster_template|vert|VSMain|-DVERTEX_PROGRAM"
  "rasterTemplateFlatVS|raster_template|vert|VSMain|-DVERTEX_PROGRAM|-DFLAT_COLOR"
  "rasterTemplatePS|raster_template|frag|PSMain"
  "rasterTemplateMSPS|raster_template|frag|PSMain|-DMULTISAMPLED"
  "rasterTemplateFlatPS|raster_template|frag|PSMain|-DFLAT_COLOR"
  "rasterTemplateFlatMSPS|raster_template|frag|PSMain|-DFLAT_COLOR|-DMULTISAMPLED"
  "postBlendNoiseAddPS|post_blend_noise|frag|PSMain|-DNOISE_ADD"
  "postBlendNoiseSubPS|post_blend_noise|frag|PSMain|-DNOISE_SUB"
  "postBlendNoiseNegativePS|post_blend_noise|frag|PSMain|-DNOISE_NEGATIVE"
)
foreach(program ${TARQ_RASTER_PROGRAMS})
  string(REPLACE "|" ";" fields "${program}")
  list(GET fields 0 name)
  list(GET fields 1 source)
  list(GET fields 2 stage)
  list(GET fields 3 entry)
  set(definitions)
  list(LENGTH fields field_count)
  if(field_count GREATER 4)
    list(SUBLIST fields 4 -1 definitions)
  endif()
  set(args ${definitions} -DTEXTURE_PAGE_SLOTS=${TARQ_TEXTURE_PAGE_SLOTS} -I${TARQ_SHADER_SOURCE_DIR})
  set(outputs)
  if(stage STREQUAL "vert")
    list(APPEND args --invert-y)
  elseif(source STREQUAL "raster_uber" OR source STREQUAL "raster_template")
    set(outputs OUTPUTS @entryPointOutput.alpha 0 1)
  endif()
  set(output ${TARQ_SHADER_BINARY_DIR}/${name}.spv)
  set(raw ${output}.glslang.spv)
  set(compacted ${output}.compact.spv)
  set(pass_args)
  if(outputs)
    list(REMOVE_AT outputs 0)
    list(APPEND pass_args --output ${outputs})
  endif()
  # glslang's legalisation leaves its ids sparse; the specialiser wants a
  # bound that fits the module, so they are renumbered (nothing else of
  # spirv-opt runs on these programs).
  add_custom_command(
    OUTPUT ${output} ${raw} ${compacted}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TARQ_SHADER_BINARY_DIR}
    COMMAND ${GLSLANG_VALIDATOR} -D -V -S ${stage} -e ${entry} ${args} -o ${raw} ${TARQ_SHADER_SOURCE_DIR}/${source}.hlsl
    COMMAND ${SPIRV_OPT} --compact-ids ${raw} -o ${compacted}
    COMMAND spirv_template_pass ${compacted} ${output} ${pass_args}
    COMMAND ${SPIRV_VAL} --target-env vulkan1.0 ${output}
    DEPENDS ${TARQ_SHADER_SOURCE_DIR}/${source}.hlsl ${TARQ_SHADER_INCLUDES} spirv_template_pass
    COMMENT "Building the raster program ${name}"
    VERBATIM)
  list(APPEND TARQ_SHADER_MODULES ${output})
  list(APPEND TARQ_SHADER_EMBED_ARGS ${name}=${output})
endforeach()

set(TARQ_SHADER_BLOBS_CPP ${TARQ_SHADER_BINARY_DIR}/shader_blobs.cpp)
set(TARQ_SHADER_BLOBS_H ${TARQ_SHADER_BINARY_DIR}/shader_blobs.h)
add_custom_command(
  OUTPUT ${TARQ_SHADER_BLOBS_CPP} ${TARQ_SHADER_BLOBS_H}
  COMMAND ${Python3_EXECUTABLE} ${TARQ_SHADER_SOURCE_DIR}/spirv_tool.py embed ${TARQ_SHADER_BLOBS_CPP} ${TARQ_SHADER_BLOBS_H}
          ${TARQ_SHADER_EMBED_ARGS}
  DEPENDS ${TARQ_SHADER_MODULES} ${TARQ_SHADER_SOURCE_DIR}/spirv_tool.py
  COMMENT "Embedding the shader programs"
  VERBATIM)
add_library(tarq_shader_blobs ${TARQ_SHADER_BLOBS_CPP})
target_include_directories(tarq_shader_blobs PUBLIC ${TARQ_SHADER_BINARY_DIR})
