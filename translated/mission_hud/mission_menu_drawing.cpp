// The mission menu's drawing: one text line per shown entry of the current
// page (goal lines wrapped, option values in one column, the split line
// either side of the bar, the level bars and their frame), placed as a
// block and linked into the HUD's sprite list while the menu is open; the
// backdrop with the fade's alpha; the menu's model posed and linked while
// it is large enough.
#include <algorithm>
#include <string>
#include <vector>

#include "mission_hud/mission_hud.h"

#include "assets/assets_shine.h"
#include "common/routine_support.h"
#include "level_objects/level_objects.h"
#include "math/math.h"
#include "menu_text/menu_text.h"
#include "menu_text/menu_text_fonts.h"
#include "mission_hud/mission_menu_pages.h"
#include "models/models_support.h"
#include "records/assets.h"
#include "records/camera.h"
#include "records/effect_tasks.h"
#include "records/game_progress.h"
#include "records/menu_text.h"
#include "records/mission_hud.h"
#include "records/model_mesh.h"
#include "records/text.h"
#include "sdk/sdk_format.h"
#include "sky/sky_support.h"
#include "text/text.h"

using mips::addr;
using mips::gpr;
using mips::lo32;
using namespace translated::records;
namespace support = translated::support;
using translated::mission_hud::MenuEntry;
using translated::mission_hud::MenuPage;
using translated::mission_hud::fb;
using translated::mission_hud::image;
using translated::mission_hud::lf;
using translated::mission_hud::sf;

namespace {

using B = HudBlock;
using E = HudMenuEntry;
using K = HudMenuConstants;
using T = HudMenuTexts;
using S = SpriteObject;

constexpr const char* routine = "ovl0_func_800B4218";

// Glyph offsets are signed halfwords loaded without sign, so 0xFFF6 has to be turned back into
// -10.
std::int32_t s16(std::uint32_t v) { return static_cast<std::int16_t>(v & 0xFFFF); }

using SpriteLayer = HudSpriteLayer;
using D = HudDrawRecord;

// The frame: the layout's two stack words, the line's text, copies of the
// strings a format takes (each bounded, so the formatted line fits its
// buffer), the shine direction.
constexpr std::int32_t text_slot = 0x20, text_room = 0x300;
// Two argument slots of 0x100 bytes fill 0x320 to 0x520, where the format's copy begins. A third
// string would land on the format itself, so format takes two at most.
constexpr std::int32_t arg_slot = 0x320, arg_room = 0x100;
constexpr std::int32_t format_slot = 0x520, format_room = 0x40;
// The direction is three floats, ending at 0x56C, which keeps it below the return address slot at
// 0x570.
constexpr std::int32_t direction_slot = 0x560;
constexpr std::int32_t ra_slot = 0x570, frame_size = 0x578;

// The kind decides how a line moves the running y in run and how place shifts it. A split line and
// a level bar leave y alone, so the lines after them share their row.
enum class Kind { goal, option, split, bar_level, bar_frame, plain };

// Kept for place, which runs after the whole page is laid out and cannot tell the kind from the
// sprite.
struct Line {
    gpr sprite;
    Kind kind;
};

// A null address gives an empty string. room includes the terminator, so 0x40 yields at most 63
// characters. Every byte's address is checked, because the end is not known beforehand.
std::string read_string(std::uint8_t* rdram, gpr at, std::uint32_t room, const char* what) {
    std::string s;
    if (lo32(at) == 0) return s;
    for (;; at = mips::addu(at, 1)) {
        const std::uint32_t c = mips::lbu(rdram, support::checked(routine, at, 1));
        if (c == 0) break;
        if (s.size() + 1 >= room) {
            translated::models::warn_once(routine, what, static_cast<std::uint32_t>(s.size()));
            break;
        }
        s.push_back(static_cast<char>(c));
    }
    return s;
}

// Writes one byte more than the string's length and checks no bound itself, so the caller must
// have limited the string to its slot.
void write_string(std::uint8_t* rdram, gpr at, const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i) mips::sb(rdram, at + i, static_cast<std::uint8_t>(s[i]));
    mips::sb(rdram, at + s.size(), 0);
}

// Made for one drawing of the menu. Its lines fill the block's sprite and glyph slots one after
// another, with used_ marking the first free glyph slot, so lines must be handled in page order.
class Drawing {
public:
    Drawing(std::uint8_t* rdram, RegisterContext* ctx, gpr block, gpr layer)
        : rdram_(rdram), ctx_(ctx), block_(block), layer_(layer), frame_(rdram, ctx, frame_size, ra_slot) {}

