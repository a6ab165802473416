// The outcome screen's set-up pieces: its sound banks and music, the title
// picture chosen by the outcome code, the panel and the closing curtain,
// the light colours by grade, the texts' fade and the panel's growth.
#include <cstdio>

#include "common/routine_support.h"
#include "frontend/mission_outcome.h"
#include "menu_support/menu_support.h"
#include "menu_text/menu_text.h"
#include "pictures/pictures.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/mission_outcome.h"
#include "records/model_mesh.h"
#include "records/pictures.h"
#include "sdk/sdk_format.h"
#include "sound/sound_api.h"
#include "speech_queue/speech_queue.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::Frame;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using namespace translated::records;

namespace {

using C = OutcomeScreen;
using S = PictureSprite;

float k(std::uint8_t* rdram, std::uint32_t address) { return image_float(rdram, address); }

// The global holds a pointer to the list rather than the list itself, so it is loaded here before
// being handed to the list routines.
gpr list_at(std::uint8_t* rdram, std::uint32_t global) { return mips::lw(rdram, addr(global)); }

// The sprite of a picture the widget routine loaded.
gpr sprite_of(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr widget) {
    // The returned address is checked for a whole sprite record here, so callers can write colour,
    // flag and scale fields without checking again.
    return checked(routine, call(rdram, ctx, ovl1_func_800A4E38, {widget}), S::size);
}

void set_colour(std::uint8_t* rdram, gpr sprite, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    mips::sb(rdram, sprite + S::red, r);
    mips::sb(rdram, sprite + S::green, g);
    mips::sb(rdram, sprite + S::blue, b);
    mips::sb(rdram, sprite + S::alpha, a);
}

// Writes three consecutive floats, 4 bytes apart, so `at` must be the address of the first of a
// light's three colour components.
void store_three(std::uint8_t* rdram, std::uint32_t at, float a, float b, float c) {
    store_float(rdram, addr(at), a);
    store_float(rdram, addr(at + 4), b);
    store_float(rdram, addr(at + 8), c);
}

}  // namespace

// Both banks are requested before the pieces. The job id is read again for each piece, so a change
// made during one call reaches the next.
void ovl1_func_800BB57C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BB57C");
    const Frame frame(rdram, ctx, 24, 20);
    call(rdram, ctx, func_8005B368, {C::first_bank});
    call(rdram, ctx, func_8005B368, {C::second_bank});
    for (const std::uint32_t n : C::pieces) call(rdram, ctx, func_8005AFCC, {mips::lw(rdram, addr(main_job_id)), n});
    call(rdram, ctx, func_8008D91C, {127, 50, 254});
    call(rdram, ctx, func_8008D91C, {120, 50, 253});
}

void ovl1_func_800B7420(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B7420");
    constexpr const char* routine = "ovl1_func_800B7420";
    // Only the low byte of the argument counts. The bound matters because both tables are copied
    // into the frame side by side, four words each: index 4 would read 0x18 + 16 = 0x28, the first
    // scale, as a name pointer.
    const std::uint32_t index = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    if (index >= OutcomeTexts::outcomes) translated::support::stop(routine, "an outcome code past the title table", index);
    // The frame is packed: names at 0x18, scales at 0x28, then the 64-byte name buffer from 0x38
    // to 0x78, just under the return address at 0x7C. Enlarging the buffer means enlarging the
    // frame too.
    constexpr std::int32_t names_at = 0x18, scales_at = 0x28, name_at = 0x38, name_room = 64;
    const Frame frame(rdram, ctx, 0x80, 0x7C);
    for (std::uint32_t i = 0; i < 16; i += 4) {
        mips::sw(rdram, frame.slot(names_at) + i, mips::lw(rdram, addr(C::title_names + i)));
        mips::sw(rdram, frame.slot(scales_at) + i, mips::lw(rdram, addr(C::title_scales + i)));
    }
    gpr name = mips::lw(rdram, frame.slot(names_at) + 4 * index);
    // The plain title has one picture for every language. For the others, languages 1 and 2 build
    // a name by putting the table's name through their own format, and any other language keeps
    // the table's name.
    if (index != C::plain_title) {
        const std::uint32_t language = mips::lo32(mips::lbu(rdram, addr(text_language)));
        if (language == 1 || language == 2) {
            const std::uint32_t format = language == 1 ? C::first_language_format : C::second_language_format;
            const gpr out = frame.slot(name_at);
            // A name that does not fit is only reported. The picture is still requested with what
            // the buffer holds.
            if (translated::sdk::format_cut(rdram, ctx, routine, out, name_room, addr(format), {{name, true}}) !=
                translated::sdk::FormatResult::fitted)
                std::printf("[aesk] %s: the title picture's name does not fit its %d bytes\n", routine, name_room);
            // From here the name points into this routine's frame, so it is good only until the
            // routine returns.
            name = out;
        }
    }
    const gpr widget = call(rdram, ctx, ovl1_func_800A3E80, {name, 64, 64, 1});
    const gpr sprite = sprite_of(rdram, ctx, routine, widget);
    mips::sw(rdram, addr(C::title), sprite);
    // The flags are added to those the sprite already has, so the widget routine's own settings
    // survive.
    mips::sw(rdram, sprite + S::draw_flags, mips::lw(rdram, sprite + S::draw_flags) | C::title_flags);
    for (std::uint32_t b = 0; b < 4; ++b) mips::sb(rdram, sprite + S::red + b, mips::lbu(rdram, addr(C::title_rgba + b)));
    // This has to follow the loop, which writes four bytes starting at red. The title therefore
    // starts at zero alpha whatever the table holds.
    mips::sb(rdram, sprite + S::alpha, 0);
    const float s = load_float(rdram, frame.slot(scales_at) + 4 * index);
    // The x scale is derived from the outcome's scale, and the position below is multiplied by the
    // same scales. Halving `s` halves both scales and both coordinates, so the picture keeps its
    // relative place.
    const float sx = k(rdram, C::title_x_scale) * s / k(rdram, C::title_x_divisor);
    store_float(rdram, sprite + S::x_scale, sx);
    store_float(rdram, sprite + S::y_scale, s);
    store_float(rdram, sprite + S::x, k(rdram, C::title_x) * sx);
    store_float(rdram, sprite + S::y, k(rdram, C::title_y) * s);
    const gpr front = list_at(rdram, FrontendScene::list);
    // The title goes on the front list first and is then passed to func_800590CC with 1, the same
    // call that the panel routine makes with 0 when its panel is not to be shown.
    call(rdram, ctx, func_80058CC0, {front, sprite, C::picture_priority});
    call(rdram, ctx, func_800590CC, {front, sprite, 1});
}

