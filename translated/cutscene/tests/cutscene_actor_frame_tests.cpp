// The actors each frame: a fixed or animated actor's transform against
// GLM, the scale rules by name prefix and kind, kinds 26 and 27 turned,
// the world matrices as GLM's product along the hierarchy the previous
// frame linked, the hidden and unseen models taken from the drawing lists
// with the attached drawables placed, and the bad hierarchies stopped.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "aesk_testing/translated/call_recorder.h"
#include "assets/tests/assets_frame_data.h"
#include "cutscene/cutscene.h"
#include "cutscene/tests/cutscene_fixture.h"
#include "records/assets.h"
#include "records/ground_sprites.h"
#include "records/heap_block.h"
#include "records/math_records.h"
#include "records/model_mesh.h"
#include "records/sky.h"

namespace {

using namespace cutscene_test;
using A = CutsceneActor;
using F = CutsceneActorFrame;
using G = CutsceneAddresses;
using K = CutsceneModelEntry;
using N = ModelNode;
using S = CutsceneActorState;
using W = CutsceneDrawableEntry;

// Builds cutscene actors by hand in the emulated memory, runs the per-actor transform routine or
// the whole-frame routine on them, and reads the results back out of the same memory. Expected
// matrices are composed separately in GLM with doubles, and node addresses are compared exactly.
// The fixture's helpers have an order: actor() clears the actor's records, so drawables, hidden
// flags and planted matrices go in after it and before the run. World matrices come from links
// left by the frame before, so tests of nested actors run two frames and look at the second.
constexpr float world_scale = 2.0f, scale_factor = 1.5f, plain_scale = 0.75f, extra_scale = 0.5f;

// The values of one actor before any world or model scale. The tests fill it by position in
// braces, so the order of the members matters. The angle is in radians, as GLM takes it, and the
// axis need not have unit length. The defaults stand for an unturned actor at the origin.
struct Place {
    glm::vec3 position{0.0f}, axis{0.0f, 0.0f, 1.0f}, pivot{0.0f};
    float scale = 1.0f, angle = 0.0f;
};

class ActorFrames : public CutsceneRdramTest {
protected:
    // Each array has its own stretch of memory. Instances lie 0x100 bytes apart, and one model
    // record at models is shared by every instance.
    static constexpr std::uint32_t player = 0x80440000u, states = 0x80450000u, instances = 0x80470000u, models = 0x80478000u,
                                   sprites = 0x80480000u, light = 0x80488000u;

    void SetUp() override {
        CutsceneRdramTest::SetUp();
        translated::testing::plant(rdram, assets_test::frame_game_data());
        plant_fitted_rotations(rdram);
        plant_time_line_data(rdram);
        assets_test::set_up_view(rdram, player);
        // reference() has no term for these two divisors, so they must be one for its result to
        // match.
        write_float(F::place_divisor, 1.0f);
        write_float(F::turn_divisor, 1.0f);
        write_float(F::world_scale, world_scale);
        write_float(F::scale_factor, scale_factor);
        write_float(F::plain_scale, plain_scale);
        write_float(F::extra_scale, extra_scale);
        write_float(F::animation_period, 100.0f);
        write_cstring(G::name_prefix, "zz");
        write_u32(data + CutsceneData::frame_count, 100);
        write_u32(G::loaded_data, data);
        // The heap block the data lies in bounds its key pool.
        write_u32(data - HeapBlock::header_size + HeapBlock::size, 0x4000);
        write_u32(G::actor_states, states);
        write_u32(terrain_first_light, light);
        // The offsets differ by kind so that an offset taken from the wrong entry shows: kind 2
        // gives x 5 and z -6, kind 3 gives x 6 and z -7. A scale of one keeps the kind out of
        // tests that do not set it.
        for (std::uint32_t kind = 0; kind < K::kinds; ++kind) {
            write_float(K::at(kind) + K::scale, 1.0f);
            write_float(W::at(kind) + W::offset_x, 3.0f + kind);
            write_float(W::at(kind) + W::offset_z, -4.0f - kind);
        }
    }