    void run(gpr draw);

private:
    // One buffer serves every line. Its text has to be laid out before the next format call
    // overwrites it.
    gpr text() const { return frame_.slot(text_slot); }
    // For a format with two strings both lookups happen before either is copied, so the first
    // address must still hold its text after the second call.
    gpr string_of(std::uint32_t number) {
        return support::call(rdram_, ctx_, func_8004D09C, {number});
    }
    // format with up to two strings into the line buffer; the format and
    // the strings are copied bounded into the frame first.
    void format(std::uint32_t format_at, std::initializer_list<gpr> strings) {
        write_string(rdram_, frame_.slot(format_slot),
                     read_string(rdram_, addr(format_at), format_room, "format cut at"));
        std::vector<gpr> args{text(), frame_.slot(format_slot)};
        std::int32_t slot = arg_slot;
        for (gpr s : strings) {
            write_string(rdram_, frame_.slot(slot), read_string(rdram_, s, arg_room, "text cut at"));
            args.push_back(frame_.slot(slot));
            slot += arg_room;
        }
        // The arguments go into the four argument registers, with zero for the strings not given.
        // A format must not name more strings than its caller passes.
        ctx_->r[mips::a0] = args[0];
        ctx_->r[mips::a1] = args[1];
        ctx_->r[mips::a2] = args.size() > 2 ? args[2] : 0;
        ctx_->r[mips::a3] = args.size() > 3 ? args[3] : 0;
        sprintf_vantor(rdram_, ctx_);
    }

    // A glyph takes a 2-byte handle in one array and a 4-byte x, y pair in another, and the same
    // index serves both.
    gpr glyph_handle(gpr sprite, std::uint32_t k) const {
        return mips::lw(rdram_, sprite + S::cells) + 2 * k;
    }
    gpr glyph_offset(gpr sprite, std::uint32_t k) const {
        return mips::lw(rdram_, sprite + S::offsets) + 4 * k;
    }
    std::int32_t gx(gpr sprite, std::uint32_t k) const { return s16(mips::lhu(rdram_, glyph_offset(sprite, k))); }
    std::int32_t gy(gpr sprite, std::uint32_t k) const { return s16(mips::lhu(rdram_, glyph_offset(sprite, k) + 2)); }

    void fill(gpr sprite);
    std::uint32_t lay_out(gpr sprite, gpr string);
    // A measure: the string laid out, the offsets of its last glyph taken
    // and the glyphs let go again.
    void measure(gpr sprite, gpr string, std::int32_t& x, std::int32_t& y);
    // A line: laid out, its measuring suffix dropped; height is the y the
    // layout gave the suffix's last glyph, width the x of the line's last
    // glyph kept.
    void line(gpr sprite, gpr string, std::int32_t& width, std::int32_t& height);
    std::string wrapped(std::string s) const;
    void place(const std::vector<Line>& lines, std::int32_t column, std::int32_t total, std::int32_t anchor);
    void model(gpr draw);

    std::uint8_t* rdram_;
    RegisterContext* ctx_;
    gpr block_, layer_;
    support::Frame frame_;
    std::uint32_t used_ = 0;  // glyph slots taken by the lines so far
};

// Prepares the sprite for the next line. Its glyph pointers start at used_, so the lines before it
// must already have settled their counts. An entry that ends up showing no line leaves the slot to
// be filled again by the next one.
void Drawing::fill(gpr sprite) {
    const std::uint32_t i = (lo32(sprite) - lo32(block_ + B::menu_lines)) / S::size;
    // Each sprite is linked to its neighbours by position, even when no line follows. run replaces
    // the last one's link when it joins the list.
    mips::sw(rdram_, sprite + S::next, sprite + S::size);
    mips::sw(rdram_, sprite + S::previous, i == 0 ? 0 : sprite - S::size);
    mips::sh(rdram_, sprite + S::rows, 1);
    mips::sw(rdram_, sprite + S::cells, block_ + B::menu_glyphs + 2 * used_);
    mips::sw(rdram_, sprite + S::offsets, block_ + B::menu_glyph_offsets + 4 * used_);
    mips::sw(rdram_, sprite + S::flags, 0x32);
    sf(rdram_, sprite + S::x, 0.0f);
    sf(rdram_, sprite + S::y, 0.0f);
    mips::sw(rdram_, sprite + S::depth, mips::lw(rdram_, layer_ + SpriteLayer::depth));
    const float scale = image(rdram_, K::line_scale);
    sf(rdram_, sprite + S::scale_x, scale);
    sf(rdram_, sprite + S::scale_y, scale);
    const std::uint8_t colour[4] = {225, 175, 0, 255};
    for (std::uint32_t b = 0; b < 4; ++b) mips::sb(rdram_, sprite + S::colour + b, colour[b]);
}

