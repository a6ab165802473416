// The scripted effect groups: the named objects found among the objects'
// task's children, each group at its own object with its message, a
// missing object skipping only its part, the do-nothing sub-kinds, the
// fixed points' and actor 36's groups keeping their point in the
// descriptor, and actor 36 missing.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "aesk_testing/mips_reference.h"
#include "aesk_testing/program_folder.h"
#include "cutscene/tests/cutscene_effects_fixture.h"
#include "cutscene/tests/mips/particle_terms_reference_cases.h"

namespace {

using namespace cutscene_effects_test;
using D = CutsceneEffectDescriptor;
using X = CutsceneScriptedEffectData;

// Runs one scripted effects event at a time and records what it sets off: model effects, spawned
// effects, messages to tasks and emitters. Tests place the objects or actors first, then compare
// the record with the tables in X.
class EffectEvents : public CutsceneEffectsTest {
protected:
    static constexpr std::uint32_t event = 0x80633000u;

    void SetUp() override {
        CutsceneEffectsTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the names would be planted in a half-prepared memory.
        if (HasFatalFailure()) return;
        plant_object_names();
    }

    // One model effect call as it starts: its kind, the point it is
    // handed and what the descriptor holds.
    struct ModelEffect {
        std::uint32_t kind;
        float at[3];
        // True when the address handed over is the descriptor's own point field, not merely a copy
        // with equal values.
        bool point_in_descriptor;
        float descriptor_point[3];
        std::uint32_t name_word;
        // Kept as raw words, so they can be compared bit for bit with the words in the game's
        // tables.
        std::uint32_t floats[4];
    };
    struct Run {
        std::vector<ModelEffect> effects;
        // The spawns are the calls of ovl2_func_8009D73C alone; the calls are everything traced,
        // including the event routine itself, which tests have to filter out.
        std::vector<RecordedCall> spawns, calls;
        std::vector<std::vector<float>> spawn_points;  // the position and direction each spawn is handed
    };
    // Writes an event whose third word is the sub-kind and hands it to the event routine. What the
    // calls point to is copied on entry, because the same memory may hold something else by the
    // time the routine returns.
    Run run(std::uint32_t sub_kind) {
        write_words(event, {CutsceneEvent::scripted_effects, 0, sub_kind, 0, 0, 0});
        Run r;
        CallRecorder recorder(rdram, ctx);
        recorder.entered = [&](std::string_view name) {
            if (name == "ovl2_func_8009D73C") {
                // The recorder has already added the call being entered, so the last entry is the
                // current one.
                const RecordedCall& c = recorder.calls.back();
                std::vector<float> v;
                // The two vectors are laid end to end: floats 0 to 2 are the position and 3 to 5
                // the direction, so index 4 is the direction's y.
                for (const std::uint32_t at : {c.a[2], c.a[3]})
                    for (std::uint32_t k = 0; k < 3; ++k) v.push_back(read_float(at + 4 * k));
                r.spawn_points.push_back(v);
            }
            if (name != "func_80067184") return;
            const RecordedCall& c = recorder.calls.back();
            // The second argument is the point and the fourth the descriptor; comparing the two
            // addresses settles point_in_descriptor.
            ModelEffect e{c.a[0], {c.at_a1[0], c.at_a1[1], c.at_a1[2]}, c.a[1] == c.a[3] + D::point, {}, 0, {}};
            for (std::uint32_t k = 0; k < 3; ++k) e.descriptor_point[k] = read_float(c.a[3] + D::point + 4 * k);
            e.name_word = read_u32(c.a[3] + D::name);
            for (int k = 0; k < 4; ++k) e.floats[k] = c.words[k];
            r.effects.push_back(e);
        };
        recorder.trace(true);
        set_args({event});
        call(ovl2_func_8009BC50);
        recorder.trace(false);
        r.spawns = recorder.named({"ovl2_func_8009D73C"});
        r.calls = recorder.calls;
        return r;
    }
    // Picks out the scripted effects' own message and keeps the order of delivery. Deliveries add
    // up over a test, so the tests clear them after creating their objects and before the run.
    std::vector<TaskTest::Delivery> messages_5() const {
        std::vector<Delivery> out;
        for (const Delivery& d : deliveries)
            if (d.message == X::message) out.push_back(d);
        return out;
    }
    float f(std::uint32_t at) const { return read_float(at); }
};

TEST_F(EffectEvents, SubKindOneSetsOffAGroupAtEachOfTheThreeObjects) {
    const std::uint32_t tower = object("tower", 1, 10, 100), gate = object("gate", 2, 20, 200), bridge = object("bridge", 3, 30, 300);
    // An object with a name the event does not look for, to show that it gets neither effects nor
    // a message.
    object("other", 9, 9, 9);
    deliveries.clear();
    const Run r = run(1);
    // Four effects for the tower, three for the gate and four for the bridge.
    ASSERT_EQ(r.effects.size(), 11u);
    // Each group starts below its object by its own drop, taken from the game's data, so the
    // expected heights follow the objects' y of 10, 20 and 30.
    const float ys[3] = {10 - f(X::k1_drop), 20 - f(X::k3_drop), 30 - f(X::k4_drop)};
    for (std::size_t i = 0; i < r.effects.size(); ++i) {
        // Maps the effect index to its object: 0 to 3 is the tower, 4 to 6 the gate, 7 to 10 the
        // bridge. Effect 5 gives o = 1, so x is 2 and z is 200, as the gate was placed.
        const int o = i < 4 ? 0 : i < 7 ? 1 : 2;
        SCOPED_TRACE(i);
        EXPECT_EQ(r.effects[i].at[0], 1.0f + o);
        EXPECT_EQ(r.effects[i].at[1], ys[o]);
        EXPECT_EQ(r.effects[i].at[2], 100.0f * (o + 1));
        EXPECT_TRUE(r.effects[i].point_in_descriptor);
    }
    // Effect 3 is the last of the tower's group, so it pairs with entry 3 of that group's table.
    // The table holds addresses, and the values are read through them.
    const CutsceneModelEffectCall& first = X::k1_calls[3];
    EXPECT_EQ(r.effects[3].kind, first.kind);
    EXPECT_EQ((std::vector<std::uint32_t>(r.effects[3].floats, r.effects[3].floats + 4)),
              (std::vector<std::uint32_t>{read_u32(first.initial), read_u32(first.end), read_u32(first.middle), read_u32(first.duration)}));
    EXPECT_EQ(r.effects[4].name_word, X::second_name_word) << "the second group names its descriptor";
    const auto m = messages_5();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].task, tower);
    EXPECT_EQ(m[1].task, gate);
    EXPECT_EQ(m[2].task, bridge);
    EXPECT_TRUE(m[0].argument == m[1].argument && m[1].argument == m[2].argument);
    ASSERT_EQ(r.spawns.size(), 4u) << "the third group's four effects of kind 4";
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r.spawns[i].a[1], 4u);
        EXPECT_EQ(r.spawn_points[i][0], 3.0f + f(X::k4_offsets[i][0]));
        EXPECT_EQ(r.spawn_points[i][1], ys[2] + f(X::k4_offsets[i][1]));
        // Index 4 is the y of the direction, the upward part.
        EXPECT_EQ(r.spawn_points[i][4], f(X::k4_up));
    }
}