    static std::uint32_t state(std::uint32_t k) { return states + S::size * k; }
    static std::uint32_t instance(std::uint32_t k) { return instances + 0x100 * k; }
    // The node that stands for an actor in the hierarchy: the first part of its instance with a
    // model, the node inside its state without one. The flag must match the one given to actor(),
    // or the address is that of a node the frame did not link at this level.
    static std::uint32_t node(std::uint32_t k, bool model) { return model ? instance(k) + ModelInstance::parts : state(k) + S::own_node; }
    static std::uint32_t descriptor(std::uint32_t k) { return data + CutsceneData::actor_at(k); }

    // Actor k: its descriptor with fixed values, its state, and with a
    // model a one-part instance of a model of radius scale 1.
    void actor(std::uint32_t k, std::string name, bool model, std::uint32_t parent, std::uint32_t kind, const Place& p) {
        // The count only grows, so building an actor again does not drop later ones: after actor
        // 2, a new actor 0 still writes max(1, 3) = 3.
        write_u16(data + CutsceneData::actor_count, static_cast<std::uint16_t>(std::max<std::uint32_t>(k + 1, actor_count_)));
        actor_count_ = std::max(actor_count_, k + 1);
        const std::uint32_t d = descriptor(k);
        // Some tests build actor 0 again and again, so nothing of the last case may remain, such
        // as the tail of a longer name.
        for (std::uint32_t i = 0; i < A::size; ++i) write_u8(d + i, 0);
        write_cstring(d + A::name, name);
        // One byte holds both the flag bits and the parent's index, with no_parent as the value
        // for a top-level actor.
        write_u8(d + A::flags, static_cast<std::uint8_t>((model ? A::has_model : 0) | parent));
        for (int i = 0; i < 3; ++i) {
            write_float(d + A::position + 4 * i, p.position[i]);
            write_float(d + A::axis + 4 * i, p.axis[i]);
            write_float(d + A::pivot + 4 * i, p.pivot[i]);
        }
        write_float(d + A::scale, p.scale);
        write_float(d + A::angle, p.angle);
        // This also wipes the links and matrices of earlier frames, so a new actor begins with no
        // parent and no children in the hierarchy.
        for (std::uint32_t i = 0; i < S::size; ++i) write_u8(state(k) + i, 0);
        write_u8(state(k) + S::kind, static_cast<std::uint8_t>(kind));
        write_u32(state(k) + S::animation_list, S::no_handle);
        write_u8(state(k) + S::effect_tree, S::no_tree);
        if (!model) return;
        for (std::uint32_t i = 0; i < 0x100; ++i) write_u8(instance(k) + i, 0);
        write_u32(instance(k) + ModelInstance::model, models);
        write_float(models + ModelRecord::radius_scale, 1.0f);
        write_u32(state(k) + S::instance, instance(k));
    }
    void attach_drawable(std::uint32_t k) {
        // Call this after actor(), which zeroes the state and with it the kind flags and the
        // drawable's address.
        write_u8(state(k) + S::kind_flags, S::with_drawable);
        const std::uint32_t sprite = sprites + GroundSprite::size * k;
        for (std::uint32_t i = 0; i < GroundSprite::size; ++i) write_u8(sprite + i, 0);
        write_u16(sprite + GroundSprite::next_test, 1000);
        write_u32(state(k) + S::drawable, sprite);
    }