// The layout fills as many glyphs as the font holds; the lines share 300
// slots, so what lies past them is kept as it was and the line keeps only
// the glyphs that fit.
std::uint32_t Drawing::lay_out(gpr sprite, gpr string) {
    const std::uint32_t font = mips::lhu(rdram_, addr(message_box_element));
    // Never zero here, since run stops once all slots are taken.
    const std::uint32_t left = B::menu_glyph_slots - used_;
    const std::uint32_t capacity =
        mips::lhu(rdram_, translated::menu_text::font_record(rdram_, routine, font) + MenuFontRecord::capacity);
    std::vector<std::uint8_t> handles_past, offsets_past;
    const gpr handles_end = block_ + B::menu_glyphs + 2 * B::menu_glyph_slots;
    const gpr offsets_end = block_ + B::menu_glyph_offsets + 4 * B::menu_glyph_slots;
    // With 250 of the 300 slots used and a font capacity of 200, left is 50 and the 150 slots past
    // the end are saved before the call and restored after it.
    const std::uint32_t over = capacity > left ? capacity - left : 0;
    const auto save = [&](gpr from, std::uint32_t bytes, std::vector<std::uint8_t>& keep) {
        support::checked(routine, from, bytes);
        for (std::uint32_t b = 0; b < bytes; ++b) keep.push_back(static_cast<std::uint8_t>(mips::lbu(rdram_, from + b)));
    };
    if (over != 0) {
        save(handles_end, 2 * over, handles_past);
        save(offsets_end, 4 * over, offsets_past);
    }
    support::call(rdram_, ctx_, func_80077E78, {font, sprite, std::min(T::capacity, left), string}, {0, 0});
    std::uint32_t count = mips::lhu(rdram_, sprite + S::columns);
    if (over != 0) {
        for (std::uint32_t b = 0; b < handles_past.size(); ++b) mips::sb(rdram_, handles_end + b, handles_past[b]);
        for (std::uint32_t b = 0; b < offsets_past.size(); ++b) mips::sb(rdram_, offsets_end + b, offsets_past[b]);
        // Only needed when the font can outrun the slots left. The sprite's own count is cut as
        // well, so that it does not show glyphs whose slots were just restored.
        if (count > left) {
            translated::models::warn_once(routine, "menu glyphs cut at", B::menu_glyph_slots);
            count = left;
            mips::sh(rdram_, sprite + S::columns, count);
        }
    }
    return count;
}

// used_ is not advanced, so the next layout reuses the same slots. The measures are the last
// glyph's offsets, and an empty layout gives 0 for both.
void Drawing::measure(gpr sprite, gpr string, std::int32_t& x, std::int32_t& y) {
    const std::uint32_t count = lay_out(sprite, string);
    x = count == 0 ? 0 : gx(sprite, count - 1);
    y = count == 0 ? 0 : gy(sprite, count - 1);
    mips::sh(rdram_, sprite + S::columns, 0);
}

// The height has to be read before the suffix is cut off, because its last glyph sits below the
// text. used_ grows only by the glyphs kept, so the next line writes over the suffix. A layout
// shorter than the suffix leaves an empty line.
void Drawing::line(gpr sprite, gpr string, std::int32_t& width, std::int32_t& height) {
    std::uint32_t count = lay_out(sprite, string);
    height = count == 0 ? 0 : gy(sprite, count - 1);
    count = count >= T::suffix_glyphs ? count - T::suffix_glyphs : 0;
    width = count == 0 ? 0 : gx(sprite, count - 1);
    mips::sh(rdram_, sprite + S::columns, count);
    used_ += count;
}

// Counting from the fourth character, a line that passes the wrap column
// breaks at its last space; the break is followed by three spaces and the
// count starts again after them. A word longer than the column stays whole.
std::string Drawing::wrapped(std::string s) const {
    std::size_t start = 3, count = 0;
    for (std::size_t i = start; i < s.size(); ++i) {
        ++count;
        if (count <= T::wrap_column) continue;
        // Looks back from the current character to the nearest space in this row. With an overlong
        // word none is found, and the test repeats for each further character until a space turns
        // up.
        std::size_t j = i + 1;
        while (j > start && s[j - 1] != ' ') --j;
        if (j == start) continue;  // no space in this line yet: no break
        const std::size_t at = j - 1;
        // The newline takes the place of the space, so only the indent makes the string longer.
        s[at] = '\n';
        s.insert(at + 1, std::string(T::wrap_indent, ' '));
        start = at + 1 + T::wrap_indent;
        // Keeps i on the same character after the insertion. With the space at 20 and i at 24, i
        // becomes 27, start 24 and count 4: the four characters already carried to the new row.
        i += T::wrap_indent;
        count = i + 1 - start;
        // run still appends three suffix characters and a terminator. Cutting to 760 leaves room
        // for those four bytes in the 768-byte buffer.
        if (s.size() + 4 >= static_cast<std::size_t>(text_room)) {
            translated::models::warn_once(routine, "goal text cut at", static_cast<std::uint32_t>(s.size()));
            s.resize(text_room - 8);
            break;
        }
    }
    return s;
}

