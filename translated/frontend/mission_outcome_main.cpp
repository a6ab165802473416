// The mission outcome screen of front-end state 3: the set-up of its
// backdrop, title, texts, award model or emblem, panel and music; its own
// frame loop through the fade-in, the title, the texts and the closing
// curtain; the tear-down once the curtain has closed.
#include <algorithm>

#include "collision/collision.h"
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "frame/frame_controllers.h"
#include "frame/frame_services.h"
#include "frontend/frontend.h"
#include "frontend/mission_outcome.h"
#include "frontend_shared/frontend_shared.h"
#include "main_menu/main_menu.h"
#include "main_menu/main_menu_support.h"
#include "menu_support/menu_support.h"
#include "music/music.h"
#include "music/music_banks.h"
#include "pictures/pictures.h"
#include "records/game_progress.h"
#include "records/main_menu.h"
#include "records/math_records.h"
#include "records/mission_outcome.h"
#include "records/pictures.h"
#include "sdk/sdk_format.h"
#include "sound/sound_api.h"
#include "speech_queue/speech_queue.h"
#include "video/video.h"

using mips::addr;
using mips::gpr;
using translated::main_menu::colour_byte;
using translated::support::call;
using translated::support::call_float;
using translated::support::checked;
using translated::support::float_gpr;
using translated::support::Frame;
using translated::support::image_float;
using translated::support::load_float;
using translated::support::store_float;
using namespace translated::records;

namespace {

using C = OutcomeScreen;
using S = PictureSprite;

constexpr const char* routine = "ovl1_func_800B6588";
constexpr std::uint32_t confirm_buttons = 0x9000;  // A or Start
// Byte offsets in the stack frame: four music words fill 0x18 to 0x27, the 32-byte name 0x28 to
// 0x47, and the return address sits at 0x5C. Enlarging one means checking the others.
constexpr std::int32_t music_at = 0x18, name_at = 0x28, name_room = 32, ra_at = 0x5C, frame_size = 0x60;

// Borrows the memory and context for one run of the screen. Lists and sprites are looked up in
// their globals on each use instead of being kept, so the set-up must have filled those before
// show or title_alpha is called.
class Screen {
public:
    Screen(std::uint8_t* rdram, RegisterContext* ctx) : rdram_(rdram), ctx_(ctx) {}

    float k(std::uint32_t address) const { return image_float(rdram_, address); }
    float ease(float x) { return call_float(rdram_, ctx_, func_8005AD34, x); }
    gpr list(std::uint32_t global) const { return mips::lw(rdram_, addr(global)); }
    gpr sprite(std::uint32_t global) const { return checked(routine, mips::lw(rdram_, addr(global)), S::size); }
    void show(std::uint32_t list_global, std::uint32_t sprite_global, bool on) {
        call(rdram_, ctx_, func_800590CC, {list(list_global), sprite(sprite_global), on ? 1u : 0u});
    }
    // ovl1_func_800BBFC8 takes its two values in f12 and f14, so they are set directly and the
    // argument list stays empty.
    void fade_texts(float level, float dt) {
        mips::set_fpr_s(ctx_, 12, level);
        mips::set_fpr_s(ctx_, 14, dt);
        call(rdram_, ctx_, ovl1_func_800BBFC8, {});
    }
    void title_alpha(float v) { mips::sb(rdram_, sprite(C::title) + S::alpha, colour_byte(v)); }
    std::uint32_t pressed(gpr controller) { return mips::lo32(call(rdram_, ctx_, func_8006EAA0, {controller})); }
    // The handle goes both to C::music and to the caller. The frame loop polls its own copy, so a
    // caller that starts a new piece has to take the result over.
    gpr start_music(std::uint32_t bank, std::uint32_t number) {
        const gpr slot = call(rdram_, ctx_, func_8005B468, {number});
        const gpr handle = call(rdram_, ctx_, func_800847E8, {bank, number & 0xFFFF, slot, 0});
        mips::sw(rdram_, addr(C::music), handle);
        return handle;
    }

private:
    std::uint8_t* rdram_;
    RegisterContext* ctx_;
};

}  // namespace