    void transform(std::uint32_t k, std::uint32_t matrix, float progress) {
        // The index arrives with bits set above its low byte. The results are still expected to be
        // those of actor k, so the routine has to cut the argument down to a byte. The progress
        // travels as the float's bit pattern in an integer register.
        run(ovl2_func_80098688, {data, 0xF00u | k, matrix, std::bit_cast<std::uint32_t>(progress)});
    }
    // A frame as the player runs it: the view links step has emptied the
    // drawing list before the actors come.
    void frame(float progress = 0.5f, float step = 1.0f / 60) {
        write_u32(player + view_record::root, 0);
        // Both floats go in as bit patterns, since the arguments are passed in integer registers.
        run(ovl2_func_800993F0, {player, data, std::bit_cast<std::uint32_t>(progress), std::bit_cast<std::uint32_t>(step)});
    }

    // The transform as GLM composes it, each step applied after the last.
    static glm::dmat4 reference(const Place& p, double scale, std::uint32_t kind) {
        // World scale applies to the place and the pivot but not to the actor's own scale. The
        // pivot is taken off first and added back last, so the pivot point itself is neither
        // turned nor scaled away: for the values of turned it lands at (3, -4, 60) + (0.5, 1, -2)
        // = (3.5, -3, 58).
        const glm::dvec3 position = glm::dvec3(p.position) * double{world_scale}, pivot = glm::dvec3(p.pivot) * double{world_scale};
        glm::dmat4 m = glm::translate(glm::dmat4(1.0), -pivot);
        // The half turn about y comes before the actor's own turn. With a tilted axis the two do
        // not commute, so the other order would give a different matrix.
        if (kind == 26 || kind == 27) m = glm::rotate(glm::dmat4(1.0), M_PI, glm::dvec3(0, 1, 0)) * m;
        // An axis of length zero cannot be normalized without dividing by zero, so it counts as no
        // turn.
        if (glm::length(glm::dvec3(p.axis)) > 0.0)
            m = glm::mat4_cast(glm::angleAxis(double{p.angle}, glm::normalize(glm::dvec3(p.axis)))) * m;
        m = glm::scale(glm::dmat4(1.0), glm::dvec3(scale)) * m;
        // The extra scale comes on top of the one passed in: 0.8 * 1.5 = 1.2 becomes 0.6 for kind
        // 27.
        if (kind == 27) m = glm::scale(glm::dmat4(1.0), glm::dvec3(double{extra_scale})) * m;
        return glm::translate(glm::dmat4(1.0), position + pivot) * m;
    }
    glm::dmat4 read_matrix(std::uint32_t at) const {
        // GLM indexes by column and then row, hence m[c][r]. The stored matrix has no bottom row,
        // which stays 0, 0, 0, 1 from the identity.
        glm::dmat4 m(1.0);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) m[c][r] = read_float(at + mtx43::rotation(r, c));
            m[3][r] = read_float(at + mtx43::translation(r));
        }
        return m;
    }
    // The tolerance is absolute for values up to one and relative above: a wanted 60 may be off by
    // 6e-4, a wanted 0.5 by 1e-5. The bottom row is left out because it is not stored.
    void expect_matrix(std::uint32_t at, const glm::dmat4& want, double tolerance = 1e-5) const {
        const glm::dmat4 got = read_matrix(at);
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 3; ++r)
                EXPECT_NEAR(got[c][r], want[c][r], tolerance * std::max(1.0, std::fabs(want[c][r]))) << "row " << r << ", column " << c;
    }
    // The reverse of read_matrix: the bottom row is dropped and the doubles are narrowed to
    // floats.
    void write_matrix(std::uint32_t at, const glm::dmat4& m) {
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) write_float(at + mtx43::rotation(r, c), static_cast<float>(m[c][r]));
            write_float(at + mtx43::translation(r), static_cast<float>(m[3][r]));
        }
    }
    // First node of the top-level drawing list, or zero when the list is empty.
    std::uint32_t head() const { return read_u32(player + view_record::root); }

    std::uint32_t actor_count_ = 0;
};

