// The small routines the main menu's pages call, and the two reached only
// by address: the menu text's value callback and the extras screen's loader
// job.
#include "code_check/code_check.h"
#include "common/routine_support.h"
#include "frame/frame_services.h"
#include "heap/heap.h"
#include "main_menu/main_menu.h"
#include "main_menu/main_menu_support.h"
#include "menu_support/menu_support.h"
#include "menu_text/menu_text.h"
#include "pictures/pictures.h"
#include "records/addresses.h"
#include "records/game_job.h"
#include "records/main_menu.h"
#include "records/pictures.h"
#include "saves/saves.h"
#include "sound/sound_api.h"
#include "speech_queue/speech_queue.h"
#include "system/system_jobs.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::call_address;
using translated::support::checked;
using translated::support::Frame;
using translated::support::float_gpr;
using translated::support::gpr_float;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using namespace translated::records;

// Fixes the pan for the menu's sounds, so callers choose just the sound and its volume.
void translated::main_menu::front_end_sound(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t id, std::uint32_t volume) {
    call(rdram, ctx, func_8008DB88, {id, volume, FrontendSound::pan});
}

namespace {

using S = PictureSprite;

using translated::main_menu::front_end_sound;

// A float level as the compiler converts it to unsigned: the threshold is
// the 2^31 of the overlay's literal pool.
std::uint32_t unsigned_level(std::uint8_t* rdram, float value, std::uint32_t threshold) {
    // The fraction is dropped, not rounded: 127.9 becomes 127.
    return mips::trunc_u_s(value, image_float(rdram, threshold));
}

// Takes the low 16 bits as a signed number, whatever the upper bits hold: 0xFFC0 gives -64.0 and
// 80 gives 80.0.
float s16_float(gpr value) {
    return mips::cvt_s_w(static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(mips::lo32(value)))));
}

// Fills in one sprite of the bar, with the same scale on both axes. It expects zeroed memory: the
// draw flags are ORed onto what is there, and alpha is not written, so it stays 0 until the bar's
// update sets it.
void make_bar_element(std::uint8_t* rdram, gpr e, float x, float y, float scale, std::uint32_t texture,
                      const std::uint8_t (&rgb)[3]) {
    store_float(rdram, e + S::x, x);
    store_float(rdram, e + S::y, y);
    store_float(rdram, e + S::x_scale, scale);
    store_float(rdram, e + S::y_scale, scale);
    mips::sw(rdram, e + S::draw_flags, mips::lw(rdram, e + S::draw_flags) | LevelBar::translucent);
    mips::sw(rdram, e + S::texture_ids, mips::sx32(texture));
    mips::sh(rdram, e + S::tiles_across, LevelBar::element_tiles_across);
    mips::sh(rdram, e + S::tiles_down, LevelBar::element_tiles_down);
    mips::sb(rdram, e + S::red, rgb[0]);
    mips::sb(rdram, e + S::green, rgb[1]);
    mips::sb(rdram, e + S::blue, rgb[2]);
}

}  // namespace

// Starts a wipe from the picture shown to the incoming one, given in the third and fourth
// arguments; the second is not read. Both are copied out before the first call, which may
// overwrite the argument registers.
void ovl1_func_800BBB74(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BBB74");
    using W = PictureWipe;
    const gpr wipe = checked("ovl1_func_800BBB74", ctx->r[mips::a0], W::size);
    const gpr shown = ctx->r[mips::a2];
    const gpr incoming = ctx->r[mips::a3];
    const Frame frame(rdram, ctx, 24, 20);
    // The result's low bit picks one of two directions: 6 gives 0 and 7 gives 1.
    mips::sb(rdram, wipe + W::direction, call(rdram, ctx, func_80003B60, {}) & 1);
    store_float(rdram, wipe + W::position, 0.0f);
    mips::sw(rdram, wipe + W::shown, shown);
    mips::sw(rdram, wipe + W::incoming, incoming);
    // A marker instead of a column number, so that no real column counts as the last one yet.
    mips::sw(rdram, wipe + W::last_column, W::no_column);
    // Runs last because it is handed the wipe and must find the fields above already set.
    call(rdram, ctx, ovl1_func_800B3518, {wipe});
}

