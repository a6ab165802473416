// The entry selection screen's set-up and tear-down. The set-up opens the
// screen on the first entry with everything it shows already in place (the
// backdrop scene, its lights and beams, the texts, the picture and the
// icons), the picture job running for the pictures of later entries; the
// tear-down stops what runs and keeps what was made, as the front end lays
// its heap out anew for the next screen.
#include <cstdio>

#include "assets/assets.h"
#include "common/routine_support.h"
#include "display_list/display_list.h"
#include "entry_screen/entry_screen.h"
#include "frontend_shared/frontend_shared.h"
#include "level/level.h"
#include "math/math.h"
#include "menu_support/menu_support.h"
#include "menu_text/menu_text.h"
#include "music/music_banks.h"
#include "pictures/pictures.h"
#include "records/entry_screen.h"
#include "records/game_progress.h"
#include "sdk/sdk_format.h"
#include "sound/sound_api.h"
#include "speech_queue/speech_queue.h"
#include "text/text.h"

using mips::addr;
using mips::gpr;
using translated::support::call;
using translated::support::checked;
using translated::support::image_float;
using translated::support::load;
using translated::support::store_float;
using namespace translated::records;

namespace {

using X = EntryScreen;
using D = EntryScreenData;
using P = EntryScreenText;
using L = SceneLight;

// Layout of the set-up's stack frame. The name buffer runs from 0x20 up to 0x60 and so ends below
// the saved return address at 0x64; a larger name_room would need a larger frame.
struct SetUpFrame {
    static constexpr std::int32_t size = 0x68, ra = 0x64;
    static constexpr std::int32_t name = 0x20;
    static constexpr std::uint32_t name_room = 0x40;
};

constexpr std::uint32_t volume_byte = GameProgress::address + GameProgress::volumes + 2;
constexpr std::uint32_t picture_flags = 0x09000003;
constexpr std::uint32_t picture_priority = 10, page_priority = 10, box_priority = 20;
constexpr std::int32_t text_x = -256;

void set8(std::uint8_t* rdram, std::uint32_t at, std::uint32_t v) { mips::sb(rdram, addr(at), v); }
// Words are sign-extended on their way into a register-wide value, which is how a 64-bit MIPS
// register holds a 32-bit word.
void set32(std::uint8_t* rdram, std::uint32_t at, std::uint32_t v) { mips::sw(rdram, addr(at), mips::sx32(v)); }
void set_float(std::uint8_t* rdram, std::uint32_t at, float v) { store_float(rdram, addr(at), v); }
// The last argument is the address of a constant in the image, not a value. The same holds for r,
// g and b of set_colour.
void set_image_float(std::uint8_t* rdram, std::uint32_t at, std::uint32_t image) { set_float(rdram, at, image_float(rdram, image)); }

void say(const char* routine, const char* what, std::uint32_t number) {
    std::printf("[aesk] %s: %s %u\n", routine, what, number);
    std::fflush(stdout);
}

void set_colour(std::uint8_t* rdram, std::uint32_t light, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    set_image_float(rdram, light + L::colour, r);
    set_image_float(rdram, light + L::colour + 4, g);
    set_image_float(rdram, light + L::colour + 8, b);
}

// The four lights, linked in order: all first alike, then each its own
// kind, place and colour.
void set_up_lights(std::uint8_t* rdram) {
    for (std::uint32_t i = 0; i < X::light_count; ++i) {
        const std::uint32_t l = X::light(i);
        // The chain runs both ways and ends in 0 on either side: light 0 has no previous one and
        // the last light has no next.
        set32(rdram, l + L::next, i + 1 < X::light_count ? X::light(i + 1) : 0);
        set32(rdram, l + L::previous, i > 0 ? X::light(i - 1) : 0);
        set8(rdram, l + L::kind, L::directional);
        // An integer 0 has the same bits as 0.0f, so whole words can clear float fields.
        for (std::uint32_t w = 0; w < 3; ++w) set32(rdram, l + L::world_position + 4 * w, 0);
        set32(rdram, l + L::world_direction, 0);
        // The constant for the panel's starting slide position also serves as the direction's y
        // and, below, as the cone angle. Changing it would alter the lights as well as the panel.
        set_image_float(rdram, l + L::world_direction + 4, D::slide_start);
        set32(rdram, l + L::world_direction + 8, 0);
        set32(rdram, l + L::range_switch, 0);
        set_image_float(rdram, l + L::cone_angle, D::slide_start);
        set_colour(rdram, l, D::light_colour, D::light_colour, D::light_colour);
    }
    // From here on just the differences from the common values are written. Whatever is not named
    // again, such as the direction, keeps what the loop stored.
    set8(rdram, X::light(1) + L::kind, L::ambient);
    set_colour(rdram, X::light(1), D::light1_colour, D::light1_colour, D::light1_colour);
    const std::uint32_t l2 = X::light(2), l3 = X::light(3);
    set8(rdram, l2 + L::kind, L::point);
    // Light 2 stands straight above the origin, with x and z at 0 and its height taken from the
    // image.
    set32(rdram, l2 + L::world_position, 0);
    set_image_float(rdram, l2 + L::world_position + 4, D::light2_height);
    set32(rdram, l2 + L::world_position + 8, 0);
    set_colour(rdram, l2, D::light2_red_green, D::light2_red_green, D::light2_blue);
    set_image_float(rdram, l2 + L::range_switch, D::light2_range);
    set8(rdram, l3 + L::kind, L::point);
    for (std::uint32_t w = 0; w < 3; ++w) set32(rdram, l3 + L::world_position + 4 * w, 0);
    set_colour(rdram, l3, D::light3_colour, D::light3_colour, D::light3_colour);
    set_image_float(rdram, l3 + L::range_switch, D::light3_range);
}

// Fills the view record and restarts both running times. The matrix call comes last, after the
// record's other fields are in place.
void set_up_view(std::uint8_t* rdram, RegisterContext* ctx) {
    const std::uint32_t v = X::view;
    // The centre set below is half of these two numbers, 256 of 512 and 170 of 340, so the four
    // values have to change together.
    set32(rdram, v + view_record::aspect_numerator, 512);
    set32(rdram, v + view_record::aspect_denominator, 340);
    set32(rdram, v + view_record::centre_x, 256);
    set32(rdram, v + view_record::centre_y, 170);
    // Stores just the address of the first light. The records sit at a fixed place, which is why
    // they can be filled in after the view is set up.
    set32(rdram, v + view_record::lights, X::lights);
    set32(rdram, v + view_record::selector1_objects, 0);
    set32(rdram, v + view_record::selector0_objects, 0);
    set_float(rdram, X::second_running_time, 0.0f);
    set_float(rdram, X::running_time, 0.0f);
    set_image_float(rdram, v + view_record::field_of_view, D::field_of_view);
    set_image_float(rdram, v + view_record::near_limit, D::near_limit);
    set_image_float(rdram, v + view_record::far_limit, D::far_limit);
    call(rdram, ctx, func_80017E0C, {addr(v + view_record::matrix)});
}

// The scene's four named models. A model the assets cannot make, or one
// the scene holds no entry for, is left out with one line rather than
// used through 0.
void set_up_models(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr scene) {
    using M = SceneModelEntry;
    // The names go into the records first, since the loop below reads each one back from there.
    for (std::uint32_t i = 0; i < X::model_count; ++i) set32(rdram, X::models + M::size * i + M::name, D::model_names[i]);
    call(rdram, ctx, func_8004DBE0, {});
    call(rdram, ctx, func_8004DCEC, {addr(D::model_set_name), 0, 0, 0});
    for (std::uint32_t i = 0; i < X::model_count; ++i) {
        const gpr m = addr(X::models + M::size * i);
        // The name is used in two forms: whole for finding the model's instance, and from its
        // second character on for the lookup in the scene.
        const gpr name = mips::lw(rdram, m + M::name);
        const gpr shown_name = call(rdram, ctx, ovl1_func_8009F838, {name});
        const gpr instance = call(rdram, ctx, func_8004E714, {shown_name});
        // Stored even when it is 0, so that later code can tell a model that was not made from one
        // that was.
        mips::sw(rdram, m + M::instance, instance);
        // A missing instance does not end the pass: the record still gets its scene entry and
        // position below.
        if (instance == 0) {
            say(routine, "no instance made for scene model", i);
        } else {
            call(rdram, ctx, func_80017E0C, {instance + M::instance_matrix});
            // The third argument holds the node flags to set and the fourth those to clear; here
            // nothing is cleared.
            call(rdram, ctx, func_80050DC0, {instance, 0, M::model_flags, 0});
        }
        // Without a scene file there is no entry to look up.
        const gpr entry = scene != 0 ? call(rdram, ctx, func_8003EF00, {scene, name + 1}) : gpr{0};
        mips::sw(rdram, m + M::scene_entry, entry);
        if (entry == 0) {
            // The model then stands at the origin with no entry data.
            if (scene != 0) say(routine, "the scene holds no entry for model", i);
            // Every field that would come from the entry is cleared, and the continue keeps the
            // reads below from going through address 0.
            for (std::uint32_t w = 0; w < 3; ++w) mips::sw(rdram, m + M::position + 4 * w, 0);
            mips::sw(rdram, m + M::entry_data, 0);
            mips::sw(rdram, m + M::entry_word, 0);
            continue;
        }
        // The entry must be readable through the end of its entry word before its fields are
        // copied.
        checked(routine, entry, M::entry_word_offset + 4);
        for (std::uint32_t w = 0; w < 3; ++w)
            mips::sw(rdram, m + M::position + 4 * w, mips::lw(rdram, entry + M::entry_position + 4 * w));
        // This keeps an address inside the scene's own data, so the scene has to stay loaded as
        // long as the record is used. The position and the entry word are copied by value.
        mips::sw(rdram, m + M::entry_data, entry + M::entry_data_offset);
        mips::sw(rdram, m + M::entry_word, mips::lw(rdram, entry + M::entry_word_offset));
    }
    // Model 0 alone gets one more flag. It may have no instance, so the stored pointer is tested
    // again.
    const gpr first = mips::lw(rdram, addr(X::models + M::instance));
    if (first != 0) call(rdram, ctx, func_80050DC0, {first, 0, M::first_model_flag, 0});
}

// Makes the three text pages on the draw list, gives them their priorities, and then fills the
// elements. The pages come first because the later calls address elements by page number.
void set_up_texts(std::uint8_t* rdram, RegisterContext* ctx, gpr list, std::uint32_t current) {
    call(rdram, ctx, func_800777F8, {0});
    call(rdram, ctx, func_80077130, {list, P::name_page, 10, 128});
    call(rdram, ctx, func_80077130, {list, P::line_page, 2, 128});
    call(rdram, ctx, func_80077130, {list, P::box_page, 1, 512});
    call(rdram, ctx, func_80079BA0, {2, 512, 0});
    call(rdram, ctx, func_800799E0, {P::name_page, page_priority});
    call(rdram, ctx, func_800799E0, {P::line_page, page_priority});
    call(rdram, ctx, func_800799E0, {P::box_page, box_priority});
    // Both elements of each cross-fade get the colour, since the text moves from one to the other
    // when it changes.
    for (std::uint32_t e = 0; e < 2; ++e) call(rdram, ctx, func_80079BC8, {P::name_page, P::name_element + e, addr(D::name_colour)});
    for (std::uint32_t e = 0; e < 2; ++e) call(rdram, ctx, func_80079BC8, {P::name_page, P::prompt_element + e, addr(D::prompt_colour)});
    call(rdram, ctx, ovl1_func_800A2AE0, {0});
    // The entry's number is also the number of its name among the texts, so entry 3 is named by
    // text 3.
    const gpr name = call(rdram, ctx, func_8004D09C, {current});
    // The returned fade is kept because ovl1_func_800A3014 asks it for its two elements. Its y of
    // 117 lies close to the 114 and 118 of the key line and the arrows, which share its x.
    mips::sw(rdram, addr(X::name_fade), call(rdram, ctx, func_80078334, {P::name_page, name, 16, P::name_element}, {text_x, 117}));
    const gpr prompt = call(rdram, ctx, func_8004D09C, {P::prompt_text});
    mips::sw(rdram, addr(X::prompt_fade), call(rdram, ctx, func_80078334, {P::name_page, prompt, 16, P::prompt_element}, {text_x, -163}));
    call(rdram, ctx, func_80079BC8, {P::line_page, P::heading_element, addr(D::name_colour)});
    const gpr heading = call(rdram, ctx, func_8004D09C, {P::heading_text});
    call(rdram, ctx, func_80079A70, {P::line_page, heading, P::heading_element, text_x}, {151});
    call(rdram, ctx, func_80079BC8, {P::box_page, P::box_element, addr(D::available_colour)});
    // The trail scale is loaded as a plain word, so its float bits reach the stack argument
    // unchanged.
    mips::sw(rdram, addr(X::description_box),
             call(rdram, ctx, func_800789EC, {P::box_page, P::box_rate, P::box_element, -148},
                  {-95, P::box_trail_alpha, mips::lw(rdram, addr(D::box_trail_scale))}));
}

// The first entry's picture, built at once; its sprite and a copy of it
// drawn over it, both with the picture flags.
void set_up_picture(std::uint8_t* rdram, RegisterContext* ctx, const char* routine, gpr name, std::uint32_t current) {
    using S = PictureSprite;
    // Makes the buffer a valid empty text before anything is formatted into it.
    mips::sb(rdram, name, 0);
    if (!translated::sdk::format_bounded(rdram, ctx, routine, name, SetUpFrame::name_room, addr(D::picture_name_format), current,
                                         false))
        say(routine, "the picture's name does not fit its buffer, entry", current);
    const gpr descriptor =
        call(rdram, ctx, ovl1_func_800A4C2C, {name, 2, 64, 20}, {4, mips::lw(rdram, addr(main_job_id))});
    mips::sw(rdram, addr(X::picture), descriptor);
    // The whole record is copied further down, so the check covers its full size and not just the
    // flags.
    const gpr sprite = checked(routine, call(rdram, ctx, ovl1_func_800A4E38, {descriptor}), S::size);
    mips::sw(rdram, addr(X::picture_sprite), sprite);
    // The flags are added before the copy is made, which is how the second layer comes to have
    // them too.
    mips::sw(rdram, sprite + S::draw_flags, mips::lw(rdram, sprite + S::draw_flags) | picture_flags);
    const gpr layer = addr(X::second_layer_sprite);
    mips::sw(rdram, addr(X::second_layer), layer);
    // Copies word by word, which needs a record size that is a multiple of 4. The copy is a
    // snapshot: later changes to the first sprite's fields do not reach the second layer.
    for (std::uint32_t b = 0; b < S::size; b += 4) mips::sw(rdram, layer + b, mips::lw(rdram, sprite + b));
}

}  // namespace

