#pragma once
// The front end's pictures: the descriptor of a picture cut into tiles, the
// sprite that draws it, its format record, the tiled picture file, the
// records of the picture job's requests and replies, the drop shadow that a
// picture may carry, and the overlay's globals and image data they use.
// address-check: overlay 1
#include <cstdint>

namespace translated::records {

// A picture as a grid of equal tiles, one texture each (56 bytes, heap).
struct PictureDescriptor {
    static constexpr std::uint32_t tile_width = 0x00;          // u16, pixels
    static constexpr std::uint32_t tile_height = 0x02;         // u16
    static constexpr std::uint32_t nibbles_per_pixel = 0x04;   // u16
    static constexpr std::uint32_t tile_count = 0x08;          // u32
    static constexpr std::uint32_t tile_count_low = 0x0A;      // u16, the low half
    static constexpr std::uint32_t sprite = 0x0C;              // u32 PictureSprite
    static constexpr std::uint32_t format = 0x10;              // u32 PictureFormatRecord
    static constexpr std::uint32_t texture_ids = 0x14;         // u32: u16 per tile, no_texture = none yet
    static constexpr std::uint32_t letter = 0x18;              // byte: texture names carry 'A' + this
    static constexpr std::uint32_t flags = 0x1C;               // u32
    static constexpr std::uint32_t shadow = 0x20;              // DropShadowRecord, zero until attached
    static constexpr std::uint32_t reference_width = 0x34;     // u16: with the height, a scaled picture
    static constexpr std::uint32_t reference_height = 0x36;    // u16
    static constexpr std::uint32_t size = 56;

