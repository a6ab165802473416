# The demo program: the shipped program's own sources linked a second time,
# with the demo cartridge's hash given to the one file that registers the
# game. The build writes the cartridge, takes its hash and puts it in a
# header that only that file sees; the shipped program is untouched.
set(demo_folder ${CMAKE_CURRENT_BINARY_DIR}/demo)
set(demo_image ${demo_folder}/aeskyra_demo.z64)
set(demo_hash_header ${demo_folder}/demo_image_hash.h)
add_custom_command(OUTPUT ${demo_image} ${demo_hash_header}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${demo_folder}
  COMMAND democart ${PROJECT_BINARY_DIR}/translated/game_file_fixtures ${PROJECT_BINARY_DIR}/translated/assets/asset_fixtures
          ${PROJECT_BINARY_DIR}/translated/level/level_fixtures ${PROJECT_BINARY_DIR}/translated/terrain/terrain_fixtures
          ${demo_image} --hash-header ${demo_hash_header}
  DEPENDS democart ${PROJECT_BINARY_DIR}/translated/game_file_fixtures/game_files.json
          ${PROJECT_BINARY_DIR}/translated/assets/asset_fixtures/manifest.json
          ${PROJECT_BINARY_DIR}/translated/level/level_fixtures/level_manifest.json
          ${PROJECT_BINARY_DIR}/translated/terrain/terrain_fixtures/terrain_manifest.json
  COMMENT "Writing the demo cartridge"
  VERBATIM)
add_custom_target(demo_cartridge DEPENDS ${demo_image} ${demo_hash_header})
add_dependencies(demo_cartridge translated_game_file_fixtures translated_asset_fixtures translated_level_fixtures
  translated_terrain_fixtures)

get_target_property(shell_sources aesk_shell SOURCES)
get_target_property(shell_source_dir aesk_shell SOURCE_DIR)
set(demo_sources ${shell_source_dir}/main.cpp)
foreach(source IN LISTS shell_sources)
  list(APPEND demo_sources ${shell_source_dir}/${source})
endforeach()
# The renderer knows the game's microcode by its bytes, which the demo cannot
# carry: the demo's cartridge holds the renderer tests' made-up microcode of
# the game's family, and this program adds that microcode's row, as the
# picture tests do.
add_executable(AeskyraVantored_demo ${demo_sources} demo_microcode.cpp)
set_target_properties(AeskyraVantored_demo PROPERTIES
  OUTPUT_NAME AeskyraVantored
  RUNTIME_OUTPUT_DIRECTORY ${demo_folder})
target_include_directories(AeskyraVantored_demo PRIVATE ${shell_source_dir}/include)
get_target_property(shell_links aesk_shell LINK_LIBRARIES)
target_link_libraries(AeskyraVantored_demo PRIVATE port_glue ${shell_links} tarq_test_support dlasm)
set_property(SOURCE ${shell_source_dir}/src/startup.cpp APPEND PROPERTY COMPILE_OPTIONS -include ${demo_hash_header})
set_property(SOURCE ${shell_source_dir}/src/startup.cpp APPEND PROPERTY OBJECT_DEPENDS ${demo_hash_header})
add_dependencies(AeskyraVantored_demo demo_cartridge)
add_custom_command(TARGET AeskyraVantored_demo POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different
          ${PROJECT_SOURCE_DIR}/assets/vantorcontrollerdb.txt ${demo_folder}/vantorcontrollerdb.txt)
aesk_ui_assets_beside(AeskyraVantored_demo)

# The demo program's whole runs; their screenshots, logs and sound files stay
# in demo_run/.
aesk_add_test(shell_demo_run_tests WHOLE_ONCE LOCK demo_run SOURCES demo_run_tests.cpp LIBS aesk_testing)
if(TARGET shell_demo_run_tests)
  aesk_path_definitions(shell_demo_run_tests
    AESK_DEMO_PROGRAM "$<TARGET_FILE:AeskyraVantored_demo>"
    AESK_DEMO_IMAGE "${demo_image}"
    AESK_DEMO_OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/demo_run")
  add_dependencies(shell_demo_run_tests AeskyraVantored_demo)
endif()