void ovl1_func_800BBBD4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BBBD4");
    using C = CharacterWheel;
    // The checked span ends with the four bytes of the tilt, so it covers that field without
    // asking for the whole record.
    const gpr wheel = checked("ovl1_func_800BBBD4", ctx->r[mips::a0], C::tilt + 4);
    mips::sw(rdram, wheel + C::speed, 0);
    // Height and tilt are stored as the raw words passed in, with no conversion, so the caller
    // must already supply them in the form the fields hold.
    mips::sw(rdram, wheel + C::height, ctx->r[mips::a1]);
    mips::sw(rdram, wheel + C::tilt, ctx->r[mips::a2]);
    store_float(rdram, wheel + C::angle, image_float(rdram, MainMenuImageData::wheel_angle));
}

void ovl1_func_800BBBF0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BBBF0");
    const gpr code = ctx->r[mips::a0];
    const Frame frame(rdram, ctx, 32, 28);
    const gpr kept = frame.slot(0x18);
    // Cleared beforehand, so that it reads as 0 below if the code check leaves it alone.
    mips::sb(rdram, kept, 0);
    const gpr result = call(rdram, ctx, func_80076E00, {code, 0, kept});
    // Result 0 plays the refusal and 1 the acceptance; other results are silent.
    if (result == 0) {
        front_end_sound(rdram, ctx, FrontendSound::code_refused, FrontendSound::code_refused_volume);
    } else if (result == 1) {
        front_end_sound(rdram, ctx, FrontendSound::code_taken, FrontendSound::code_taken_volume);
    }
    // This depends on the byte alone, not on the result, so it can follow either sound or none.
    if (mips::lbu(rdram, kept) != 0) call(rdram, ctx, func_80062C48, {});
}

// Returns the shown gallery entry's value while the number passed in is below the entry's bound,
// and 0 from there on. With a bound of 5, number 4 gets the value and 5 gets 0. Both are compared
// as signed 16-bit numbers, so a negative number is below a bound of 0.
void ovl1_func_800BBC5C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BBC5C");
    using G = GalleryEntry;
    const auto number = static_cast<std::int16_t>(mips::lo32(ctx->r[mips::a0]));
    // The index is a signed byte, so 0xFF selects entry -1, not 255; the entry's address is
    // checked before it is read.
    const auto shown = static_cast<std::int8_t>(mips::lbu(rdram, addr(G::shown)));
    const gpr entry = checked("ovl1_func_800BBC5C", mips::sx32(G::at(shown)), G::size);
    const auto bound = static_cast<std::int16_t>(mips::lhu(rdram, entry + G::bound));
    ctx->r[mips::v0] = number < bound ? mips::lhu(rdram, entry + G::value) : 0;
}

// Rewinds the ranking view to its first phase and row with the timer at 0, and returns its
// address. The record is a fixed one, so a further call resets the view that earlier callers still
// hold.
void ovl1_func_800BBCA4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BBCA4");
    using R = RankingView;
    mips::sb(rdram, addr(R::address + R::phase), 0);
    mips::sb(rdram, addr(R::address + R::first_row), 0);
    mips::sw(rdram, addr(R::address + R::timer), 0);
    ctx->r[mips::v0] = addr(R::address);
}

