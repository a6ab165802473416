# tarq_packs: texture packs in folders and zip archives and their replacement
# database. It needs neither strov nor a device, so its tests and fuzz
# targets link it alone.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TARQ_LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(TARQ_ZSTD REQUIRED IMPORTED_TARGET libzstd)
find_package(ZLIB REQUIRED)

add_library(tarq_packs
  src/packs/file_system_directory.cpp
)
target_include_directories(tarq_packs PUBLIC include)
target_link_libraries(tarq_packs PUBLIC hostos PRIVATE PkgConfig::TARQ_LIBZIP PkgConfig::TARQ_ZSTD ZLIB::ZLIB)

aesk_add_test(tarq_file_system_directory_tests SOURCES tests/tarq_file_system_directory_tests.cpp LIBS tarq_packs)
