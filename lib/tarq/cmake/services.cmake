# The least forms of the renderer's display-list interpretation, frame
# pipeline, shaders, textures and inspector: the objects, threads, ids and
# waits the application sets up, drives and shuts down, with the work behind
# them still to come.
add_library(tarq_shaders src/shaders/shader_library.cpp src/shaders/sampler_library.cpp
  src/shaders/shader_descriptor_sets.cpp src/shaders/multisampling_pattern.cpp src/shaders/raster_pipeline.cpp
  src/shaders/raster_shader.cpp src/shaders/raster_shader_uber.cpp src/shaders/raster_shader_cache.cpp)
target_include_directories(tarq_shaders PUBLIC include)
target_compile_definitions(tarq_shaders PUBLIC TARQ_TEXTURE_PAGE_SLOTS=${TARQ_TEXTURE_PAGE_SLOTS})
target_link_libraries(tarq_shaders PUBLIC strov tarq_app tarq_spirv PRIVATE tarq_shader_blobs xxhash)

# The texture cache: the TMEM hash, the table and pool, the upload thread, the
# stream workers and the texture packs it loads.
add_library(tarq_textures src/textures/texture_cache.cpp src/textures/texture_map.cpp
  src/textures/replacement_pool.cpp src/textures/replacement_checks.cpp src/textures/upload_thread.cpp
  src/textures/format_sizes.cpp src/textures/tmem_hash.cpp
  src/textures/stream_worker.cpp src/textures/replacement_packs.cpp)
target_include_directories(tarq_textures PUBLIC include)
target_link_libraries(tarq_textures PUBLIC strov tarq_app tarq_workers tarq_shaders tarq_packs PRIVATE hostos xxhash)

add_library(tarq_inspector src/overlay/developer_overlay.cpp src/overlay/render_hooks.cpp)
target_include_directories(tarq_inspector PUBLIC include)
target_link_libraries(tarq_inspector PUBLIC strov tarq_app)

add_library(tarq_pipeline src/pipeline/workload_queue.cpp src/pipeline/workload_processing.cpp src/pipeline/video_interface.cpp src/pipeline/present_queue.cpp src/pipeline/buffer_uploader.cpp src/pipeline/draw_data.cpp src/pipeline/workload.cpp
  src/pipeline/transform_interpolation.cpp src/pipeline/frame_matching.cpp src/pipeline/buffer_processors.cpp
  src/pipeline/framebuffer_manager.cpp src/pipeline/framebuffer_transfer.cpp src/pipeline/render_target.cpp
  src/pipeline/framebuffer_operations.cpp src/pipeline/framebuffer_renderer.cpp src/pipeline/framebuffer_pair_recording.cpp)
target_include_directories(tarq_pipeline PUBLIC include)
target_link_libraries(tarq_pipeline PUBLIC strov tarq_core tarq_app tarq_workers tarq_window tarq_inspector tarq_shaders tarq_textures
  PRIVATE xxhash)

add_library(tarq_interpreter src/interpreter/interpreter.cpp src/interpreter/state.cpp src/interpreter/screen_update.cpp src/interpreter/rdp.cpp
  src/interpreter/rdp_commands.cpp src/interpreter/gbi.cpp src/interpreter/gbi_database.cpp
  src/interpreter/gbi_extended.cpp src/interpreter/prefix_hash.cpp src/interpreter/tmem.cpp
  src/interpreter/draw_call_textures.cpp src/interpreter/framebuffer_pairs.cpp src/interpreter/full_sync.cpp
  src/textures/texture_dumper.cpp
  src/interpreter/rsp.cpp src/interpreter/rsp_vertices.cpp src/interpreter/rsp_triangles.cpp
  src/interpreter/families/f3d.cpp src/interpreter/families/f3d_variant_a.cpp
  src/interpreter/families/f3d_variant_b.cpp src/interpreter/families/f3d_variant_c.cpp
  src/interpreter/families/f3dex.cpp src/interpreter/families/f3dex2.cpp src/interpreter/families/f3dzex2.cpp
  src/interpreter/families/l3dex2.cpp src/interpreter/families/s2dex.cpp src/interpreter/families/s2dex2.cpp
  src/interpreter/families/s2dex_backgrounds.cpp
  src/interpreter/families/game_microcode.cpp src/interpreter/families/game_microcode_draw.cpp
  src/interpreter/families/game_microcode_terrain.cpp src/interpreter/families/game_microcode_snapshot.cpp)