// Neither axis has unit length and both pivots are off the origin, so a missing normalization or
// steps in the wrong order change the matrix. The angles have opposite signs.
const Place turned{{1.5f, -2.0f, 30.0f}, {0.3f, 1.0f, -0.2f}, {0.25f, 0.5f, -1.0f}, 1.25f, 0.7f};
const Place tilted{{-0.5f, 1.0f, 4.0f}, {1.0f, 0.0f, 0.5f}, {0.0f, -0.75f, 0.5f}, 0.8f, -1.1f};

TEST_F(ActorFrames, AFixedActorKeepsItsTransformAtEveryProgress) {
    actor(0, "lamp", false, A::no_parent, 0, turned);
    const std::uint32_t m = state(0) + S::own_matrix;
    transform(0, m, 0.0f);
    // The routine hands back the address of the matrix it filled.
    EXPECT_EQ(v0(), m);
    const Bytes first = read_bytes(m, mtx43::size);
    // Compared byte for byte rather than within a tolerance, since progress must not enter the
    // sums at all. Values far above one are included for the same reason.
    for (const float progress : {0.25f, 3.0f, 1000.0f}) {
        transform(0, m, progress);
        EXPECT_EQ(read_bytes(m, mtx43::size), first) << progress;
    }
    // The actor's own scale of 1.25 plays no part here: without a model the scale is plain_scale,
    // 0.75.
    expect_matrix(m, reference(turned, plain_scale, 0));
    EXPECT_EQ(read_float(state(0) + S::frame_scale), plain_scale) << "an actor without a model";
    // The routine leaves the scaled position in a global. Equality can be exact because doubling a
    // float loses no bits.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(read_float(F::position + 4 * i), turned.position[i] * world_scale);
}

TEST_F(ActorFrames, AnAnimatedActorTakesItsValuesFromItsTracks) {
    actor(0, "lamp", false, A::no_parent, 0, turned);
    // Replaces the whole byte actor() wrote, so no_parent has to be given again.
    write_u8(descriptor(0) + A::flags, A::animated | A::no_parent);
    // Each field a constant track of the fixed actor's value: keys 2i and
    // 2i + 1, the second starting past every progress.
    const float values[11] = {turned.position.x, turned.position.y, turned.position.z, turned.scale, turned.axis.x, turned.axis.y,
                              turned.axis.z, turned.angle, turned.pivot.x, turned.pivot.y, turned.pivot.z};
    const std::uint32_t fields[11] = {A::position, A::position + 4, A::position + 8, A::scale, A::axis, A::axis + 4,
                                      A::axis + 8, A::angle, A::pivot, A::pivot + 4, A::pivot + 8};
    for (std::uint32_t i = 0; i < 11; ++i) {
        // For an animated actor the same word holds the index of the track's first key instead of
        // a float. The scale, field 3, gets index 6 and so uses keys 6 and 7.
        write_u32(descriptor(0) + fields[i], 2 * i);
        for (std::uint32_t j = 0; j < 2; ++j) {
            const std::uint32_t key = data + CutsceneData::key_at(2 * i + j);
            write_float(key + CutsceneKey::value, values[i]);
            write_float(key + CutsceneKey::slope, 0.0f);
            // The second key starts at 100000, far past the largest progress of 0.9, so the value
            // comes from the first key, whose zero slope keeps it constant.
            write_float(key + CutsceneKey::start, j == 0 ? 0.0f : 1.0e5f);
        }
    }
    for (const float progress : {0.0f, 0.37f, 0.9f}) {
        SCOPED_TRACE(progress);
        transform(0, state(0) + S::own_matrix, progress);
        expect_matrix(state(0) + S::own_matrix, reference(turned, plain_scale, 0));
    }
}

