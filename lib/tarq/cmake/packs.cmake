# tarq_packs: texture packs in folders and zip archives and their replacement
# database. It needs neither strov nor a device, so its tests and fuzz
# targets link it alone.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TARQ_LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(TARQ_ZSTD REQUIRED IMPORTED_TARGET libzstd)
find_package(ZLIB REQUIRED)

add_library(tarq_packs
  src/packs/file_system_directory.cpp
  src/packs/file_system_zip.cpp
  src/packs/replacement_database.cpp
)
target_include_directories(tarq_packs PUBLIC include)
target_link_libraries(tarq_packs PUBLIC hostos nlohmann_json::nlohmann_json PRIVATE PkgConfig::TARQ_LIBZIP PkgConfig::TARQ_ZSTD ZLIB::ZLIB)

aesk_add_test(tarq_file_system_directory_tests SOURCES tests/packs/tarq_file_system_directory_tests.cpp LIBS tarq_packs)
aesk_add_test(tarq_file_system_zip_tests SOURCES tests/packs/tarq_file_system_zip_tests.cpp LIBS tarq_packs)
if(TARGET tarq_file_system_zip_tests)
  aesk_path_definitions(tarq_file_system_zip_tests
    AESK_ZIP_FIXTURES "${CMAKE_CURRENT_SOURCE_DIR}/tests/packs/make_zip_fixtures.py")
endif()

aesk_add_fuzz_target(tarq_zip_fuzz SOURCES tests/packs/zip_fuzz.cpp LIBS tarq_packs
  SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/packs/zip_seeds)
aesk_add_test(tarq_replacement_database_tests SOURCES tests/packs/tarq_replacement_database_tests.cpp LIBS tarq_packs)
aesk_add_fuzz_target(tarq_database_fuzz SOURCES tests/packs/database_fuzz.cpp LIBS tarq_packs
  SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/packs/database_seeds)
aesk_add_bench(tarq_packs_bench SOURCES bench/tarq_packs_bench.cpp LIBS tarq_packs PkgConfig::TARQ_LIBZIP PkgConfig::TARQ_ZSTD ZLIB::ZLIB)