void ovl1_func_800BBCBC(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BBCBC");
    using L = LevelBar;
    const gpr list = ctx->r[mips::a0];
    const std::uint32_t priority = mips::lo32(ctx->r[mips::a1]) & 0xFF;
    const Frame frame(rdram, ctx, 40, 36);
    const gpr widget = call(rdram, ctx, ovl1_func_800A4424, {L::widget_width, L::widget_height});
    // The position travels in integer registers; -64 is sign-extended here and the builder reads
    // it back as a signed 16-bit number, giving x -64.0 and y 80.0.
    const gpr bar = call(rdram, ctx, ovl1_func_800BBD78, {widget, mips::sx32(static_cast<std::uint32_t>(-64)), 80});
    // A bar the heap could not make is not shown; the last one stays current.
    if (bar == 0) return;
    // The bar's update finds it through this global, not through an argument, so the bar must be
    // made before the first update.
    mips::sw(rdram, addr(L::global), bar);
    // The level gets a priority one below the backing's: with 5 it takes 4 and the backing 5. The
    // result is kept to a byte, so 0 wraps to 255.
    call(rdram, ctx, func_80058CC0, {list, bar + L::level, (priority - 1) & 0xFF});
    call(rdram, ctx, func_80058CC0, {list, bar + L::backing, priority});
    call(rdram, ctx, ovl1_func_800A5640, {list, bar + L::shadow, bar + L::backing, L::widget_width},
         {L::widget_height, float_gpr(image_float(rdram, MainMenuImageData::bar_shadow)), priority});
    mips::sb(rdram, bar + L::pending, 0);
}

// Makes the bar's record and returns it, or 0 when the heap has no block, which the caller must
// test for. The sprite made from the widget serves here just to supply the texture that both
// elements share.
void ovl1_func_800BBD78(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BBD78");
    using L = LevelBar;
    const gpr widget = checked("ovl1_func_800BBD78", ctx->r[mips::a0], PictureDescriptor::size);
    const float x = s16_float(ctx->r[mips::a1]);
    const float y = s16_float(ctx->r[mips::a2]);
    const Frame frame(rdram, ctx, 32, 28);
    const gpr sprite = checked("ovl1_func_800BBD78", call(rdram, ctx, ovl1_func_800A4E38, {widget}), S::size);
    const gpr bar = call(rdram, ctx, func_800020C0, {L::size, 0});
    if (!translated::support::allocated("ovl1_func_800BBD78", bar, L::size)) {
        ctx->r[mips::v0] = 0;
        return;
    }
    // The whole record is zeroed a word at a time before the elements are filled, because their
    // flags are ORed in and their alpha, the shadow and the pending byte are not set by this
    // routine.
    for (std::uint32_t i = 0; i < L::size; i += 4) mips::sw(rdram, bar + i, 0);
    const float scale = image_float(rdram, MainMenuImageData::bar_scale);
    const std::uint32_t texture = mips::lo32(mips::lw(rdram, sprite + S::texture_ids));
    make_bar_element(rdram, bar + L::level, x, y, scale, texture, L::level_rgb);
    make_bar_element(rdram, bar + L::backing, x, y, scale, texture, L::backing_rgb);
    ctx->r[mips::v0] = bar;
}

// Updates the current bar for one fade, height and level. The fade arrives as float bits in an
// integer register, and y is stored as it comes into a float field, so it too must be passed as
// float bits.
void ovl1_func_800BBE9C(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BBE9C");
    using L = LevelBar;
    const gpr list = ctx->r[mips::a0];
    const float fade = gpr_float(ctx->r[mips::a1]);
    const gpr y = ctx->r[mips::a2];
    const std::uint32_t level = mips::lo32(ctx->r[mips::a3]) & 0xFF;
    const gpr bar = checked("ovl1_func_800BBE9C", mips::lw(rdram, addr(L::global)), L::size);
    const Frame frame(rdram, ctx, 24, 20);
    const std::uint32_t alpha =
        unsigned_level(rdram, image_float(rdram, MainMenuImageData::bar_alpha) * fade, MainMenuImageData::bar_threshold);
    mips::sb(rdram, bar + L::level + S::alpha, alpha);
    mips::sb(rdram, bar + L::backing + S::alpha, alpha);
    // The level becomes a fraction of the full width: a level equal to bar_levels gives 1.0, half
    // of it 0.5, and 0 gives 0.0.
    const float x_scale = mips::cvt_s_w(level) / image_float(rdram, MainMenuImageData::bar_levels);
    store_float(rdram, bar + L::level + S::x_scale, x_scale);
    mips::sw(rdram, bar + L::level + S::y, y);
    mips::sw(rdram, bar + L::backing + S::y, y);
    // The level is shown when neither the fade nor its width is zero, while the backing needs just
    // the fade. At level 0 the empty backing therefore stays in view.
    call(rdram, ctx, func_800590CC, {list, bar + L::level, fade != 0.0f && x_scale != 0.0f ? 1u : 0u});
    call(rdram, ctx, func_800590CC, {list, bar + L::backing, fade != 0.0f ? 1u : 0u});
    // Comes after both elements have their new alpha and height, so the shadow call does not run
    // on last frame's values.
    call(rdram, ctx, ovl1_func_800A576C, {list, list, bar + L::shadow, float_gpr(0.0f)});
}