void ovl1_func_800B6588(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800B6588");
    const gpr controller = ctx->r[mips::a0];
    const gpr stats = ctx->r[mips::a1];
    const std::uint32_t mission = mips::lo32(ctx->r[mips::a2]) & 0xFF;
    const std::uint32_t outcome = mips::lo32(ctx->r[mips::a3]) & 0xFF;
    // The music and title tables hold one entry per outcome code.
    if (outcome >= OutcomeTexts::outcomes)
        translated::support::stop(routine, "an outcome code past the music and title tables", outcome);
    const Frame frame(rdram, ctx, frame_size, ra_at);
    Screen s(rdram, ctx);
    const gpr view = addr(FrontendScene::view);

    // The set-up.
    for (std::uint32_t i = 0; i < 16; i += 4) mips::sw(rdram, frame.slot(music_at) + i, mips::lw(rdram, addr(C::music_numbers + i)));
    call(rdram, ctx, ovl1_func_800AFF68, {0});
    call(rdram, ctx, ovl1_func_800BB57C, {});
    // Has to run before the light colours are set below, as that call is given the instance
    // address stored here.
    call(rdram, ctx, ovl1_func_800B6D0C, {view});
    const std::uint32_t r = mips::lo32(call(rdram, ctx, func_80003B60, {}));
    const gpr name = frame.slot(name_at);
    // The remainder plus 1 gives a number from 1 to C::backdrops: were there 4, a value of 10
    // would choose 3. name_room bounds the text to the 32 bytes of its slot.
    translated::sdk::format_cut(rdram, ctx, routine, name, name_room, addr(C::backdrop_format),
                                {{mips::lo32(mips::divu(r, C::backdrops).hi) + 1}});
    const gpr backdrop = call(rdram, ctx, ovl1_func_800A4C2C, {name, 2, 64, 32}, {0, mips::lw(rdram, addr(main_job_id))});
    mips::sw(rdram, addr(C::backdrop), backdrop);
    const gpr backdrop_sprite = checked(routine, call(rdram, ctx, ovl1_func_800A4E38, {backdrop}), S::size);
    // In this screen the backdrop is in second_list and the title and curtain are in list, the
    // reverse of their use in the text screen.
    call(rdram, ctx, func_80058CC0, {s.list(FrontendScene::second_list), backdrop_sprite, C::backdrop_priority});
    call(rdram, ctx, func_800590CC, {s.list(FrontendScene::second_list), backdrop_sprite, 1});
    call(rdram, ctx, ovl1_func_800A4E04, {backdrop, mips::sx32(static_cast<std::uint32_t>(-256)), mips::sx32(static_cast<std::uint32_t>(-224))});
    call(rdram, ctx, ovl1_func_800B7420, {outcome});
    call(rdram, ctx, ovl1_func_800AAFB0, {});
    const std::uint32_t grade = mips::lo32(call(rdram, ctx, ovl1_func_800B75EC, {stats, mission, outcome}));
    call(rdram, ctx, ovl1_func_800B71B0, {mips::lw(rdram, addr(AwardModel::instance)), grade});
    call(rdram, ctx, ovl1_func_800B72F0, {grade == 0 ? 1u : 0u});
    // Starts the freshly laid out texts at level 0, so they stay invisible until sub-state 2
    // raises them.
    s.fade_texts(0.0f, 0.0f);
    gpr handle = s.start_music(29, mips::lo32(mips::lw(rdram, frame.slot(music_at) + 4 * outcome)));
    store_float(rdram, addr(C::angle), 0.0f);

    // The frame loop.
    const float full = s.k(C::full);
    float in = 0.0f, title = 0.0f, text = 0.0f, close = 0.0f, pause = s.k(C::pause);
    std::uint32_t sub = 0;
    bool advance = false, leave = false;
    while (!leave) {
        call(rdram, ctx, ovl1_func_800BD404, {});
        const float dt = mips::fpr_s(ctx, 0);
        call(rdram, ctx, func_80003724, {});
        call(rdram, ctx, func_8006E830, {});
        const float angle = load_float(rdram, addr(C::angle)) + dt * s.k(C::turning_speed);
        store_float(rdram, addr(C::angle), angle);
        call(rdram, ctx, func_80003B60, {});
        call(rdram, ctx, func_8001277C, {});
        call(rdram, ctx, func_800097C4, {});
        mips::sw(rdram, view + view_record::root, 0);

        switch (sub) {
            case 0:
                // The title waits for the fade-in, which advances further down in the loop
                // whatever the sub-state. Clamping with std::min makes the exact test for full
                // reliable.
                if (in >= full) {
                    title = std::min(full, title + dt);
                    s.title_alpha(title * s.k(C::title_in_alpha));
                    if (title == full) sub = 1;
                }
                break;
            case 1:
                // Either button's bit is enough. advance, set when the follow-up music starts,
                // takes the place of a press here but not in sub-state 3.
                if ((s.pressed(controller) & confirm_buttons) != 0 || advance) sub = 2;
                break;
            case 2:
                text = std::min(full, text + dt);
                s.fade_texts(text, dt);
                // The title fades as the texts rise: with text at a quarter of full, three
                // quarters of full remain for the title. At full its alpha is 0 and the sprite is
                // hidden as well.
                s.title_alpha((full - text) * s.k(C::title_out_alpha));
                if (text == full) {
                    sub = 3;
                    s.show(FrontendScene::list, C::title, false);
                }
                break;
            case 3:
                s.fade_texts(text, dt);
                // Runs once, because the jump to 5 leaves this case; there is no sub-state 4. The
                // handle passed on is that of the piece started last, first or follow-up.
                if ((s.pressed(controller) & confirm_buttons) != 0) {
                    const gpr voice = mips::lw(rdram, addr(C::pending_voice));
                    if (voice != 0) call(rdram, ctx, ovl1_func_800AAF9C, {voice});
                    call(rdram, ctx, func_8008DB88, {67, 110, 64});
                    call(rdram, ctx, func_8007DF44, {0, 1750, handle, 1});
                    call(rdram, ctx, func_800166D8, {8});
                    sub = 5;
                }
                break;
            default: {  // 5
                close = std::min(full, close + dt * s.k(C::closing_speed));
                const float c = s.ease(close) * s.k(C::curtain_size);
                const gpr curtain = s.sprite(C::curtain);
                // The width follows the height through a fixed ratio, and each axis's place
                // follows its own scale, so the curtain keeps its proportions while it grows.
                const float sx = c * s.k(C::curtain_width) / s.k(C::curtain_width_divisor);
                store_float(rdram, curtain + S::x_scale, sx);
                store_float(rdram, curtain + S::y_scale, c);
                store_float(rdram, curtain + S::x, s.k(C::curtain_place) * sx);
                store_float(rdram, curtain + S::y, s.k(C::curtain_place) * c);
                s.show(FrontendScene::list, C::curtain, true);
                // The flag ends the loop after the rest of this pass, so the fully closed curtain
                // is still drawn once before the tear-down.
                if (close >= full) leave = true;
                break;
            }
        }

        // The first piece over, the follow-up begins after the pause and the
        // title no longer waits for a button.
        if (call(rdram, ctx, func_8007DED4, {handle}) == 0) {
            // The pause runs down only while the piece no longer plays: from 0.5 in steps of 0.2
            // it goes to 0.3, 0.1 and -0.1, which starts the follow-up. It is not reset, so a
            // follow-up that ends is started again at once.
            pause -= dt;
            if (pause < 0.0f) {
                handle = s.start_music(12, C::follow_up);
                advance = true;
            }
        }
        const gpr voice = mips::lw(rdram, addr(C::pending_voice));
        if (voice != 0 && call(rdram, ctx, ovl1_func_800AAD70, {voice, float_gpr(dt)}) == 1) {
            call(rdram, ctx, func_8007DF44, {120, 500, handle, 0});
            mips::sw(rdram, addr(C::pending_voice), 0);
        }
        in = s.k(C::in_direction) > 0.0f ? std::min(full, in + dt * s.k(C::in_speed)) : std::max(0.0f, in - dt);
        const float e = s.ease(in);
        if (grade != 0) {
            call(rdram, ctx, ovl1_func_800B6E28, {view, float_gpr(e), float_gpr(angle), 0});
        } else {
            call(rdram, ctx, ovl1_func_800B07F8, {view, float_gpr(e), float_gpr(angle)});
        }
        // The fade travels in f12; the 0 fills a0 so that the emblem flag lands in a1.
        mips::set_fpr_s(ctx, 12, e);
        call(rdram, ctx, ovl1_func_800BC268, {0, grade == 0 ? 1u : 0u});

        // The back pictures without the 3D parts, then the front ones over them.
        const gpr parts = mips::lw(rdram, view + view_record::root);
        mips::sw(rdram, view + view_record::root, 0);
        mips::sw(rdram, view + view_record::selector0_objects, call(rdram, ctx, func_80058EA8, {s.list(FrontendScene::second_list)}));
        mips::sw(rdram, view + view_record::selector1_objects, 0);
        call(rdram, ctx, func_80011394, {view});
        call(rdram, ctx, func_800127AC, {});
        mips::sw(rdram, view + view_record::selector1_objects, call(rdram, ctx, func_80058EA8, {s.list(FrontendScene::list)}));
        // Without this the backdrop's objects would be drawn again in the second pass.
        mips::sw(rdram, view + view_record::selector0_objects, 0);
        mips::sw(rdram, view + view_record::root, parts);
        call(rdram, ctx, func_80011394, {view});
        call(rdram, ctx, func_80009E3C, {});
        call(rdram, ctx, func_8000A3A8, {});
    }

    // The tear-down.
    call(rdram, ctx, func_8000A2A4, {});
    call(rdram, ctx, ovl1_func_800A5030, {});
    call(rdram, ctx, func_8005C334, {});
    call(rdram, ctx, func_8008DA98, {});
    // Waits with an empty body until the call returns nonzero; the whole result is compared, where
    // the text screen looks at its low byte alone.
    while (call(rdram, ctx, func_8008DAE0, {}) == 0) {
    }
}