TEST_F(EffectEvents, SubKindThreeTouchesOnlyTheSecondAndThirdObjects) {
    object("tower", 1, 10, 100);
    const std::uint32_t gate = object("gate", 2, 20, 200), bridge = object("bridge", 3, 30, 300);
    deliveries.clear();
    const Run r = run(3);
    ASSERT_EQ(r.effects.size(), 7u);
    // The tower exists and stands at x = 1, so the absence of that x shows that it was passed
    // over, not that it was missing.
    for (const ModelEffect& e : r.effects) EXPECT_NE(e.at[0], 1.0f);
    const auto m = messages_5();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].task, gate);
    EXPECT_EQ(m[1].task, bridge);
}

TEST_F(EffectEvents, AMissingObjectSkipsOnlyItsPart) {
    const std::uint32_t tower = object("tower", 1, 10, 100), bridge = object("bridge", 3, 30, 300);
    deliveries.clear();
    const Run r = run(1);
    // Without the gate its three effects drop out of the eleven. Effect 4, which would have been
    // the gate's first, now belongs to the bridge at x = 3.
    ASSERT_EQ(r.effects.size(), 8u);
    EXPECT_EQ(r.effects[0].at[0], 1.0f);
    EXPECT_EQ(r.effects[4].at[0], 3.0f);
    const auto m = messages_5();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].task, tower);
    EXPECT_EQ(m[1].task, bridge);
    EXPECT_EQ(r.spawns.size(), 4u);
}