void ovl1_func_800BC394(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BC394");
    const float fade = mips::fpr_s(ctx, 12);
    const Frame frame(rdram, ctx, 24, 20);
    // Worked out once, so the three texts fade alike; a fade of 0.0 gives alpha 0. The fade comes
    // in a float register and is read before the calls.
    const gpr alpha = mips::sx32(unsigned_level(rdram, image_float(rdram, MainMenuImageData::slot_text_alpha) * fade,
                                                MainMenuImageData::slot_text_threshold));
    // Elements 1 to 3 of group 8 are the current profile slot's texts.
    for (std::uint32_t element = 1; element <= 3; ++element) call(rdram, ctx, func_800779E4, {8, element, alpha});
}

// Asks for a new panel title. While the title timer is not zero the request is dropped, not
// queued, so a caller that still wants the title must ask again later.
void ovl1_func_800BC428(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BC428");
    using P = MenuPanel;
    const gpr panel = checked("ovl1_func_800BC428", ctx->r[mips::a0], P::pending_title + 4);
    // +0 and -0 alike: no title change is running.
    if (load_float(rdram, panel + P::title_timer) == 0.0f) mips::sw(rdram, panel + P::pending_title, ctx->r[mips::a1]);
}

void ovl1_func_800BC448(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BC448");
    // The slot is cut to its low byte and the name passed on untouched, with 0 as the third
    // argument.
    const gpr slot = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    const gpr name = ctx->r[mips::a1];
    const Frame frame(rdram, ctx, 24, 20);
    call(rdram, ctx, ovl1_func_800AF450, {slot, name, 0});
}

// The loader job's body: it loops without returning, taking one request at a time, so requests are
// served one after another and the frame stays in use for as long as the job runs.
void ovl1_func_800BC5B8(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800BC5B8");
    using Q = LoaderRequest;
    // The argument points to a word holding the job's own handle; it is read once and used for the
    // waiting, loading and replying below.
    const gpr own = mips::lw(rdram, checked("ovl1_func_800BC5B8", ctx->r[mips::a0], 4));
    const Frame frame(rdram, ctx, 48, 44);
    const gpr reply = frame.slot(0x18);
    for (;;) {
        const gpr request = checked("ovl1_func_800BC5B8", call(rdram, ctx, func_80007654, {own}), Q::reply_to + 4);
        call(rdram, ctx, func_8005B368, {mips::lw(rdram, request + Q::sound_set)});
        call(rdram, ctx, func_8005AFCC, {own, mips::lw(rdram, request + Q::data_file)});
        // The reply goes out after both the sound set and the data file have been handled, so
        // whoever waits on it does not go on too early.
        call(rdram, ctx, func_800076A8, {own, mips::lw(rdram, request + Q::reply_to), reply, 0});
        // The request is given up last, because its sound set, data file and reply address are
        // read from it in the calls above. It must not be touched after this.
        call(rdram, ctx, func_8000227C, {request});
    }
}