void ovl1_func_800B72F0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B72F0");
    constexpr const char* routine = "ovl1_func_800B72F0";
    const bool emblem = (mips::lo32(ctx->r[mips::a0]) & 0xFF) != 0;
    const Frame frame(rdram, ctx, 24, 20);
    const gpr panel_widget =
        call(rdram, ctx, ovl1_func_800A3E80, {addr(emblem ? C::emblem_panel_name : C::panel_name), 64, 64, 1});
    // The widget is kept as well as the sprite because ovl1_func_800BC268 moves the panel through
    // the widget but scales it through the sprite.
    mips::sw(rdram, addr(C::panel_widget), panel_widget);
    const gpr panel = sprite_of(rdram, ctx, routine, panel_widget);
    mips::sw(rdram, addr(C::panel), panel);
    set_colour(rdram, panel, C::panel_red, 0, 0, emblem ? C::emblem_panel_alpha : C::model_panel_alpha);
    mips::sw(rdram, panel + S::draw_flags, mips::lw(rdram, panel + S::draw_flags) | C::panel_flags);
    // The panel goes on the second list and the curtain on the first. ovl1_func_800BC268 looks for
    // the panel on the second list, so the two places must agree.
    call(rdram, ctx, func_80058CC0, {list_at(rdram, FrontendScene::second_list), panel, C::picture_priority});

    // The curtain uses the ordinary panel picture even when the panel itself is the emblem one.
    // Colour 0, 0, 0 with alpha 255 makes it solid black.
    const gpr curtain = sprite_of(rdram, ctx, routine, call(rdram, ctx, ovl1_func_800A3E80, {addr(C::panel_name), 64, 64, 1}));
    mips::sw(rdram, addr(C::curtain), curtain);
    set_colour(rdram, curtain, 0, 0, 0, 255);
    mips::sw(rdram, curtain + S::draw_flags, mips::lw(rdram, curtain + S::draw_flags) | C::curtain_flags);
    call(rdram, ctx, func_80058CC0, {list_at(rdram, FrontendScene::list), curtain, C::picture_priority});
}