target_include_directories(tarq_interpreter PUBLIC include PRIVATE src/interpreter)
target_link_libraries(tarq_interpreter PUBLIC tarq_pipeline tarq_shaders tarq_textures tarq_core PRIVATE xxhash)

aesk_add_test(tarq_services_threads_tests SOURCES tests/application/tarq_services_threads_tests.cpp
  LIBS tarq_pipeline tarq_shaders tarq_textures)
# The TMEM hash against a one-shot oracle and xxhsum.
aesk_add_test(tarq_tmem_hash_tests SOURCES tests/textures/tarq_tmem_hash_tests.cpp LIBS tarq_textures xxhash aesk_testing hostos)
aesk_add_test(tarq_texture_cache_tests SOURCES tests/textures/tarq_texture_cache_tests.cpp LIBS tarq_textures)
aesk_add_test(tarq_stream_worker_tests SOURCES tests/textures/tarq_stream_worker_tests.cpp LIBS tarq_textures)
aesk_add_test(tarq_workload_tests SOURCES tests/pipeline/tarq_workload_tests.cpp LIBS tarq_pipeline dlasm aesk_testing_allocations)
aesk_add_test(tarq_video_interface_tests SOURCES tests/pipeline/tarq_video_interface_tests.cpp LIBS tarq_pipeline)
aesk_add_test(tarq_workload_queue_tests SOURCES tests/pipeline/tarq_workload_queue_tests.cpp LIBS tarq_pipeline aesk_testing)
# Workload processing on lavapipe with the validation layer.
aesk_add_test(tarq_workload_processing_tests SOURCES tests/pipeline/tarq_workload_processing_tests.cpp LIBS tarq_pipeline aesk_testing)
if(TARGET tarq_workload_processing_tests)
  target_include_directories(tarq_workload_processing_tests PRIVATE ${PROJECT_SOURCE_DIR}/lib/strov/src
    ${PROJECT_SOURCE_DIR}/lib/strov/tests)
  target_compile_definitions(tarq_workload_processing_tests PRIVATE VK_NO_PROTOTYPES)
endif()
aesk_add_test(tarq_framebuffer_manager_tests SOURCES tests/pipeline/tarq_framebuffer_manager_tests.cpp
  LIBS tarq_pipeline aesk_testing hostos)
aesk_add_test(tarq_services_queue_tests SOURCES tests/interpreter/tarq_services_queue_tests.cpp LIBS tarq_interpreter)
aesk_add_test(tarq_shader_layouts_tests SOURCES tests/shaders/tarq_shader_layouts_tests.cpp LIBS tarq_shaders)
aesk_add_test(tarq_services_tables_tests SOURCES tests/shaders/tarq_services_tables_tests.cpp LIBS tarq_shaders tarq_textures aesk_testing_strov)
aesk_add_test(tarq_raster_shader_tests SOURCES tests/shaders/tarq_raster_shader_tests.cpp
  LIBS tarq_shaders tarq_shader_blobs xxhash)
if(TARGET tarq_raster_shader_tests)
  target_include_directories(tarq_raster_shader_tests PRIVATE ${PROJECT_SOURCE_DIR}/lib/strov/tests
    ${CMAKE_CURRENT_SOURCE_DIR}/spirv/tests)
  # The SPIR-V tests' module reader, which names their fixture folder.
  aesk_path_definitions(tarq_raster_shader_tests SPIRV_FIXTURE_DIR "${SPIRV_FIXTURE_DIR}")
endif()