TEST_F(ActorFrames, AModelsScaleFollowsItsNamesPrefixAndItsKindsScale) {
    // An unprefixed name multiplies its own scale, the factor and the kind's scale: 1.25 * 1.5 * 2
    // = 3.75. A kind scale of zero, of either sign, is left out of that product and gives 1.875.
    // With the prefix "zz" the kind's scale stands alone, even when it is zero. A single z is no
    // prefix, so "zboat" gives 1.25 * 1.5 * 3 = 5.625.
    const struct {
        const char* name;
        float kind_scale;
        double want;
    } cases[] = {{"boat", 2.0f, 1.25 * scale_factor * 2.0}, {"boat", 0.0f, 1.25 * scale_factor},
                 {"boat", -0.0f, 1.25 * scale_factor},      {"zzboat", 2.0f, 2.0},
                 {"zzboat", 0.0f, 0.0},                     {"zboat", 3.0f, 1.25 * scale_factor * 3.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.kind_scale));
        actor(0, c.name, true, A::no_parent, 4, turned);
        // The entry must be the one of kind 4, the kind given to the actor just above.
        write_float(K::at(4) + K::scale, c.kind_scale);
        transform(0, instance(0) + ModelInstance::matrix, 0.0f);
        EXPECT_NEAR(read_float(state(0) + S::frame_scale), c.want, 1e-6);
        if (c.want != 0.0) expect_matrix(instance(0) + ModelInstance::matrix, reference(turned, c.want, 4));
    }
}

TEST_F(ActorFrames, Kind27IsTurnedHalfAroundAndScaledTwice) {
    // Kind 5 is the plain case to compare with: 26 adds the half turn, and 27 adds the half turn
    // and the extra scale.
    for (const std::uint32_t kind : {5u, 26u, 27u}) {
        SCOPED_TRACE(kind);
        actor(0, "crane", true, A::no_parent, kind, tilted);
        transform(0, instance(0) + ModelInstance::matrix, 0.0f);
        expect_matrix(instance(0) + ModelInstance::matrix, reference(tilted, 0.8 * scale_factor, kind));
    }
}

// Actor 0 with a model at the top, actor 1 without one under it, actor 2
// with a model under actor 1: the chain of actor 2 runs through actor 1's
// own matrix and then actor 0's own node, whose matrix only actors without
// a model fill.
TEST_F(ActorFrames, TheWorldMatricesAreTheProductAlongTheLinksOfThePreviousFrame) {
    actor(0, "ship", true, A::no_parent, 1, turned);
    actor(1, "arm", false, 0, 0, tilted);
    actor(2, "gun", true, 1, 2, {{0.5f, 0.25f, 2.0f}, {0.0f, 1.0f, 0.0f}, {0.1f, 0.2f, 0.3f}, 0.5f, 0.4f});
    // A matrix unlike actor 0's real transform, so the second frame shows which of the two the
    // chain went through. The frame leaves it alone because actor 0 has a model and its transform
    // goes to the instance.
    const glm::dmat4 own0 = glm::translate(glm::dmat4(1.0), glm::dvec3(1.0, 2.0, 3.0)) * glm::rotate(glm::dmat4(1.0), 0.3, glm::dvec3(1, 0, 0));
    write_matrix(state(0) + S::own_matrix, own0);
    const glm::dmat4 m0 = reference(turned, 1.25 * scale_factor, 1), m1 = reference(tilted, plain_scale, 0),
                     m2 = reference({{0.5f, 0.25f, 2.0f}, {0.0f, 1.0f, 0.0f}, {0.1f, 0.2f, 0.3f}, 0.5f, 0.4f}, 0.5 * scale_factor, 2);

    // No links exist yet when the world matrices are made, so actor 2 stands at its own transform
    // as if it had no parent. Actor 1 has no model and gets the identity.
    frame();
    SCOPED_TRACE("first frame: the instances' own links");
    expect_matrix(state(0) + S::world_matrix, m0);
    expect_matrix(state(1) + S::world_matrix, glm::dmat4(1.0));
    expect_matrix(state(2) + S::world_matrix, m2);
    // The links the frame left.
    EXPECT_EQ(head(), node(0, true));
    // A child of an actor with a model hangs under the node in that actor's state, although the
    // top-level list holds the node of the instance.
    EXPECT_EQ(read_u32(node(1, false) + N::parent), state(0) + S::own_node);
    EXPECT_EQ(read_u32(state(0) + S::own_node + N::first_child), node(1, false));
    EXPECT_EQ(read_u32(node(2, true) + N::parent), node(1, false));
    EXPECT_EQ(read_u32(node(1, false) + N::first_child), node(2, true));

    frame();
    SCOPED_TRACE("second frame: the links of the first");
    expect_matrix(state(0) + S::world_matrix, m0);
    // The product begins with the planted own0 and not with m0, because the child's chain ends at
    // the node in actor 0's state.
    const glm::dmat4 chain = own0 * m1 * m2;
    expect_matrix(state(2) + S::world_matrix, chain);
    for (int i = 0; i < 3; ++i) {
        // The world position is the translation column of the world matrix. An actor without a
        // model keeps the zeros it was built with.
        EXPECT_NEAR(read_float(state(2) + S::world_position + 4 * i), chain[3][i], 1e-5 * std::max(1.0, std::fabs(chain[3][i])));
        EXPECT_EQ(read_float(state(1) + S::world_position + 4 * i), 0.0f) << "an actor without a model";
    }
}