// Lays out all lines first, because the common column, the total height and the anchor are known
// only afterwards. place then moves them, the sprites are linked, and the backdrop and the model
// follow.
void Drawing::run(gpr draw) {
    using translated::mission_hud::audio_level;
    const std::uint32_t page = mips::lbu(rdram_, block_ + B::menu_page);
    const std::int32_t cursor = s16(mips::lhu(rdram_, block_ + B::menu_cursor));
    const float t = lf(rdram_, block_ + B::menu_cursor_time);
    const std::uint32_t mission = lo32(mips::lw(rdram_, addr(mission_number)));
    const std::uint32_t spoken = mips::lbu(rdram_, block_ + B::menu_spoken_goal);
    const std::uint32_t goals_a = mips::lbu(rdram_, addr(GamePlayState::address + GamePlayState::mission_flag_byte_a));
    const std::uint32_t goals_b = mips::lbu(rdram_, addr(GamePlayState::address + GamePlayState::mission_flag_byte_b));
    const std::uint32_t third_level = mips::lbu(rdram_, addr(audio_level(2)));
    const std::int32_t player = static_cast<std::int32_t>(lo32(mips::lw(rdram_, block_ + B::player_index)));
    const auto sin_of = [&](float x) { return support::call_float(rdram_, ctx_, func_8002B2E0, x); };
    const auto cos_of = [&](float x) { return support::call_float(rdram_, ctx_, func_80025000, x); };

    // The lines, in page order.
    std::vector<Line> lines;
    // h_ref is the height of a reference line, w_val the wider of the two option values, column
    // the shared right end of the values, y the running height and anchor the bottom of the last
    // goal.
    std::int32_t h_ref = 0, w_val = 0, column = 0, y = 0, anchor = 0;
    bool anchored = false;
    std::int32_t selectable = 0;
    bool measured_once = false;
    const MenuPage table(rdram_, routine, page);
    // Returning true goes on to the next entry, with or without a line added. Returning false ends
    // the page.
    table.walk([&](const MenuEntry& e) {
        if (lines.size() == B::menu_line_count) {
            translated::models::warn_once(routine, "menu lines cut at", B::menu_line_count);
            return false;
        }
        if (used_ >= B::menu_glyph_slots) {
            translated::models::warn_once(routine, "menu glyphs cut at", B::menu_glyph_slots);
            return false;
        }
        const gpr sprite = block_ + B::menu_line(static_cast<std::uint32_t>(lines.size()));
        fill(sprite);
        // Done inside the walk because measuring needs a filled sprite. It happens on the first
        // entry, before any spacer, option or goal uses the results.
        if (!measured_once) {
            measured_once = true;
            std::int32_t w = 0;
            measure(sprite, addr(T::reference), w, h_ref);
            std::int32_t h = 0, set_w = 0, clear_w = 0;
            format(T::value_format, {string_of(T::set)});
            measure(sprite, text(), set_w, h);
            format(T::value_format, {string_of(T::clear)});
            measure(sprite, text(), clear_w, h);
            w_val = std::max(set_w, clear_w);
        }
        float red = 225.0f, green = 175.0f;
        std::uint32_t blue = 0, alpha = 255;
        // White is tested after dim, so an entry with both flags comes out white.
        if (e.has(E::dim)) red = 160.0f, green = 125.0f;
        if (e.has(E::white)) red = 255.0f, green = 255.0f, blue = 255;
        // This count has to follow the same rule as the one in open_frame, or the highlighted line
        // would differ from the entry that accept acts on. It is taken before a goal can be
        // skipped, as it is there.
        if (e.has(E::selectable)) {
            if (selectable == cursor) {
                red = red + image(rdram_, K::red_swing) * sin_of(2.0f * image(rdram_, K::red_rate) * t);
                green = green + image(rdram_, K::green_swing) * sin_of(2.0f * image(rdram_, K::green_rate) * t);
            }
            ++selectable;
        }
        Kind kind = Kind::plain;
        std::int32_t width = 0, height = 0;
        const float y_before = static_cast<float>(y);
        // Takes the colours as they stand when called, after the branches below have changed them.
        // Each is cut to a byte, so 260 would become 4: a base colour plus its swing must stay
        // within 0 to 255.
        const auto paint = [&] {
            mips::sb(rdram_, sprite + S::colour, mips::trunc_w_s(red) & 0xFF);
            mips::sb(rdram_, sprite + S::colour + 1, mips::trunc_w_s(green) & 0xFF);
            mips::sb(rdram_, sprite + S::colour + 2, blue);
            mips::sb(rdram_, sprite + S::colour + 3, alpha);
        };
        // For a goal the label is its number within the mission. A goal without a text, or with
        // its bit set in byte b, adds no line and takes no height.
        if (e.has(E::goal)) {
            const std::uint32_t g = static_cast<std::uint32_t>(e.label);
            const gpr text_at =
                support::checked(routine, mips::addu(addr(MissionGoals::texts), MissionGoals::count * mission + g), 1);
            const std::uint32_t number = mips::lbu(rdram_, text_at);
            const std::uint32_t bit = translated::mission_hud::option_bit(e.label);
            if (number == 0 || (goals_b & bit) != 0) return true;
            if (g == spoken) {
                red = image(rdram_, K::goal_red) +
                      image(rdram_, K::goal_red_swing) * cos_of(2.0f * image(rdram_, K::goal_red_rate) * t);
                green = image(rdram_, K::goal_green) +
                        image(rdram_, K::goal_green_swing) * cos_of(2.0f * image(rdram_, K::goal_green_rate) * t);
            }
            format(T::goal_format, {string_of(number)});
            std::string s = wrapped(read_string(rdram_, text(), text_room, "goal line cut at"));
            // Tested after the spoken pulse, so a done goal is green even if it was the last one
            // spoken. The mark replaces the first character and leaves the line's length alone.
            if ((goals_a & bit) != 0) {
                if (!s.empty()) s[0] = static_cast<char>(T::done_mark);
                red = 70.0f, green = 225.0f, blue = 70;
            }
            // The measuring suffix goes on after the wrapping, so it cannot cause a break. line
            // removes it again.
            write_string(rdram_, text(), s + "A\nA");
            kind = Kind::goal;
        } else if (e.has(E::spacer)) {
            // A spacer's label counts half lines: 3 with a reference height of 12 adds 18.
            y += e.label * h_ref / 2;
            return true;
        } else if (e.has(E::toggles)) {
            const std::uint32_t at = translated::mission_hud::option_word(routine, e, player);
            bool on = (lo32(mips::lw(rdram_, addr(at))) & translated::mission_hud::option_bit(e.parameter)) != 0;
            if (e.has(E::inverted)) on = !on;
            // Comes after the inversion, so with the third level at zero the option shows as off
            // either way.
            if (e.has(E::toggle_mode) && e.parameter == HudMenuPages::third_level_option && third_level == 0) on = false;
            std::int32_t label_w = 0, h = 0;
            // The label is measured alone first to find the widest label and value together:
            // labels of 60 and 80 with values up to 30 give a column of 110. The buffer is then
            // formatted again with the value included.
            format(T::label_format, {string_of(static_cast<std::uint32_t>(e.label))});
            measure(sprite, text(), label_w, h);
            column = std::max(column, label_w + w_val);
            format(T::option_format, {string_of(static_cast<std::uint32_t>(e.label)), string_of(on ? T::set : T::clear)});
            kind = Kind::option;
        } else if (e.has(E::split)) {
            format(T::split_format, {string_of(T::split_first), string_of(T::split_second)});
            kind = Kind::split;
        } else if (e.has(E::bar)) {
            format(T::bar_format, {});
            // Parameter 0 is the filled bar, anything else the frame around it.
            kind = e.parameter == 0 ? Kind::bar_level : Kind::bar_frame;
        } else {
            format(T::plain_format, {string_of(static_cast<std::uint32_t>(e.label))});
        }
        paint();
        line(sprite, text(), width, height);
        // Set to the y from before this line. It is still relative to the top of the block until
        // place moves it.
        sf(rdram_, sprite + S::y, y_before);
        if (kind == Kind::bar_level || kind == Kind::bar_frame) {
            const std::uint32_t count = mips::lhu(rdram_, sprite + S::columns);
            if (count != 0) mips::sh(rdram_, block_ + B::bar_picture, mips::lhu(rdram_, glyph_handle(sprite, 0)));
            mips::sw(rdram_, sprite + S::flags, lo32(mips::lw(rdram_, sprite + S::flags)) | S::layered);
            const float scale = image(rdram_, K::line_scale);
            if (kind == Kind::bar_level) {
                const float level = static_cast<float>(mips::lbu(rdram_, addr(audio_level(e.label))));
                // The width grows in proportion to the level. Too small a bar is hidden through
                // its alpha and given the ordinary line scale instead of a scale near zero.
                float sx = image(rdram_, K::bar_scale) * 100.0f / image(rdram_, K::level_most) * level;
                std::uint32_t a = 255;
                if (sx < image(rdram_, K::bar_least)) sx = scale, a = 0;
                mips::sb(rdram_, sprite + S::colour + 3, a);
                sf(rdram_, sprite + S::scale_x, sx);
                sf(rdram_, sprite + S::scale_y, image(rdram_, K::bar_height));
                // The bar starts at -50 and grows to the right. The frame starts one unit further
                // left, and place puts the split line's texts at -50 and 50 to match.
                sf(rdram_, sprite + S::x, -50.0f);
                sf(rdram_, sprite + S::y, y_before + scale);
            } else {
                const std::uint8_t frame_colour[4] = {0, 0, 0, 127};
                for (std::uint32_t b = 0; b < 4; ++b) mips::sb(rdram_, sprite + S::colour + b, frame_colour[b]);
                sf(rdram_, sprite + S::scale_x, image(rdram_, K::frame_scale) * (image(rdram_, K::frame_margin) + 100.0f));
                sf(rdram_, sprite + S::scale_y, scale);
                sf(rdram_, sprite + S::x, -51.0f);
            }
        } else if (kind == Kind::plain) {
            // Positions of the bar's end labels are given for a width of 320 and scaled: at 640
            // the left label starts at -100 and the right one ends at 100. Other plain lines are
            // centred.
            const std::int32_t screen = static_cast<std::int32_t>(lo32(support::call(rdram_, ctx_, func_8005FE50, {})) & 0xFFFF);
            std::int32_t x = -width / 2;
            if (e.label == E::label_left_end) x = -50 * screen / 320;
            if (e.label == E::label_right_end) x = 50 * screen / 320 - width;
            sf(rdram_, sprite + S::x, static_cast<float>(x));
        }
        if (kind == Kind::goal) {
            // Each goal overwrites the anchor, so the last one counts. Its gap of a third of a
            // line comes after the anchor and belongs to the part below.
            anchor = y + height;
            anchored = true;
            y += height + h_ref / 3;
        } else if (kind != Kind::split && kind != Kind::bar_level) {
            y += height;
        }
        lines.push_back({sprite, kind});
        return true;
    });
    // Page 0 without a shown goal splits at the second line slot instead. On other pages the
    // anchor stays 0 unless a goal set it, and place then centres the block.
    if (page == 0 && !anchored) anchor = static_cast<std::int32_t>(mips::trunc_w_s(lf(rdram_, block_ + B::menu_line(1) + S::y)));
    place(lines, column, y, anchor);

    // The lines are laid out during the fades too but shown only while open. The chain goes in
    // front of the layer's list, so the old head must be read before it is replaced. Inner links
    // come from fill, as the sprites are consecutive.
    if (mips::lbu(rdram_, block_ + B::menu_state) == B::menu_open && !lines.empty()) {
        const gpr first = lines.front().sprite, last = lines.back().sprite;
        const gpr head = mips::lw(rdram_, layer_ + SpriteLayer::head);
        mips::sw(rdram_, last + S::next, head);
        if (lo32(head) != 0) mips::sw(rdram_, support::checked(routine, head, S::size) + S::previous, last);
        mips::sw(rdram_, first + S::previous, 0);
        mips::sw(rdram_, layer_ + SpriteLayer::head, first);
    }

    // The backdrop, placed with the view.
    const gpr view = support::checked(routine, mips::lw(rdram_, addr(AimPointData::current_viewer)), AimPointData::viewer_matrix + mtx43::size);
    const gpr matrix = block_ + B::menu_matrix;
    // Copied word by word into the menu's own matrix, so the call below is given the copy and not
    // the viewer's matrix.
    for (std::uint32_t b = 0; b < mtx43::size; b += 4)
        mips::sw(rdram_, matrix + b, mips::lw(rdram_, view + AimPointData::viewer_matrix + b));
    support::call(rdram_, ctx_, func_80017E4C,
                  {matrix, mips::lw(rdram_, matrix + 4 * 2), mips::lw(rdram_, matrix + 4 * 5), mips::lw(rdram_, matrix + 4 * 8)});
    const float fade = lf(rdram_, block_ + B::menu_fade);
    // Doubling the fade brings the backdrop to full strength when the fade is at half of
    // alpha_most, after which the minimum holds it there. Only the alpha byte is written.
    const float alpha = std::min(2.0f * fade, image(rdram_, K::alpha_most)) * image(rdram_, K::alpha_scale);
    mips::sb(rdram_, block_ + B::menu_quad_colour + 3, mips::trunc_w_s(alpha) & 0xFF);
    translated::sky::push_part(rdram_, mips::lw(rdram_, draw + D::backdrop_list), block_ + B::menu_node, routine);

    model(draw);
}