if(AESK_TESTS)
  # Frame matching and interpolation, checked against Eigen and glm (header
  # only) and SciPy (run with python3).
  find_package(Eigen3 3.4 REQUIRED NO_MODULE)
  foreach(part transform_interpolation frame_matching buffer_processors)
    aesk_add_test(tarq_${part}_tests SOURCES tests/pipeline/tarq_${part}_tests.cpp LIBS tarq_pipeline Eigen3::Eigen)
    # Their uploads go through the device uploader, with strov's validation
    # check.
    if(TARGET tarq_${part}_tests)
      target_include_directories(tarq_${part}_tests PRIVATE ${PROJECT_SOURCE_DIR}/lib/strov/src ${PROJECT_SOURCE_DIR}/lib/strov/tests)
      target_compile_definitions(tarq_${part}_tests PRIVATE VK_NO_PROTOTYPES)
    endif()
  endforeach()
  # The RSP model's matrices against Eigen, on lists in a test RDRAM.
  aesk_add_test(tarq_rsp_tests SOURCES tests/interpreter/tarq_rsp_tests.cpp LIBS tarq_interpreter dlasm Eigen3::Eigen)

  # The present tests make their window through the host layer and share
  # strov's window fixture and validation check.
  aesk_add_test(tarq_services_present_tests SOURCES tests/pipeline/tarq_services_present_tests.cpp LIBS tarq_interpreter hostos)
  target_include_directories(tarq_services_present_tests PRIVATE ${PROJECT_SOURCE_DIR}/lib/strov/src ${PROJECT_SOURCE_DIR}/lib/strov/tests)
  target_compile_definitions(tarq_services_present_tests PRIVATE VK_NO_PROTOTYPES)

  # The buffer uploader on the device, with the validation layer.
  aesk_add_test(tarq_buffer_uploader_tests SOURCES tests/pipeline/tarq_buffer_uploader_tests.cpp LIBS tarq_pipeline)
  target_include_directories(tarq_buffer_uploader_tests PRIVATE ${PROJECT_SOURCE_DIR}/lib/strov/src ${PROJECT_SOURCE_DIR}/lib/strov/tests)
  target_compile_definitions(tarq_buffer_uploader_tests PRIVATE VK_NO_PROTOTYPES)
  aesk_add_test(tarq_draw_data_tests SOURCES tests/pipeline/tarq_draw_data_tests.cpp LIBS tarq_pipeline)
  target_include_directories(tarq_draw_data_tests PRIVATE ${PROJECT_SOURCE_DIR}/lib/strov/src ${PROJECT_SOURCE_DIR}/lib/strov/tests)
  target_compile_definitions(tarq_draw_data_tests PRIVATE VK_NO_PROTOTYPES)
  # Render targets, their framebuffers and the upload pool on the device.
  aesk_add_test(tarq_render_target_tests SOURCES tests/pipeline/tarq_render_target_tests.cpp LIBS tarq_pipeline tarq_core)
  target_include_directories(tarq_render_target_tests PRIVATE ${PROJECT_SOURCE_DIR}/lib/strov/src ${PROJECT_SOURCE_DIR}/lib/strov/tests)
  target_compile_definitions(tarq_render_target_tests PRIVATE VK_NO_PROTOTYPES)
  aesk_add_test(tarq_framebuffer_operations_tests SOURCES tests/pipeline/tarq_framebuffer_operations_tests.cpp
    LIBS tarq_pipeline tarq_core)
  target_include_directories(tarq_framebuffer_operations_tests PRIVATE ${PROJECT_SOURCE_DIR}/lib/strov/src
    ${PROJECT_SOURCE_DIR}/lib/strov/tests)
  target_compile_definitions(tarq_framebuffer_operations_tests PRIVATE VK_NO_PROTOTYPES)

  # Uploads decoded on the device, against ImageMagick and the decode table.
  aesk_add_test(tarq_texture_uploads_tests SOURCES tests/textures/tarq_texture_uploads_tests.cpp LIBS tarq_textures tarq_core)
  target_include_directories(tarq_texture_uploads_tests PRIVATE ${PROJECT_SOURCE_DIR}/lib/strov/src ${PROJECT_SOURCE_DIR}/lib/strov/tests)
  target_compile_definitions(tarq_texture_uploads_tests PRIVATE VK_NO_PROTOTYPES)

  # Texture packs loaded into the cache, with pictures ImageMagick writes.
  aesk_add_test(tarq_replacement_packs_tests SOURCES tests/textures/tarq_replacement_packs_tests.cpp LIBS tarq_textures)
  target_include_directories(tarq_replacement_packs_tests PRIVATE ${PROJECT_SOURCE_DIR}/lib/strov/src ${PROJECT_SOURCE_DIR}/lib/strov/tests)
  target_compile_definitions(tarq_replacement_packs_tests PRIVATE VK_NO_PROTOTYPES)
  # A pack's save killed at each of its steps by strace, in a child process.
  add_executable(tarq_pack_save_child tests/textures/tarq_pack_save_child.cpp)
  target_link_libraries(tarq_pack_save_child PRIVATE tarq_textures)
  aesk_add_test(tarq_replacement_save_tests SOURCES tests/textures/tarq_replacement_save_tests.cpp LIBS tarq_packs)
  aesk_path_definitions(tarq_replacement_save_tests AESK_SAVE_CHILD "$<TARGET_FILE:tarq_pack_save_child>")
  add_dependencies(tarq_replacement_save_tests tarq_pack_save_child)

  aesk_add_test(tarq_shader_library_tests SOURCES tests/shaders/tarq_shader_library_tests.cpp LIBS tarq_shaders)
  aesk_add_test(tarq_raster_shader_device_tests SOURCES tests/shaders/tarq_raster_shader_device_tests.cpp LIBS tarq_shaders)
  target_include_directories(tarq_raster_shader_device_tests PRIVATE ${PROJECT_SOURCE_DIR}/lib/strov/src ${PROJECT_SOURCE_DIR}/lib/strov/tests)
  target_compile_definitions(tarq_raster_shader_device_tests PRIVATE VK_NO_PROTOTYPES)
  target_include_directories(tarq_shader_library_tests PRIVATE ${PROJECT_SOURCE_DIR}/lib/strov/src ${PROJECT_SOURCE_DIR}/lib/strov/tests)
  target_compile_definitions(tarq_shader_library_tests PRIVATE VK_NO_PROTOTYPES)
  # A CPU model of the raster programs' combiner, blender and texel fetch,
  # and the programs' pixels against it on the real device.
  aesk_add_test(tarq_raster_reference_tests SOURCES tests/shaders/tarq_raster_reference_tests.cpp
    ${PROJECT_SOURCE_DIR}/testing/tarq/src/tarq_raster_reference.cpp LIBS tarq_shaders tarq_core)
  aesk_test_program_unity(tarq_raster_reference_tests)
  aesk_add_test(tarq_raster_programs_tests SOURCES tests/shaders/tarq_raster_programs_tests.cpp
    ${PROJECT_SOURCE_DIR}/testing/tarq/src/tarq_raster_reference.cpp
    ${PROJECT_SOURCE_DIR}/testing/tarq/src/tarq_raster_harness.cpp LIBS tarq_shaders tarq_core)
  aesk_test_program_unity(tarq_raster_programs_tests)
  target_include_directories(tarq_raster_programs_tests PRIVATE ${PROJECT_SOURCE_DIR}/lib/strov/src
    ${PROJECT_SOURCE_DIR}/lib/strov/tests)
  target_compile_definitions(tarq_raster_programs_tests PRIVATE VK_NO_PROTOTYPES)

  # Probe programs that run the fixed shaders' helpers over tables of inputs,
  # compiled against the same includes as the programs themselves.
  set(TARQ_TEST_SHADER_DIR ${CMAKE_CURRENT_BINARY_DIR}/test_shaders)
  set(TARQ_TEST_SHADERS)
  foreach(probe depth_codec_probe texture_level_probe)
    set(output ${TARQ_TEST_SHADER_DIR}/${probe}.spv)
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${TARQ_TEST_SHADER_DIR}
      COMMAND ${GLSLANG_VALIDATOR} -D -V -S comp -e CSMain -I${TARQ_SHADER_SOURCE_DIR}
              -o ${output} ${CMAKE_CURRENT_SOURCE_DIR}/tests/shaders/${probe}.hlsl
      COMMAND ${SPIRV_VAL} --target-env vulkan1.0 ${output}
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/shaders/${probe}.hlsl ${TARQ_SHADER_INCLUDES}
      COMMENT "Compiling ${probe}.hlsl"
      VERBATIM)
    list(APPEND TARQ_TEST_SHADERS ${output})
  endforeach()
  add_custom_target(tarq_test_shaders DEPENDS ${TARQ_TEST_SHADERS})

  aesk_add_test(tarq_shader_programs_tests SOURCES tests/shaders/tarq_shader_programs_tests.cpp LIBS tarq_shaders tarq_core)
  target_include_directories(tarq_shader_programs_tests PRIVATE ${PROJECT_SOURCE_DIR}/lib/strov/src ${PROJECT_SOURCE_DIR}/lib/strov/tests)
  target_compile_definitions(tarq_shader_programs_tests PRIVATE VK_NO_PROTOTYPES)
  aesk_path_definitions(tarq_shader_programs_tests TARQ_TEST_SHADER_DIR "${TARQ_TEST_SHADER_DIR}")
  add_dependencies(tarq_shader_programs_tests tarq_test_shaders)

  # Framebuffer transfers between a test RDRAM and the device, with pictures
  # drawn by ImageMagick.
  aesk_add_test(tarq_framebuffer_transfer_tests SOURCES tests/pipeline/tarq_framebuffer_transfer_tests.cpp
    LIBS tarq_pipeline tarq_core)
  target_include_directories(tarq_framebuffer_transfer_tests PRIVATE ${PROJECT_SOURCE_DIR}/lib/strov/src
    ${PROJECT_SOURCE_DIR}/lib/strov/tests)
  target_compile_definitions(tarq_framebuffer_transfer_tests PRIVATE VK_NO_PROTOTYPES)
  # The upload switches are read once per process: a program of their own.
  aesk_add_test(tarq_framebuffer_no_depth_upload_tests SOURCES tests/pipeline/tarq_framebuffer_no_depth_upload_tests.cpp
    LIBS tarq_pipeline tarq_core)
  target_include_directories(tarq_framebuffer_no_depth_upload_tests PRIVATE ${PROJECT_SOURCE_DIR}/lib/strov/src
    ${PROJECT_SOURCE_DIR}/lib/strov/tests)
  target_compile_definitions(tarq_framebuffer_no_depth_upload_tests PRIVATE VK_NO_PROTOTYPES)