TEST_F(ActorFrames, ChildrenAreAppendedInActorOrderAndTopLevelActorsPushedAtTheHead) {
    actor(0, "base", false, A::no_parent, 0, {});
    actor(1, "a", false, 0, 0, {});
    actor(2, "top", false, A::no_parent, 0, {});
    actor(3, "b", false, 0, 0, {});
    actor(4, "c", false, 0, 0, {});
    frame();
    // Actor 2 comes after actor 0 and is pushed in front of it, while the children 1, 3 and 4 keep
    // their order at the end of their parent's list.
    EXPECT_EQ(head(), node(2, false));
    EXPECT_EQ(read_u32(node(2, false) + N::next), node(0, false));
    EXPECT_EQ(read_u32(node(0, false) + N::previous), node(2, false));
    std::vector<std::uint32_t> children;
    // A next link of zero ends the list.
    for (std::uint32_t c = read_u32(node(0, false) + N::first_child); c != 0; c = read_u32(c + N::next)) children.push_back(c);
    EXPECT_EQ(children, (std::vector<std::uint32_t>{node(1, false), node(3, false), node(4, false)}));
    EXPECT_EQ(read_u32(node(4, false) + N::previous), node(3, false));
    EXPECT_EQ(read_u32(node(1, false) + N::previous), 0u);
}