// Option lines bring their value onto the label's row, ending at the common
// column; the split line's two texts go either side of the bar; then the
// whole block is moved to its anchor.
void Drawing::place(const std::vector<Line>& lines, std::int32_t column, std::int32_t total, std::int32_t anchor) {
    const auto set_x = [&](gpr sprite, std::uint32_t k, std::int32_t x) {
        mips::sh(rdram_, glyph_offset(sprite, k), static_cast<std::uint32_t>(x));
    };
    const auto set_y = [&](gpr sprite, std::uint32_t k, std::int32_t v) {
        mips::sh(rdram_, glyph_offset(sprite, k) + 2, static_cast<std::uint32_t>(v));
    };
    // Finds the first glyph lower than glyph 0, which is where the second row starts, and returns
    // count if there is none. It reads glyph 0 without a test, so the callers rule out an empty
    // line first.
    const auto lower_row = [&](gpr sprite, std::uint32_t count) {
        const std::int32_t y0 = gy(sprite, 0);
        std::uint32_t k = 1;
        while (k < count && gy(sprite, k) <= y0) ++k;
        return k;
    };
    for (const Line& l : lines) {
        const gpr sprite = l.sprite;
        std::uint32_t count = mips::lhu(rdram_, sprite + S::columns);
        if (l.kind == Kind::option) {
            if (count == 0) continue;
            // The last glyph is a marker for the end of the value. Its x is read and it is dropped
            // from the count, so it is not drawn.
            const std::uint32_t d = --count;
            mips::sh(rdram_, sprite + S::columns, count);
            const std::int32_t xd = gx(sprite, d), y0 = gy(sprite, 0);
            for (std::uint32_t k = lower_row(sprite, count); k < count; ++k) {
                // Shifts the value so that its marker would stand at the column: with column 110
                // and the marker at 30, a glyph at 10 moves to 90. All values therefore end
                // together.
                set_x(sprite, k, column + (gx(sprite, k) - xd));
                set_y(sprite, k, y0);
            }
            sf(rdram_, sprite + S::x, static_cast<float>(-column / 2));
        } else if (l.kind == Kind::goal) {
            // Goals take the same left edge as the options, so both kinds line up.
            sf(rdram_, sprite + S::x, static_cast<float>(-column / 2));
        } else if (l.kind == Kind::split) {
            const std::uint32_t k = count == 0 ? 0 : lower_row(sprite, count);
            // Without its markers (a changed format) the line stays as laid out.
            if (k < 2 || k >= count) continue;
            // k - 1 is the last glyph of the first row. It and its two neighbours are markers and
            // are blanked, not removed, so the indices of the others hold.
            const std::int32_t xm = gx(sprite, k - 1), y0 = gy(sprite, 0);
            for (std::uint32_t j = k - 2; j <= k; ++j) mips::sh(rdram_, glyph_handle(sprite, j), S::empty_cell);
            // With xm = 40 the sprite goes to -90, which puts the first row's end at -50. An
            // offset of 0 in the second row becomes 140, so that text starts at 50, on the other
            // side of the bar.
            sf(rdram_, sprite + S::x, static_cast<float>(-50 - xm));
            for (std::uint32_t j = k; j < count; ++j) {
                set_x(sprite, j, gx(sprite, j) + xm + 100);
                set_y(sprite, j, y0);
            }
        }
    }
    const std::int32_t h = static_cast<std::int32_t>(lo32(mips::lw(rdram_, layer_ + SpriteLayer::height)));
    for (const Line& l : lines) {
        const float y = lf(rdram_, l.sprite + S::y);
        std::int32_t move;
        // y counts from the middle of the layer. Without an anchor the block is centred as a
        // whole, otherwise the parts above and below the anchor move separately.
        if (anchor <= 0) {
            move = -total / 2;
        } else if (y >= static_cast<float>(anchor)) {
            // Centres the lower part in the bottom half. With h = 240, total = 100 and anchor = 40
            // the move is -10: the part runs from 30 to 90, leaving 30 free on either side.
            move = (h / 2 - (total - anchor)) / 2 - anchor;
        } else {
            // With the same numbers the upper part moves by 24 + 40 - 120 = -56, so it starts 64
            // below the top edge. The maximum keeps that distance from falling under 16.
            move = std::max(16, h / 10 + (h / 2 - anchor) / 2) - h / 2;
        }
        sf(rdram_, l.sprite + S::y, y + static_cast<float>(move));
    }
}