endif()

# The display-list walk, the RDP model and the draw-call groups, on lists
# written by the display-list assembler.
aesk_add_test(tarq_rdp_tests SOURCES tests/interpreter/tarq_rdp_tests.cpp LIBS tarq_interpreter dlasm)
aesk_add_test(tarq_tmem_tests SOURCES tests/interpreter/tarq_tmem_tests.cpp LIBS tarq_interpreter dlasm aesk_testing hostos)
aesk_add_test(tarq_call_textures_tests SOURCES tests/interpreter/tarq_call_textures_tests.cpp LIBS tarq_interpreter dlasm)
# Its RDRAM check uploads on the device with the validation layer.
if(TARGET tarq_call_textures_tests)
  target_include_directories(tarq_call_textures_tests PRIVATE ${PROJECT_SOURCE_DIR}/lib/strov/src
    ${PROJECT_SOURCE_DIR}/lib/strov/tests)
  target_compile_definitions(tarq_call_textures_tests PRIVATE VK_NO_PROTOTYPES)
endif()
aesk_add_test(tarq_texture_dumper_tests SOURCES tests/textures/tarq_texture_dumper_tests.cpp LIBS tarq_interpreter dlasm aesk_testing xxhash)
# The diagnostic switch is read once per process: a program of its own.
aesk_add_test(tarq_diag_magenta_tests SOURCES tests/interpreter/tarq_diag_magenta_tests.cpp LIBS tarq_interpreter dlasm)
aesk_add_test(tarq_families_tests SOURCES tests/interpreter/tarq_families_tests.cpp LIBS tarq_interpreter dlasm)
# The families' set-ups are the interpreter's own, not part of its interface.
if(TARGET tarq_families_tests)
  target_include_directories(tarq_families_tests PRIVATE src/interpreter)