TEST_F(EffectEvents, SubKindsTwoAndTenDoNothing) {
    object("tower", 1, 10, 100);
    object("gate", 2, 20, 200);
    object("bridge", 3, 30, 300);
    set_actors(37);
    // All objects and actors are present, so a quiet run can only come from the sub-kind. The last
    // value has every bit set and stands for one that is out of range.
    for (const std::uint32_t sub_kind : {2u, 10u, 0xFFFFFFFFu}) {
        deliveries.clear();
        // The emitter table and the random seed are saved before the run, as a change to either
        // would leave no trace among calls or messages.
        const auto table = read_bytes(CutsceneEmitter::table, CutsceneEmitter::size * CutsceneEmitter::count);
        const std::uint32_t seed = read_u32(random_seed);
        const Run r = run(sub_kind);
        std::vector<std::string> called;
        for (const RecordedCall& c : r.calls)
            if (c.name != "ovl2_func_8009BC50") called.push_back(c.name);
        // The message is evaluated only when the check fails, so front() is not reached on an
        // empty vector.
        EXPECT_TRUE(called.empty()) << sub_kind << ": " << called.front();
        EXPECT_TRUE(deliveries.empty());
        EXPECT_EQ(read_bytes(CutsceneEmitter::table, CutsceneEmitter::size * CutsceneEmitter::count), table);
        EXPECT_EQ(read_u32(random_seed), seed);
    }
}

TEST_F(EffectEvents, TheFixedPointsAndActorGroupsKeepTheirPointInTheDescriptor) {
    // Actors are numbered from 0, so 37 of them are needed for number 36 to exist.
    set_actors(37);
    place_actor(36, 50.0f, 60.0f, 70.0f);
    for (const std::uint32_t sub_kind : {5u, 6u, 7u}) {
        SCOPED_TRACE(sub_kind);
        const Run r = run(sub_kind);
        // Without this, a run with no effects would skip the loop below and pass.
        ASSERT_FALSE(r.effects.empty());
        for (const ModelEffect& e : r.effects) {
            EXPECT_TRUE(e.point_in_descriptor);
            for (int k = 0; k < 3; ++k) EXPECT_EQ(e.descriptor_point[k], e.at[k]);
        }
    }
    const Run seven = run(7);
    EXPECT_EQ(seven.effects[0].at[1], 60.0f) << "sub-kind 7's model effects at the actor's height";
    // The group stands behind the actor by k7_back along x, while its height is the actor's own.
    EXPECT_EQ(seven.effects[0].at[0], 50.0f - f(X::k7_back));
}

TEST_F(EffectEvents, TheActorGroupsNeedActor36) {
    // No actors are set up here, so the lookup of number 36 fails for both sub-kinds.
    for (const std::uint32_t sub_kind : {6u, 7u}) {
        const Run r = run(sub_kind);
        std::vector<std::string> called;
        // Calls whose names begin with func_8000 are tolerated as well as the event routine; rfind
        // from position 0 tests for that prefix.
        for (const RecordedCall& c : r.calls)
            if (c.name != "ovl2_func_8009BC50" && c.name.rfind("func_8000", 0) != 0) called.push_back(c.name);
        EXPECT_TRUE(called.empty()) << sub_kind;
        // A kind of 0 in the first slot means that no emitter was added.
        EXPECT_EQ(read_u16(CutsceneEmitter::at(0) + CutsceneEmitter::kind), 0u);
    }
}

