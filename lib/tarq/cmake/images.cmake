# Replacement images. Reading PNGs and laying out DDS files and low-mip
# caches needs no device, so tarq_image_plans stands alone (its fuzz targets
# link nothing else); tarq_images records the uploads on a strov device.
pkg_check_modules(TARQ_STB REQUIRED IMPORTED_TARGET stb)

add_library(tarq_image_plans src/textures/png_image.cpp src/textures/dds_plan.cpp
  src/textures/low_mip_plan.cpp)
# Only strov's format list and alignment helper are used, from its headers.
target_include_directories(tarq_image_plans PUBLIC include ${PROJECT_SOURCE_DIR}/lib/strov/include)
target_link_libraries(tarq_image_plans PRIVATE PkgConfig::TARQ_STB)

# The uploads are built into the texture cache, which decodes with them and
# whose records they fill; tarq_images names that for their users.
target_sources(tarq_textures PRIVATE src/textures/replacement_image.cpp src/textures/dds_loader.cpp
  src/textures/low_mip_cache.cpp src/textures/image_upload.cpp)
target_link_libraries(tarq_textures PUBLIC tarq_image_plans)
add_library(tarq_images INTERFACE)
target_link_libraries(tarq_images INTERFACE tarq_image_plans tarq_textures)

aesk_add_test(tarq_image_plans_tests SOURCES tests/textures/tarq_image_plans_tests.cpp LIBS tarq_image_plans)
foreach(target dds png low_mip)
  aesk_add_fuzz_target(tarq_${target}_fuzz SOURCES tests/images/${target}_fuzz.cpp LIBS tarq_image_plans
    SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/images/${target}_seeds)
endforeach()

# Images per second and bytes per second read from a pack and prepared for
# upload; built, not run by CI.
aesk_add_bench(tarq_images_bench SOURCES bench/tarq_images_bench.cpp LIBS tarq_image_plans tarq_packs)

if(AESK_TESTS)
  # Decoded and uploaded on lavapipe, read back against ImageMagick.
  aesk_add_test(tarq_replacement_image_tests SOURCES tests/textures/tarq_replacement_image_tests.cpp LIBS tarq_images)
  target_include_directories(tarq_replacement_image_tests PRIVATE ${PROJECT_SOURCE_DIR}/lib/strov/src ${PROJECT_SOURCE_DIR}/lib/strov/tests)
  target_compile_definitions(tarq_replacement_image_tests PRIVATE VK_NO_PROTOTYPES)
  aesk_path_definitions(tarq_replacement_image_tests TARQ_TEST_SHADER_DIR "${TARQ_TEST_SHADER_DIR}")
  # Block-compressed levels are read back through a probe that samples them.
  add_dependencies(tarq_replacement_image_tests tarq_test_shaders)
endif()