endif()
aesk_add_test(tarq_s2dex_tests SOURCES tests/interpreter/tarq_s2dex_tests.cpp LIBS tarq_interpreter dlasm)
if(TARGET tarq_s2dex_tests)
  target_include_directories(tarq_s2dex_tests PRIVATE src/interpreter)
endif()
aesk_add_test(tarq_game_microcode_tests SOURCES tests/interpreter/tarq_game_microcode_tests.cpp
  LIBS tarq_interpreter dlasm aesk_testing hostos)
if(TARGET tarq_game_microcode_tests)
  target_include_directories(tarq_game_microcode_tests PRIVATE src/interpreter)
  aesk_path_definitions(tarq_game_microcode_tests
    TARQ_GAME_TRANSFORM_MODEL "${CMAKE_CURRENT_SOURCE_DIR}/tests/game_microcode/transform_model.py")
endif()
aesk_add_test(tarq_walk_tests SOURCES tests/interpreter/tarq_walk_tests.cpp LIBS tarq_interpreter dlasm aesk_testing_allocations)
# The full sync: shader keys, tile checks, materials and lights, hand-over.
aesk_add_test(tarq_full_sync_tests SOURCES tests/interpreter/tarq_full_sync_tests.cpp LIBS tarq_interpreter dlasm)
if(TARGET tarq_full_sync_tests)
  target_include_directories(tarq_full_sync_tests PRIVATE ${PROJECT_SOURCE_DIR}/lib/strov/src
    ${PROJECT_SOURCE_DIR}/lib/strov/tests)
  target_compile_definitions(tarq_full_sync_tests PRIVATE VK_NO_PROTOTYPES)