TEST_F(ActorFrames, HiddenAndUnseenModelsLeaveTheListsAndOnlyTheHiddenLoseTheirDrawable) {
    actor(0, "hidden", true, A::no_parent, 1, {{0.0f, 0.0f, 20.0f}});
    actor(1, "behind", true, A::no_parent, 2, {{0.0f, 0.0f, -20.0f}});
    actor(2, "seen", true, A::no_parent, 3, {{1.0f, 0.5f, 25.0f}});
    // Its parent, actor 4, comes later in the actor order. Among the children of actor 4 the first
    // and the last are hidden, so both ends of a sibling list have to be unlinked correctly.
    actor(3, "hidden first", true, 4, 3, {{0.0f, 0.0f, 10.0f}});
    actor(4, "holder", false, A::no_parent, 0, {});
    actor(5, "seen child", true, 4, 3, {{0.0f, 0.0f, 10.0f}});
    actor(6, "hidden last", true, 4, 3, {{0.0f, 0.0f, 10.0f}});
    for (const std::uint32_t k : {0u, 1u, 2u}) attach_drawable(k);
    write_u8(state(0) + S::hidden, 1);
    write_u8(state(3) + S::hidden, 1);
    write_u8(state(6) + S::hidden, 1);
    // The second frame starts from the links the first one left after its removals, and must come
    // to the same lists.
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        translated::testing::CallRecorder recorder(rdram, ctx);
        std::vector<std::vector<float>> placed;
        // The position is passed by address, so it is copied on entry, before a later call can
        // reuse that memory.
        recorder.entered = [&](std::string_view name) {
            if (name != "func_80060948") return;
            const std::uint32_t at = recorder.calls.back().a[2];
            placed.push_back({read_float(at), read_float(at + 4), read_float(at + 8)});
        };
        recorder.trace(true);
        frame();
        recorder.trace(false);
        const auto drawn = recorder.named({"func_80060948"});
        // A hard stop, because the loop below indexes both the calls and the copied positions.
        ASSERT_EQ(drawn.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            // Actor 0 has a drawable too but is hidden, so the two calls belong to actor 1, behind
            // the view, and actor 2, in that order.
            const std::uint32_t k = i == 0 ? 1 : 2;
            EXPECT_EQ(drawn[i].a[0], G::frame_lists + 4);
            EXPECT_EQ(drawn[i].a[1], player);
            EXPECT_EQ(drawn[i].a[3], read_u32(state(k) + S::drawable));
            const float z = k == 1 ? -20.0f : 25.0f;
            // The kind's offset is added after the world scale. Actor 1 of kind 2 lands at x 0 + 5
            // = 5 and z -40 - 6 = -46, actor 2 of kind 3 at x 2 + 6 = 8 and z 50 - 7 = 43.
            EXPECT_NEAR(placed[i][0], (k == 1 ? 0.0f : 1.0f) * world_scale + 3.0f + 1.0f * (k == 1 ? 2 : 3), 1e-5);
            EXPECT_NEAR(placed[i][2], z * world_scale - 4.0f - (k == 1 ? 2 : 3), 1e-4);
        }
        std::vector<std::uint32_t> top;
        for (std::uint32_t n = head(); n != 0; n = read_u32(n + N::next)) top.push_back(n);
        // Actor 4 was pushed last and so leads the list.
        EXPECT_EQ(top, (std::vector<std::uint32_t>{node(4, false), node(2, true)})) << "the hidden and the unseen taken out";
        std::vector<std::uint32_t> children;
        for (std::uint32_t c = read_u32(node(4, false) + N::first_child); c != 0; c = read_u32(c + N::next)) children.push_back(c);
        EXPECT_EQ(children, (std::vector<std::uint32_t>{node(5, true)})) << "hidden children taken out, the first and the last";
    }
}

using ActorFramesDeathTest = ActorFrames;

TEST_F(ActorFramesDeathTest, AParentAtOrBeyondTheCountStops) {
    actor(0, "a", false, A::no_parent, 0, {});
    // With two actors the valid parents are 0 and 1, so 2 is the first index out of range.
    actor(1, "b", false, 2, 0, {});
    // The death test matches the message against the standard error of the child process, so
    // standard output is sent there first.
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            frame();
        },
        ::testing::ExitedWithCode(1), "ovl2_func_800993F0: a parent at or beyond the actor count: 0x00000002");
}

TEST_F(ActorFramesDeathTest, ParentLinksInACycleStopTheUpwardWalk) {
    // Actor 0 has a model and so walks up its parents; actors 1 and 2 name each other as parent
    // and give that walk no end.
    actor(0, "a", true, 1, 0, {{0.0f, 0.0f, 10.0f}});
    actor(1, "b", false, 2, 0, {});
    actor(2, "c", false, 1, 0, {});
    // This frame passes, since there are no earlier links to walk. It leaves the cycle in memory,
    // and the frame in the child process then runs into it.
    frame();
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            frame();
        },
        ::testing::ExitedWithCode(1), "ovl2_func_8009A87C: parent links that form a cycle, from actor 0x00000000");
}

}  // namespace