// Size and tilt follow one cosine curve of the fade, each with its own factor, so the model grows
// and turns together with the opening and goes back on closing. The early returns leave the
// layer's word_04 as it was.
void Drawing::model(gpr draw) {
    const gpr instance = mips::lw(rdram_, block_ + B::model_instance);
    if (lo32(instance) == 0) return;  // a HUD without its model draws none
    support::checked(routine, instance, ModelInstance::head_size + ModelNode::size);
    const auto sin_of = [&](float x) { return support::call_float(rdram_, ctx_, func_8002B2E0, x); };
    const auto cos_of = [&](float x) { return support::call_float(rdram_, ctx_, func_80025000, x); };
    const float fade = lf(rdram_, block_ + B::menu_fade);
    const float p = image(rdram_, K::model_p), q = image(rdram_, K::model_q);
    const float k = cos_of(image(rdram_, K::model_turn) * fade);
    const float size = image(rdram_, K::model_size) * (p - q * (k + p));
    const float e = image(rdram_, K::model_tilt) * (p - q * (k + p));
    // Written as a negated comparison, so a size that is not a number also ends the drawing here.
    if (!(size > image(rdram_, K::model_least))) return;

    const float phase = lf(rdram_, block_ + B::menu_phase);
    const gpr direction = addr(T::shine_direction);
    // Sine and cosine of the same phase make a direction of length 1 that circles in the plane of
    // the first two axes.
    sf(rdram_, direction, sin_of(phase));
    sf(rdram_, direction + 4, cos_of(phase));
    sf(rdram_, direction + 8, 0.0f);
    support::call(rdram_, ctx_, func_800188D0, {direction});

    const float m = lf(rdram_, block_ + B::menu_model_phase);
    // The sway on each axis is the sum of two sines of the same time with different divisors, so
    // the motion is less regular than a single swing. The second angle also carries the tilt.
    const float km = image(rdram_, K::sway_rate) * m;
    const float angle_x = image(rdram_, K::sway_scale) *
                          (image(rdram_, K::sway_x_weight_a) * sin_of(km / image(rdram_, K::sway_x_a)) +
                           image(rdram_, K::sway_x_weight_b) * sin_of(km / image(rdram_, K::sway_x_b)));
    float angle_y = image(rdram_, K::sway_scale) *
                        (image(rdram_, K::sway_x_weight_a) * sin_of(km / image(rdram_, K::sway_y_a)) +
                         image(rdram_, K::sway_y_weight_b) * sin_of(km / image(rdram_, K::sway_y_b))) +
                    e;
    // The extra turn applies whenever the tilt lies on or outside the two bounds, so the angle
    // jumps by that offset as the tilt crosses one of them.
    if (!(image(rdram_, K::tilt_low) < e && e < image(rdram_, K::tilt_high))) angle_y = angle_y + image(rdram_, K::turn_offset);

    const gpr matrix = instance + ModelInstance::matrix;
    // The four calls work in turn on the same matrix, so their order is part of the pose. The
    // shine below receives the finished matrix.
    support::call(rdram_, ctx_, func_800180F0, {matrix, fb(size), fb(size), fb(size)});
    support::call(rdram_, ctx_, func_80017EDC, {matrix, fb(angle_x)});
    support::call(rdram_, ctx_, func_80017F78, {matrix, fb(angle_y)});
    support::call(rdram_, ctx_, func_80017E4C, {matrix, fb(0.0f), fb(0.0f), fb(1.0f)});
    translated::sky::push_part(rdram_, mips::lw(rdram_, draw + D::model_list), instance + ModelInstance::parts, routine);

    const gpr part = mips::lw(rdram_, block_ + B::model_part);
    // A model without this part is drawn without the shine. The part's first word is the address
    // of its mesh, so both addresses are checked before use.
    if (lo32(part) != 0) {
        const gpr mesh = support::checked(routine, mips::lw(rdram_, support::checked(routine, part, 4)), ModelMesh::size);
        mips::sw(rdram_, mesh + ModelMesh::lights, T::shine_record);
        const float l = image(rdram_, K::shine_length);
        const float u = image(rdram_, K::shine_u_rate) * m / image(rdram_, K::shine_u_divisor);
        const float v = image(rdram_, K::shine_v_rate) * m / image(rdram_, K::shine_v_divisor) + image(rdram_, K::shine_v_offset);
        // The vector lives in the routine's stack frame and is only valid during the call. Its
        // third value is reduced by the model's size, so it changes with the fade as well.
        const gpr eye = frame_.slot(direction_slot);
        sf(rdram_, eye, l * cos_of(u));
        sf(rdram_, eye + 4, l * sin_of(v));
        sf(rdram_, eye + 8, l * sin_of(v) - size);
        support::call(rdram_, ctx_, func_8004ADA0, {mesh, matrix, eye});
    }
    mips::sw(rdram_, layer_ + SpriteLayer::word_04, 0);
}

}  // namespace