endif()
# Render to RAM against ImageMagick's pictures, on the device.
aesk_add_test(tarq_render_to_ram_tests SOURCES tests/interpreter/tarq_render_to_ram_tests.cpp LIBS tarq_interpreter dlasm)
if(TARGET tarq_render_to_ram_tests)
  target_include_directories(tarq_render_to_ram_tests PRIVATE ${PROJECT_SOURCE_DIR}/lib/strov/src
    ${PROJECT_SOURCE_DIR}/lib/strov/tests)
  target_compile_definitions(tarq_render_to_ram_tests PRIVATE VK_NO_PROTOTYPES)
endif()
# Textured draws rendered to RAM against the texture's bytes and the CPU model
# of the raster programs, on the device.
aesk_add_test(tarq_raster_picture_tests SOURCES tests/interpreter/tarq_raster_picture_tests.cpp
  ${PROJECT_SOURCE_DIR}/testing/tarq/src/tarq_raster_reference.cpp LIBS tarq_interpreter dlasm)
if(TARGET tarq_raster_picture_tests)
  target_include_directories(tarq_raster_picture_tests PRIVATE ${PROJECT_SOURCE_DIR}/lib/strov/src
    ${PROJECT_SOURCE_DIR}/lib/strov/tests)
  target_compile_definitions(tarq_raster_picture_tests PRIVATE VK_NO_PROTOTYPES)
endif()
# The microcode database as data, detection against xxhsum's digests, and
# the extended commands.
aesk_add_test(tarq_gbi_database_tests SOURCES tests/interpreter/tarq_gbi_database_tests.cpp LIBS tarq_interpreter)
aesk_add_test(tarq_gbi_detection_tests SOURCES tests/interpreter/tarq_gbi_detection_tests.cpp LIBS tarq_interpreter dlasm xxhash)
if(TARGET tarq_gbi_detection_tests)
  # The scan's prefix hasher is the interpreter's own.
  target_include_directories(tarq_gbi_detection_tests PRIVATE src/interpreter)
endif()
aesk_add_test(tarq_gbi_extended_tests SOURCES tests/interpreter/tarq_gbi_extended_tests.cpp LIBS tarq_interpreter dlasm)
# The display-list assembler's byte-order reference, which tools/dlasm builds
# with the MIPS compiler and hands this test, walked by the interpreter.
find_program(DLASM_MIPS_GCC mips-linux-gnu-gcc)
find_program(DLASM_MIPS_OBJCOPY mips-linux-gnu-objcopy)
if(DLASM_MIPS_GCC AND DLASM_MIPS_OBJCOPY)
  aesk_add_test(dlasm_walk_tests SOURCES tests/interpreter/dlasm_walk_tests.cpp LIBS dlasm tarq_interpreter)
endif()
aesk_add_bench(tarq_walk_bench SOURCES bench/tarq_walk_bench.cpp LIBS tarq_interpreter dlasm aesk_testing_bench)
aesk_add_bench(tarq_full_sync_bench SOURCES bench/tarq_full_sync_bench.cpp LIBS tarq_interpreter dlasm aesk_testing_bench)
aesk_add_bench(tarq_workload_queue_bench SOURCES bench/tarq_workload_queue_bench.cpp LIBS tarq_pipeline)
aesk_add_bench(tarq_gbi_detection_bench SOURCES bench/tarq_gbi_detection_bench.cpp LIBS tarq_interpreter xxhash aesk_testing_bench)
# The low-mip cache is written with the tests' writer.
aesk_add_bench(tarq_replacement_packs_bench SOURCES bench/tarq_replacement_packs_bench.cpp LIBS tarq_textures)
aesk_add_bench(tarq_texture_cache_bench SOURCES bench/tarq_texture_cache_bench.cpp
  LIBS tarq_interpreter tarq_textures dlasm aesk_testing_bench xxhash)