    static constexpr std::uint32_t flag_mask_4 = 0x2;  // a 4-bit mask picture beside it
    static constexpr std::uint32_t flag_mask_8 = 0x4;  // an 8-bit one
    static constexpr std::uint32_t flag_masks = flag_mask_4 | flag_mask_8;
    static constexpr std::uint16_t no_texture = 0xFFFF;
};

// What draws a picture (48 bytes, heap, cleared when made).
struct PictureSprite {
    static constexpr std::uint32_t next = 0x00;         // u32, the frame's 2D chain
    static constexpr std::uint32_t previous = 0x04;     // u32
    static constexpr std::uint32_t tiles_across = 0x08;  // u16
    static constexpr std::uint32_t tiles_down = 0x0A;    // u16
    static constexpr std::uint32_t texture_ids = 0x0C;   // u32: u16 per tile
    static constexpr std::uint32_t draw_flags = 0x14;    // u32
    static constexpr std::uint32_t x = 0x18;             // float
    static constexpr std::uint32_t y = 0x1C;             // float
    static constexpr std::uint32_t parameter = 0x20;     // float, a further draw parameter
    static constexpr std::uint32_t x_scale = 0x24;       // float
    static constexpr std::uint32_t y_scale = 0x28;       // float
    static constexpr std::uint32_t red = 0x2C;           // byte
    static constexpr std::uint32_t green = 0x2D;         // byte
    static constexpr std::uint32_t blue = 0x2E;          // byte
    static constexpr std::uint32_t alpha = 0x2F;         // byte
    static constexpr std::uint32_t size = 48;
};

// A picture's pixel format and size (16 bytes, heap, cleared).
struct PictureFormatRecord {
    static constexpr std::uint32_t format = 0x00;  // u16 pixel format code
    static constexpr std::uint32_t width = 0x04;   // u16, 0 until the first opening
    static constexpr std::uint32_t height = 0x06;  // u16
    static constexpr std::uint32_t size = 16;
};

// A raw picture file read whole: its header, then a palette unless the size
// code says there is none, then rows of pixels.
struct TiledPictureFile {
    static constexpr std::uint32_t format = 0x00;  // u16: size code, palette entry width
    static constexpr std::uint32_t width = 0x04;   // u16
    static constexpr std::uint32_t height = 0x06;  // u16
    static constexpr std::uint32_t palette = 0x0C;
    static constexpr std::uint32_t size_code = 0x000F;
    static constexpr std::uint32_t four_byte_entries = 0x8000;
    static constexpr std::uint32_t small_palette = 16;
    static constexpr std::uint32_t large_palette = 256;
};

// What opening a picture prepares for its tiles (0x78 bytes, in the
// caller's frame): the two texture names, the next tile, and the two records
// the texture routines take.
struct PictureBuildRecord {
    static constexpr std::uint32_t first_name = 0x00;      // 6 bytes, byte 1 the letter
    static constexpr std::uint32_t second_name = 0x08;     // 7 bytes, byte 1 the letter
    static constexpr std::uint32_t second_name_room = 8;   // up to next_tile
    static constexpr std::uint32_t next_tile = 0x10;       // s32
    static constexpr std::uint32_t header = 0x14;          // TextureDescriptor
    static constexpr std::uint32_t header_name = 0x28;     // its name
    static constexpr std::uint32_t image = 0x38;           // TextureSourceHeader
    static constexpr std::uint32_t pixels = 0x38;          // u32, the tile buffer (its first level)
    static constexpr std::uint32_t mask_pixels = 0x3C;     // u32, the mask tile (its second image)
    static constexpr std::uint32_t name_address = 0x5C;    // u32, the second name
    static constexpr std::uint32_t width = 0x60;           // u16
    static constexpr std::uint32_t height = 0x62;          // u16
    static constexpr std::uint32_t level_count = 0x64;     // byte, 1
    static constexpr std::uint32_t mask_present = 0x65;    // byte: the second image's shift
    static constexpr std::uint32_t texture_flags = 0x66;   // u16
    static constexpr std::uint32_t state = 0x6C;           // u32 decoder state, 0 when not opened
    static constexpr std::uint32_t mask_state = 0x70;      // u32
    static constexpr std::uint32_t size = 0x78;
    static constexpr std::uint32_t number_at = 2;          // where a name takes the tile number
    static constexpr std::uint32_t mask_4_flag = 0x800;
    static constexpr std::uint32_t mask_8_flag = 0x400;
};

// A screen's request to the picture job (96 bytes, heap, freed by the job).
struct PictureRequest {
    static constexpr std::uint32_t descriptor = 0x14;  // u32
    static constexpr std::uint32_t name = 0x18;        // 64 bytes
    static constexpr std::uint32_t name_size = 64;
    static constexpr std::uint32_t reply_to = 0x58;    // s32 job id
    static constexpr std::uint32_t ticket = 0x5C;      // s32
    static constexpr std::uint32_t size = 96;
};

// The job's answer (24 bytes, in its frame): the ticket's low byte names the request.
struct PictureReply {
    static constexpr std::uint32_t ticket = 0x14;      // s32
    static constexpr std::uint32_t ticket_low = 0x17;  // byte
    static constexpr std::uint32_t size = 24;
};

// The picture job: its queue, stack and entry, and the frame of its body
// below the stack top, where the stop finds the request in progress.
struct PictureJob {
    static constexpr std::uint32_t capacity = 8;
    static constexpr std::uint32_t stack = 0x800;
    static constexpr std::uint32_t entry = 0x800A4780;
    static constexpr std::uint32_t frame = 0xB8;          // below the stack top
    static constexpr std::uint32_t reply_address = 0x10;  // u32, what the wait after the send reads
    static constexpr std::uint32_t reply = 0x18;          // PictureReply
    static constexpr std::uint32_t request = 0x30;        // u32, 0 between requests
    static constexpr std::uint32_t record = 0x38;         // PictureBuildRecord
    static constexpr std::uint32_t ra = 0xB4;
    // A job's thread starts 16 bytes below its stack top (its argument's
    // home words); the body's frame lies right below that.
    static constexpr std::uint32_t body_below_top = 0x10 + frame;
};

// The soft shadow below and right of a picture (20 bytes, in the descriptor).
struct DropShadowRecord {
    static constexpr std::uint32_t bottom = 0x00;   // u32 PictureSprite
    static constexpr std::uint32_t right = 0x04;    // u32 PictureSprite
    static constexpr std::uint32_t parent = 0x08;   // u32 PictureSprite
    static constexpr std::uint32_t extent = 0x0C;   // float, how far the shadow reaches
    static constexpr std::uint32_t width = 0x10;    // u16, the picture's
    static constexpr std::uint32_t height = 0x12;   // u16
    static constexpr std::uint32_t size = 20;
    static constexpr std::uint32_t strip_flags = 0x23;
};

// The overlay's picture globals.
struct PictureGlobals {
    static constexpr std::uint32_t letter_counter = 0x800BDB90;  // byte, wraps
    static constexpr std::uint32_t ticket_counter = 0x800BDB94;  // s32
    static constexpr std::uint32_t job_id = 0x800BDB98;          // s32, -1 once stopped
    static constexpr std::uint32_t bottom_gradient = 0x800BFA50;  // u16 texture handle
    static constexpr std::uint32_t right_gradient = 0x800BFA52;   // u16
    static constexpr std::uint32_t mask_name = 0x800BFA10;        // 64 bytes
};

// The full-screen fade.
struct FadeOverlay {
    static constexpr std::uint32_t active = 0x800BDB9C;      // u32 descriptor, 0 when idle
    static constexpr std::uint32_t hold_count = 0x800BDBA0;  // byte
    static constexpr std::uint32_t descriptor = 0x800BDBA4;  // u32, the prepared fade picture
    static constexpr std::uint32_t rate = 0x800BFA54;        // float
    static constexpr std::uint32_t sprite_flags = 0x02400003;
    static constexpr std::uint32_t video_option = 8;
    static constexpr std::uint32_t held_steps = 7;
    // A record whose s32 words give the size to cover.
    static constexpr std::uint32_t cover_width = 0x10;
    static constexpr std::uint32_t cover_height = 0x14;
};

// The overlay image's data the pictures read (values come from the image).
struct PictureImageData {
    static constexpr std::uint32_t name_format = 0x80096BF0;      // a picture's file name
    static constexpr std::uint32_t first_name = 0x80096BFC;       // 6 bytes
    static constexpr std::uint32_t second_name = 0x80096C04;      // 7 bytes
    static constexpr std::uint32_t opened_scale = 0x80096C0C;     // float
    static constexpr std::uint32_t tile_format = 0x80096C10;      // a tile's number
    static constexpr std::uint32_t like_scale = 0x80096C18;       // float, a picture like another
    static constexpr std::uint32_t tiled_scale = 0x80096C1C;      // float, a tiled picture file
    static constexpr std::uint32_t mask_suffix = 0x80096C20;      // text
    static constexpr std::uint32_t built_scale = 0x80096D5C;      // float, a picture built at once
    static constexpr std::uint32_t first_name_size = 6;
    static constexpr std::uint32_t second_name_size = 7;
    static constexpr std::uint32_t name_room = 48;                // the opener's file name
    static constexpr std::uint32_t file_name_room = 64;           // a tiled file's name, the mask name
    static constexpr std::uint32_t solid_scale = 0x80096C80;      // float
    static constexpr std::uint32_t solid_header = 0x80096C28;     // 36 bytes
    static constexpr std::uint32_t solid_image = 0x80096C4C;      // 52 bytes
    static constexpr std::uint32_t bottom_header = 0x80096C84;    // 36 bytes
    static constexpr std::uint32_t right_header = 0x80096CA8;     // 36 bytes
    static constexpr std::uint32_t bottom_image = 0x80096CD4;     // 52 bytes
    static constexpr std::uint32_t right_image = 0x80096D10;      // 52 bytes
    static constexpr std::uint32_t gradient_step = 0x80096D54;    // float
    static constexpr std::uint32_t gradient_scale = 0x80096D58;   // float
    static constexpr std::uint32_t fade_x_scale = 0x80096D60;     // float
    static constexpr std::uint32_t fade_y_scale = 0x80096D64;     // float
    static constexpr std::uint32_t fade_rate = 0x80096D68;        // float
    static constexpr std::uint32_t fade_offset = 0x80096D6C;      // float
    static constexpr std::uint32_t fade_depth = 0x80096D70;       // float
    static constexpr std::uint32_t fade_full = 0x80096D74;        // float
    static constexpr std::uint32_t shadow_length = 0x80096D84;    // float
    static constexpr std::uint32_t shadow_width = 0x80096D88;     // float
    static constexpr std::uint32_t shadow_depth = 0x80096D8C;     // float
    static constexpr std::uint32_t gradient_plane = 512;          // bytes of each pixel plane
    static constexpr std::uint32_t gradient_steps = 64;
    static constexpr std::uint32_t gradient_thickness = 8;
};

}  // namespace translated::records