// The grade arrives in the second argument; the first is not read. Only light colours in memory
// change and nothing is called, so no frame is needed.
void ovl1_func_800B71B0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B71B0");
    const std::uint32_t grade = mips::lo32(ctx->r[mips::a1]) & 0xFF;
    const auto f = [&](std::uint32_t at) { return k(rdram, at); };
    constexpr std::uint32_t colour = SceneLight::colour;
    // Offset from the start of a light set to the colour of its second light, so each grade can
    // set both lights from one base address.
    constexpr std::uint32_t second = FrontendLightSet::second + SceneLight::colour;
    constexpr std::uint32_t lit = FrontendLightSet::other;
    // Grade 0 writes to the `outcome` set, while grades 1 to 3 write to the `other` set. A grade
    // above 3 leaves both sets as they were.
    switch (grade) {
        case 0:
            store_three(rdram, FrontendLightSet::outcome + colour, f(C::grade0_colour), f(C::grade0_colour + 4), f(C::grade0_colour + 8));
            store_three(rdram, FrontendLightSet::outcome + second, f(C::grade0_second), f(C::grade0_second + 4), f(C::grade0_second + 8));
            break;
        case 1:
            // Green and blue share one constant here.
            store_three(rdram, lit + colour, f(C::grade1_colour), f(C::grade1_colour_b), f(C::grade1_colour_b));
            store_three(rdram, lit + second, f(C::grade1_second), f(C::grade1_second + 4), f(C::grade1_second + 8));
            break;
        case 2:
            // One constant fills all three components, so each light is a neutral grey, differing
            // only in brightness.
            store_three(rdram, lit + colour, f(C::grade2_colour), f(C::grade2_colour), f(C::grade2_colour));
            store_three(rdram, lit + second, f(C::grade2_second), f(C::grade2_second), f(C::grade2_second));
            break;
        case 3:
            // The first light is put out completely, leaving the second, which has no blue, to
            // give the colour.
            store_three(rdram, lit + colour, 0.0f, 0.0f, 0.0f);
            store_three(rdram, lit + second, f(C::grade3_second_r), f(C::grade3_second_g), 0.0f);
            break;
        default: break;
    }
}

void ovl1_func_800BBFC8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BBFC8");
    const float level = mips::fpr_s(ctx, 12);
    const Frame frame(rdram, ctx, 24, 20);
    // The level is scaled to an alpha and its fraction dropped, not rounded. The second argument
    // is 2 to the 31st, where a signed conversion runs out of range.
    const std::uint32_t a = mips::trunc_u_s(level * k(rdram, C::text_alpha), 2147483648.0f);
    for (std::uint32_t i = 0; i < C::names_faded; ++i) call(rdram, ctx, func_800779E4, {OutcomeTexts::names_group, i, a});
    // Unlike the loop above, this one includes its last element. Lines before `first_line_faded`
    // keep their alpha.
    for (std::uint32_t i = C::first_line_faded; i <= C::last_line_faded; ++i)
        call(rdram, ctx, func_800779E4, {OutcomeTexts::lines_group, i, a});
}

// The size arrives as a float in f12, which takes up the first argument's place, so the emblem
// flag is read from a1. The panel must already have been created, since its sprite and widget are
// read from the globals.
void ovl1_func_800BC268(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BC268");
    constexpr const char* routine = "ovl1_func_800BC268";
    const float e = mips::fpr_s(ctx, 12);
    const bool emblem = (mips::lo32(ctx->r[mips::a1]) & 0xFF) != 0;
    const Frame frame(rdram, ctx, 24, 20);
    const gpr panel = checked(routine, mips::lw(rdram, addr(C::panel)), S::size);
    const gpr back = list_at(rdram, FrontendScene::second_list);
    // Written as a negated comparison so that a NaN also takes this branch. The panel's last scale
    // and position are left untouched.
    if (!(e > k(rdram, C::panel_shown))) {
        call(rdram, ctx, func_800590CC, {back, panel, 0});
        return;
    }
    const float h = k(rdram, C::panel_height) * e;
    float sx = h * k(rdram, C::panel_width) / k(rdram, C::panel_width_divisor);
    float sy = h;
    // The emblem factors come before the position is worked out, so the place below follows the
    // corrected scales.
    if (emblem) {
        sx = sx * k(rdram, C::emblem_x_scale);
        sy = sy * k(rdram, C::emblem_y_scale);
    }
    store_float(rdram, panel + S::x_scale, sx);
    store_float(rdram, panel + S::y_scale, sy);
    const float place = k(rdram, C::panel_place_scale);
    // Coordinates are cut toward zero, then narrowed to signed 16 bits for the call: -3.7 becomes
    // -3, and 40000 would wrap to -25536.
    const std::uint32_t x = mips::trunc_w_s(k(rdram, C::panel_x) + sx * place);
    const std::uint32_t y = mips::trunc_w_s(k(rdram, C::panel_y) + sy * place);
    call(rdram, ctx, ovl1_func_800A4E04,
         {mips::lw(rdram, addr(C::panel_widget)), mips::sx32(static_cast<std::uint32_t>(static_cast<std::int16_t>(x))),
          mips::sx32(static_cast<std::uint32_t>(static_cast<std::int16_t>(y)))});
    // Scale and position are already set when the panel is switched on. A size past `panel_shown`
    // but not past `panel_enabled` updates them and leaves the on/off state alone.
    if (e > k(rdram, C::panel_enabled)) call(rdram, ctx, func_800590CC, {back, panel, 1});
}