aesk_add_bench(tarq_tmem_bench SOURCES bench/tarq_tmem_bench.cpp LIBS tarq_interpreter tarq_test_support dlasm aesk_testing_bench xxhash)
aesk_add_bench(tarq_game_microcode_bench SOURCES bench/tarq_game_microcode_bench.cpp
  LIBS tarq_interpreter dlasm aesk_testing_bench)
if(TARGET tarq_game_microcode_bench)
  target_include_directories(tarq_game_microcode_bench PRIVATE src/interpreter)
endif()
aesk_add_bench(tarq_families_bench SOURCES bench/tarq_families_bench.cpp LIBS tarq_interpreter dlasm aesk_testing_bench)
if(TARGET tarq_families_bench)
  target_include_directories(tarq_families_bench PRIVATE src/interpreter)
endif()

aesk_add_bench(tarq_shader_library_bench SOURCES bench/tarq_shader_library_bench.cpp LIBS tarq_shaders)
aesk_add_bench(tarq_buffer_uploader_bench SOURCES bench/tarq_buffer_uploader_bench.cpp LIBS tarq_pipeline)
aesk_add_bench(tarq_raster_shader_bench SOURCES bench/tarq_raster_shader_bench.cpp LIBS tarq_shaders)
aesk_add_bench(tarq_raster_draw_bench SOURCES bench/tarq_raster_draw_bench.cpp LIBS tarq_shaders tarq_shader_blobs)
aesk_add_bench(tarq_framebuffer_transfer_bench SOURCES bench/tarq_framebuffer_transfer_bench.cpp LIBS tarq_pipeline)
if(TARGET tarq_raster_shader_bench)
  target_include_directories(tarq_raster_shader_bench PRIVATE ${PROJECT_SOURCE_DIR}/lib/strov/tests)
endif()
# Matching and the buffer processors as the build compiles them (-O2), and
# the same sources once more for x86-64-v3, to compare the two.
aesk_add_bench(tarq_frame_matching_bench SOURCES bench/tarq_frame_matching_bench.cpp
  LIBS tarq_pipeline aesk_testing_bench)
aesk_add_bench(tarq_frame_matching_v3_bench SOURCES bench/tarq_frame_matching_bench.cpp
  src/pipeline/transform_interpolation.cpp src/pipeline/frame_matching.cpp src/pipeline/buffer_processors.cpp
  src/matrix.cpp src/matrix_decomposition.cpp LIBS tarq_pipeline aesk_testing_bench xxhash)
if(TARGET tarq_frame_matching_v3_bench)
  target_compile_options(tarq_frame_matching_v3_bench PRIVATE -O2 -march=x86-64-v3)
endif()

# The framebuffer renderer's pair recording, without a device.
aesk_add_test(tarq_framebuffer_pair_recording_tests SOURCES tests/pipeline/tarq_framebuffer_pair_recording_tests.cpp
  LIBS tarq_pipeline)
# The clear log switch is read once per process: a program of its own.
aesk_add_test(tarq_clear_log_tests SOURCES tests/pipeline/tarq_clear_log_tests.cpp LIBS tarq_pipeline)
if(AESK_TESTS)
  # The renderer on the device, with the validation layer.
  aesk_add_test(tarq_framebuffer_renderer_tests SOURCES tests/pipeline/tarq_framebuffer_renderer_tests.cpp
    LIBS tarq_pipeline tarq_core)
  target_include_directories(tarq_framebuffer_renderer_tests PRIVATE ${PROJECT_SOURCE_DIR}/lib/strov/src
    ${PROJECT_SOURCE_DIR}/lib/strov/tests)
  target_compile_definitions(tarq_framebuffer_renderer_tests PRIVATE VK_NO_PROTOTYPES)
endif()
aesk_add_bench(tarq_framebuffer_renderer_bench SOURCES bench/tarq_framebuffer_renderer_bench.cpp LIBS tarq_pipeline)
aesk_add_bench(tarq_screen_update_bench SOURCES bench/tarq_screen_update_bench.cpp LIBS tarq_interpreter)
if(AESK_BENCH)
  aesk_add_bench(tarq_present_bench SOURCES bench/tarq_present_bench.cpp LIBS tarq_pipeline hostos)
  target_include_directories(tarq_present_bench PRIVATE ${PROJECT_SOURCE_DIR}/lib/strov/tests)
endif()
