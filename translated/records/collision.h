#pragma once
// The records of the object-side geometry: a model's collision parts and the
// contact a segment makes with an object, the path placement's and the box
// test's game-image data, and the scrambled table file. An object is a model
// instance (records/assets.h): its bounding sphere lives in an InstanceSlots
// slot, its surface entries are the model's PartNameEntries.
#include <cstdint>

namespace translated::records {

// A box or a vertical cylinder on a node of the instance, 28 bytes, in a list
// ended by a record whose node is end_of_list.
struct CollisionPart {
    static constexpr std::uint32_t shape = 0x00;  // byte: box, cylinder; any other value ends the test
    static constexpr std::uint32_t node = 0x01;   // byte: the instance part it sits on
    static constexpr std::uint32_t point_a = 0x04;  // 3 floats: box corner, or the cylinder's base centre
    static constexpr std::uint32_t point_b = 0x10;  // 3 floats: the opposite box corner
    static constexpr std::uint32_t height = 0x10;          // float, of a cylinder
    static constexpr std::uint32_t squared_radius = 0x14;  // float, of a cylinder
    static constexpr std::uint32_t size = 28;
    static constexpr std::uint32_t box = 0;
    static constexpr std::uint32_t cylinder = 1;
    static constexpr std::uint32_t end_of_list = 255;
};

// Where a segment meets an object, 40 bytes.
struct CollisionHit {
    static constexpr std::uint32_t point = 0x00;      // 3 floats
    static constexpr std::uint32_t direction = 0x0C;  // 3 floats, of unit length
    static constexpr std::uint32_t t = 0x18;          // float: the segment parameter
    static constexpr std::uint32_t distance = 0x1C;   // float: t times the segment's length
    static constexpr std::uint32_t size_measure = 0x20;  // float: how large the shape met is
    static constexpr std::uint32_t surface = 0x24;    // u32: the part's PartNameEntry, 0 = none
    static constexpr std::uint32_t size = 40;
};

// The segment tests' game-image floats.
struct CollisionData {
    static constexpr std::uint32_t one = 0x80033650;  // t's exclusive bound, the A-side face normal's length
    static constexpr std::uint32_t parallel_exit = 0x80033654;
    static constexpr std::uint32_t parallel_entry = 0x80033658;
    static constexpr std::uint32_t far_face_length = 0x8003365C;  // the B-side face normal's length
    static constexpr std::uint32_t downward_cap_y = 0x80033660;
    static constexpr std::uint32_t level_entry = 0x80033664;  // a horizontal segment's height range
    static constexpr std::uint32_t level_exit = 0x80033668;
    static constexpr std::uint32_t inside_cylinder_size = 0x8003366C;
    static constexpr std::uint32_t cylinder_size = 0x80033670;
    static constexpr std::uint32_t sphere_size = 0x80033674;
    static constexpr std::uint32_t no_entry = 0x80033678;  // the entry parameter without contact
    // The node world matrices alternate between two 48-byte buffers of a
    // 240-byte frame.
    static constexpr std::uint32_t parts_frame_size = 240;
};

// An object placed on a path: three angles, read and written.
struct PathAngles {
    static constexpr std::uint32_t pitch = 0x0;
    static constexpr std::uint32_t yaw = 0x4;
    static constexpr std::uint32_t roll = 0x8;
};

// The path placement's, the easing's and the box test's game-image data.
struct PathData {
    static constexpr std::uint32_t time_scale = 0x80032FB0;
    static constexpr std::uint32_t time_offset = 0x80032FB4;
    static constexpr std::uint32_t look_back = 0x80032FB8;
    // The yaw's quadrant terms: K1 with the double D1, K2 with D2, K3, K4.
    static constexpr std::uint32_t yaw_k1 = 0x80032FBC, yaw_d1 = 0x80032FC0;
    static constexpr std::uint32_t yaw_k2 = 0x80032FC8, yaw_d2 = 0x80032FD0;
    static constexpr std::uint32_t yaw_k3 = 0x80032FD8, yaw_k4 = 0x80032FDC;
    // The pitch's: a float and a double each.
    static constexpr std::uint32_t pitch_p1 = 0x80032FE0, pitch_e1 = 0x80032FE8;
    static constexpr std::uint32_t pitch_p2 = 0x80032FF0, pitch_e2 = 0x80032FF8;
    static constexpr std::uint32_t pitch_p3 = 0x80033000, pitch_e3 = 0x80033008;
    static constexpr std::uint32_t pitch_p4 = 0x80033010, pitch_e4 = 0x80033018;
    static constexpr std::uint32_t roll_upper = 0x80033020, roll_turn_down = 0x80033024;
    static constexpr std::uint32_t roll_lower = 0x80033028, roll_turn_up = 0x8003302C;
    static constexpr std::uint32_t roll_smoothing = 0x80033030;
    static constexpr std::uint32_t fixed_bank_gain = 0x80033044;
    static constexpr std::uint32_t ease_clamp = 0x80033048, ease_knee = 0x8003304C, ease_end = 0x80033050;
    static constexpr std::uint32_t blend_unit = 0x80033054;
};

// The box test: a camera's view, the game's corner and edge tables.
struct BoxTestData {
    static constexpr std::uint32_t projection_scale = 0x80033034;
    static constexpr std::uint32_t screen_limit = 0x80033038;  // double
    static constexpr std::uint32_t corner_scale = 0x80033040;
    // 8 corners of 3 floats: a negative value takes the box minimum there.
    static constexpr std::uint32_t corners = 0x80092E50;
    static constexpr std::uint32_t corner_count = 8;
    // 12 edges of two corner-index bytes.
    static constexpr std::uint32_t edges = 0x80092EB0;
    static constexpr std::uint32_t edge_count = 12;
    // Of the camera record.
    static constexpr std::uint32_t near_limit = 0x24;   // float
    static constexpr std::uint32_t view_matrix = 0x2C;  // 4x3 floats
};

// A data file of the game image whose bytes are scrambled: after
// unscrambling, word +4 is the offset of a table of at most max_entries
// 52-byte entries, counted by the u16 at its start.
struct ScrambledTable {
    static constexpr std::uint32_t file_name = 0x80033730;
    static constexpr std::uint32_t table_offset = 0x04;
    static constexpr std::uint32_t max_entries = 40;
    static constexpr std::uint32_t entry_size = 52;
    // The entry's two words that are offsets into the file.
    static constexpr std::uint32_t first_offset = 0x04;
    static constexpr std::uint32_t second_offset = 0x28;
};

}  // namespace translated::records