// Opens the screen from a controller number in a0, a mask of wanted first entries in a1 and the
// mask of selectable entries in a2. State and sound come first, then view, draw list, lights,
// scene and models, and last the texts, picture and icons, which need the list and the chosen
// entry.
void ovl1_func_8009FCE0(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_8009FCE0");
    constexpr const char* routine = "ovl1_func_8009FCE0";
    const std::uint32_t controller = mips::lo32(ctx->r[mips::a0]) & 0xFF;
    std::uint32_t first = mips::lo32(ctx->r[mips::a1]);
    const std::uint32_t mask = mips::lo32(ctx->r[mips::a2]);
    const translated::support::Frame frame(rdram, ctx, SetUpFrame::size, SetUpFrame::ra);
    set32(rdram, X::selectable_mask, mask);
    // With no wanted entry selectable the screen opens on entry 0: first 0x08 with mask 0x03 turns
    // into 1.
    if ((first & mask) == 0) first = 1;
    set8(rdram, X::current_index, X::no_index);
    for (std::uint32_t i = 0; i < X::entry_count; ++i) {
        // The lowest set bit wins: 0x0C gives entry 2. Current, shown and previous index all start
        // on it, so no change of entry is under way at the start.
        if (((first >> i) & 1) == 0) continue;
        for (std::uint32_t at : {X::current_index, X::shown_index, X::previous_index}) set8(rdram, at, i);
        break;
    }
    // The result keeps this value while the screen is running.
    set32(rdram, X::result, X::result_running);
    for (std::uint32_t at : {X::details_open, X::description_open, X::waiting_for_box, X::slide_direction}) set8(rdram, at, 0);
    set_float(rdram, X::arrow_level, 0.0f);
    set_float(rdram, X::arrow_rate, 0.0f);
    set_image_float(rdram, X::slide_position, D::slide_start);
    set_image_float(rdram, X::speech_delay, D::speech_delay);

    call(rdram, ctx, func_8005B4E0, {0, mips::lbu(rdram, addr(volume_byte))});
    set32(rdram, X::speech, 0);
    set8(rdram, X::speech_armed, 0);
    call(rdram, ctx, func_8005B368, {3});
    call(rdram, ctx, func_8005AFCC, {mips::lw(rdram, addr(main_job_id)), 5});
    call(rdram, ctx, func_8008D91C, {116, 0, 253});
    call(rdram, ctx, func_8008D91C, {127, 0, 254});
    // The returned set goes straight into the next call, so the two can't be swapped. The handle
    // that comes back is kept in the state.
    const gpr music_set = call(rdram, ctx, func_8005B468, {5});
    mips::sw(rdram, addr(X::music), call(rdram, ctx, func_800847E8, {3, 5, music_set, 0}));
    mips::sw(rdram, addr(X::opening_voice), call(rdram, ctx, func_8008DB88, {42, 60, 64}));

    set8(rdram, X::controller, controller);
    // The scene animation chooses the models to refresh by this counter, with all four on frames 0
    // and 1 of the intro, so the count has to restart with the screen.
    set32(rdram, game_frame_counter, 0);
    set_up_view(rdram, ctx);
    call(rdram, ctx, func_800129B4, {1});
    call(rdram, ctx, func_800129C4, {1});
    call(rdram, ctx, func_800129D4, {0});
    // The list must exist, and be stored in the state, before the texts, arrows and sprites below
    // are added to it.
    const gpr list = call(rdram, ctx, func_80058FEC, {X::draw_list_capacity});
    mips::sw(rdram, addr(X::draw_list), list);
    set_up_lights(rdram);
    // The result may be 0. The set-up then carries on, and set_up_models skips its lookups.
    const gpr scene = call(rdram, ctx, func_8003DB14, {addr(D::scene_name)});
    mips::sw(rdram, addr(X::scene), scene);
    if (scene == 0) say(routine, "no scene file: the models stand at the origin, models", X::model_count);
    set_up_models(rdram, ctx, routine, scene);

    const std::uint32_t current = mips::lo32(mips::lbu(rdram, addr(X::current_index)));
    set_up_texts(rdram, ctx, list, current);
    // The name is built in this routine's own frame, so its buffer is gone once the set-up
    // returns.
    set_up_picture(rdram, ctx, routine, frame.slot(SetUpFrame::name), current);

    call(rdram, ctx, ovl1_func_800A2520, {});
    call(rdram, ctx, ovl1_func_800A274C, {list});
    call(rdram, ctx, ovl1_func_800A2E74, {current});
    // Both sprite addresses come from set_up_picture, so this can't move above it. The picture is
    // added before its second layer, and a second pass then switches both on.
    for (gpr s : {mips::lw(rdram, addr(X::picture_sprite)), addr(X::second_layer_sprite)})
        call(rdram, ctx, func_80058CC0, {list, s, picture_priority});
    for (gpr s : {mips::lw(rdram, addr(X::picture_sprite)), addr(X::second_layer_sprite)})
        call(rdram, ctx, func_800590CC, {list, s, 1});
    call(rdram, ctx, ovl1_func_800A28FC, {list, current});
    call(rdram, ctx, ovl1_func_800A4FE8, {5});
    // Step and phase are written last, after everything the first frame draws is in place.
    set8(rdram, X::change_step, 0);
    set8(rdram, X::phase, X::phase_initial);
}

// Ends the screen: it first waits out func_8008DA98, then releases what hangs on the draw list's
// address, which is still read from the screen's state here.
void ovl1_func_800A35F4(std::uint8_t* rdram, RegisterContext* ctx) {
    mips::prologue("ovl1_func_800A35F4");
    const translated::support::Frame frame(rdram, ctx, 0x18, 0x14);
    call(rdram, ctx, func_8008DA98, {});
    // Asks again and again until the answer is not 0. The calls below therefore don't start before
    // that.
    while (call(rdram, ctx, func_8008DAE0, {}) == 0) {
    }
    call(rdram, ctx, func_8000A2A4, {});
    call(rdram, ctx, ovl1_func_800A53C8, {mips::lw(rdram, addr(X::draw_list))});
    call(rdram, ctx, ovl1_func_800A5030, {});
    call(rdram, ctx, func_8005C334, {});
}