TEST_F(EffectEvents, EmittersAddedBySubKinds) {
    set_actors(37);
    struct Case {
        std::uint32_t sub_kind;
        std::vector<std::uint32_t> kinds, parameters;
    };
    // For each sub-kind, the emitters' kinds and parameters in slot order. Sub-kind 6, for
    // example, fills slot 0 with kind 3 and parameter 0, then two of kind 1 with parameters 2 and
    // 1.
    const Case cases[] = {{5, {2, 1}, {0, 1}}, {6, {3, 1, 1}, {0, 2, 1}}, {8, {5}, {0}}, {9, {5}, {0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sub_kind);
        // Each case expects its emitters from slot 0 on, so the table has to be emptied first, or
        // they would land behind those of the case before.
        call(ovl2_func_8009FFA8);
        run(c.sub_kind);
        for (std::uint32_t i = 0; i < c.kinds.size(); ++i) {
            EXPECT_EQ(read_u16(CutsceneEmitter::at(i) + CutsceneEmitter::kind), c.kinds[i]);
            EXPECT_EQ(read_u16(CutsceneEmitter::at(i) + CutsceneEmitter::parameter), c.parameters[i]);
        }
        // The slot after the last expected one must be free, which makes the count exact.
        EXPECT_EQ(read_u16(CutsceneEmitter::at(c.kinds.size()) + CutsceneEmitter::kind), 0u);
    }
    // This reads what the last case, sub-kind 9, left in slot 0, so that case has to stay last.
    // Sub-kinds 8 and 9 agree in kind and parameter, and only values such as these tell them
    // apart.
    const std::uint32_t e = CutsceneEmitter::at(0);
    EXPECT_EQ(read_float(e + CutsceneEmitter::life), f(X::throwers[1].life));
    EXPECT_EQ(read_float(e + CutsceneEmitter::position + 4), f(X::throwers[1].position[1]));
    EXPECT_EQ(read_float(e + CutsceneEmitter::spread + 4), f(X::throwers[1].spread[1]));
    EXPECT_EQ(read_float(e + CutsceneEmitter::timer), 0.0f);
}

}  // namespace

namespace {

// Compares the C++ particle arithmetic with results computed by a MIPS program run under QEMU,
// looked up by name through ref.
class ParticleTermsReference : public aesk_testing::MipsReferenceTest<::testing::Test> {
protected:
    ParticleTermsReference() : MipsReferenceTest(QEMU_MIPS, PARTICLE_TERMS_REFERENCE_ELF, "the scripted effects' particle terms") {}
    // Comparing bits demands the same rounding to the last place and, unlike a float comparison,
    // tells 0 from -0.
    static std::uint32_t b(float v) { return std::bit_cast<std::uint32_t>(v); }
};

TEST_F(ParticleTermsReference, TheMixedFloatAndDoubleTermsAreTheCompilersBits) {
    for (std::uint32_t i = 0; i < PARTICLE_CASE_COUNT; ++i) {
        SCOPED_TRACE(i);
        const float* k = second_floats[i];
        const double* d = second_doubles[i];
        // Floats and doubles alternate in the order of the struct's fields. Each constant must
        // keep its width, since doing a step in the other precision can round differently and
        // change the last bit of a term.
        const translated::cutscene::ScriptedParticleConstants second{k[0], d[0], k[1], d[1], d[2], d[3], k[2], d[4], d[5]};
        const auto t = translated::cutscene::scripted_particle_terms(second, second_u[i][0], second_u[i][1], second_u[i][2]);
        // Result names are a letter and the case number: case 2 reads r2, s2 and l2 for the second
        // group's terms and R2, S2 and L2 for the fixed points', so upper and lower case must not
        // be mixed up.
        const std::string n = std::to_string(i);
        EXPECT_EQ(b(t.rate), ref("r" + n));
        EXPECT_EQ(b(t.size), ref("s" + n));
        EXPECT_EQ(b(t.life), ref("l" + n));
        const float* g = fixed_floats[i];
        const auto u = translated::cutscene::fixed_particle_terms({g[0], g[1], g[2], g[3], g[4], g[5]}, fixed_u[i][0], fixed_u[i][1],
                                                                  fixed_u[i][2]);
        EXPECT_EQ(b(u.rate), ref("R" + n));
        EXPECT_EQ(b(u.size), ref("S" + n));
        EXPECT_EQ(b(u.life), ref("L" + n));
    }
}

}  // namespace
