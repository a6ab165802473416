#pragma once
// The demo cartridge: one complete game image written from the tables the
// tests plant, in cartridge byte order and the same byte for byte on every
// run. The main segment's initialised data lies where the boot copy takes it
// from, each overlay's where the overlay loader copies it from, and the file
// archives at the archive table.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "aesk_testing/translated/system_archive_writer.h"

namespace democart {

// Which copy of the cartridge brings a value into RDRAM.
enum class Segment { main, missions, front_end, cutscenes };

// A planter writes its values into an RDRAM as the game reads them there.
struct SegmentValues {
    Segment segment;
    const char* what;
    std::function<void(std::uint8_t* rdram)> plant;
};

struct DemoContents {
    std::vector<SegmentValues> values;
    std::vector<system_test::FixtureArchive> archives;
};

// The image; `problem` names the first value that no copy of the cartridge
// brings where the game reads it (the image is then empty).
std::vector<std::uint8_t> build_demo_image(const DemoContents& contents, std::string& problem);

// The folders of the files the asset writer made that the demo carries:
// the game's own files (string files scrambled with the build's string
// key, texture files), its models, its level files and its terrain files.
struct DemoFolders {
    std::string game_files, model_files, level_files, terrain_files;
};

// This demo's contents: the values the tests plant, and the demo's own
// where the game image alone holds one; `problem` names a file that is not
// there (the contents are then empty).
DemoContents demo_contents(const DemoFolders& folders, std::string& problem);

}  // namespace democart