// Draws the menu for one frame, with the draw record in a0 and the HUD block in a1. Nothing is
// touched while the free camera is on.
void ovl0_func_800B4218(std::uint8_t* rdram, RegisterContext* ctx) {
    if (mips::lbu(rdram, addr(CameraGlobals::free_camera_flag)) != 0) return;
    const gpr draw = support::checked(routine, ctx->r[mips::a0], D::size);
    const gpr block = support::checked(routine, ctx->r[mips::a1], B::size);
    const gpr layer = support::checked(routine, mips::lw(rdram, draw + D::layer), SpriteLayer::size);

    const gpr entry = addr(HudMenuPages::third_level_entry);
    const std::uint32_t flags = mips::lhu(rdram, entry + HudMenuEntry::flags);
    const std::uint32_t third = mips::lbu(rdram, addr(translated::mission_hud::audio_level(2)));
    // Rewrites the third level's entry in the page table before the page is walked. It is always
    // dim, and selectable only while its level is above zero. The menu's logic reads the same
    // table, so the cursor also passes over the entry when the level is zero.
    mips::sh(rdram, entry + HudMenuEntry::flags,
             (flags & HudMenuPages::third_level_kept) | E::dim | (third != 0 ? E::selectable : 0));

    // The object lasts for this one statement, so its stack frame is held exactly as long as the
    // drawing runs.
    Drawing(rdram, ctx, block, layer).run(draw);
}
