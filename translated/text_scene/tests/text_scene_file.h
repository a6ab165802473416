/*
 * Lays out a whole level file in one zeroed byte vector: header, name table, pairs, offset tables,
 * object and path records, name texts, then points and knots. The start of each block follows from
 * the counts before anything is written, so a record can hold the offset of data that lies after
 * it. The order of the two input lists gives each record its index in its section. Names have to
 * fall in different buckets; a clash fails the running test, yet a file is still returned.
 */
#pragma once
// A scene file as the level loader reads one, for the scene's set-up tests:
// placed objects and paths, each named in the named-entry table (a bucket
// list of its own: one pair and the end), every address an offset as the
// loader relocates it.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "records/carousel.h"
#include "records/level.h"

namespace text_scene_test {

using Triple = std::array<float, 3>;

struct SceneObject {
    std::string name;
    Triple position{}, angles{}, scale{1.0f, 1.0f, 1.0f};
};

// A path's knots, when given, follow its points, where the spline reads them.
// Its record has room for the two floats a carousel path carries.
struct ScenePath {
    std::string name;
    Triple position{};
    std::vector<Triple> points;
    std::vector<float> knots{};
    float length = 0.0f, other = 0.0f;
};

inline std::vector<std::uint8_t> scene_file(const std::vector<SceneObject>& objects, const std::vector<ScenePath>& paths = {}) {
    using namespace translated::records;
    using N = NamedEntryTable;
    constexpr std::uint32_t path_size = LevelPathRecord::size, name_room = 32;
    const std::uint32_t n = static_cast<std::uint32_t>(objects.size()), m = static_cast<std::uint32_t>(paths.size());
    const std::uint32_t table = LevelFile::header_size, pairs = table + N::size;
    // Each entry takes two pairs, the second for its end mark. Two objects and one path make six
    // pairs, then a path table 8 bytes past the object table and object records 4 bytes past that.
    const std::uint32_t object_table = pairs + 2 * N::pair_size * (n + m), path_table = object_table + 4 * n;
    const std::uint32_t object_records = path_table + 4 * m, path_records = object_records + LevelObjectRecord::size * n;
    const std::uint32_t names = path_records + path_size * m, points = names + name_room * (n + m);
    std::uint32_t end = points;
    // This sum has to match what the path loop at the end writes, since put neither grows the
    // vector nor checks its bounds.
    for (const ScenePath& p : paths)
        end += LevelPathRecord::point_size * static_cast<std::uint32_t>(p.points.size()) + 4 * static_cast<std::uint32_t>(p.knots.size());
    std::vector<std::uint8_t> b(end, 0);
    const auto put = [&](std::uint32_t at, std::uint32_t w) {
        // Big-endian, high byte first: 0x3F800000, the bits of 1.0f, is stored as 3F 80 00 00.
        for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(w >> (24 - 8 * k));
    };
    const auto put_floats = [&](std::uint32_t at, const Triple& t) {
        for (std::uint32_t c = 0; c < 3; ++c) put(at + 4 * c, std::bit_cast<std::uint32_t>(t[c]));
    };
    put(LevelFile::section_count(LevelFile::objects), n);
    // An empty section gets 0 for its table, as the computed offset would be that of the block
    // after it.
    put(LevelFile::section_table(LevelFile::objects), n == 0 ? 0 : object_table);
    put(LevelFile::section_count(LevelFile::paths), m);
    put(LevelFile::section_table(LevelFile::paths), m == 0 ? 0 : path_table);
    put(LevelFile::named_entries, table);
    std::vector<bool> used(N::bucket_count, false);
    // Entry e: the record r of section s, index i, named `name`.
    const auto name_entry = [&](std::uint32_t e, std::uint32_t section, std::uint32_t i, std::uint32_t r, const std::string& name) {
        std::uint32_t h = 0xFFFF;
        // For "a" this gives 0xFFFF * 33 + 0x61 = 0x210040, so bucket 0x40. An empty name stays at
        // 0xFFFF and takes bucket 0xFF.
        for (unsigned char c : name) h = (h & 0xFFFF) * 33 + c;
        EXPECT_FALSE(used[h & 0xFF]) << "two names share a bucket: " << name;
        used[h & 0xFF] = true;
        const std::uint32_t pair = pairs + 2 * N::pair_size * e, text = names + name_room * e;
        // Offsets have different bases: a bucket counts from the named-entry table, an object or
        // path slot from its own table, a name or points offset from its record.
        put(table + N::bucket(h & 0xFF), pair - table);
        put(pair + N::record, section);
        put(pair + N::name, i);
        put(pair + N::pair_size + N::record, N::end_mark);
        put(r + LevelRecord::name, text - r);
        // At most 31 characters are copied, so the zero that ends the text stays; the hash above
        // still covers the whole name.
        for (std::size_t c = 0; c < name.size() && c + 1 < name_room; ++c) b[text + c] = static_cast<std::uint8_t>(name[c]);
    };
    for (std::uint32_t i = 0; i < n; ++i) {
        const SceneObject& o = objects[i];
        const std::uint32_t r = object_records + LevelObjectRecord::size * i;
        put(object_table + 4 * i, r - object_table);
        name_entry(i, LevelFile::objects, i, r, o.name);
        put_floats(r + LevelObjectRecord::x, o.position);
        put_floats(r + LevelObjectRecord::angles, o.angles);
        put_floats(r + LevelObjectRecord::scale, o.scale);
    }
    std::uint32_t at = points;
    for (std::uint32_t i = 0; i < m; ++i) {
        const ScenePath& p = paths[i];
        const std::uint32_t r = path_records + path_size * i;
        put(path_table + 4 * i, r - path_table);
        name_entry(n + i, LevelFile::paths, i, r, p.name);
        put_floats(r + LevelRecord::position, p.position);
        put(r + LevelPathRecord::point_count, static_cast<std::uint32_t>(p.points.size()));
        // Taken before the loops below move `at` on. Only the points are counted in the record;
        // the knots begin right after the last point.
        put(r + LevelPathRecord::points, at - r);
        put(r + CarouselPlacement::path_length, std::bit_cast<std::uint32_t>(p.length));
        put(r + CarouselPlacement::path_float, std::bit_cast<std::uint32_t>(p.other));
        for (const Triple& t : p.points) put_floats(at, t), at += LevelPathRecord::point_size;
        for (float k : p.knots) put(at, std::bit_cast<std::uint32_t>(k)), at += 4;
    }
    return b;
}

}  // namespace text_scene_test
