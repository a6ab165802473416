// Named points and named parts of the writer's model "deep", a chain of six
// parts: world frames against GLM's composition root x ... x part x point in
// double precision, the matrix buffer, the fixed-length names, entry
// numbers, the table walk and parts by name; and bad instances and tables,
// which stop with one line naming the routine.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <glm/glm.hpp>
#include <limits>
#include <string>
#include <vector>

#include "aesk_testing/vantor/rdram_fixture.h"
#include "assets/tests/assets_fixture.h"
#include "assets/tests/assets_frame_data.h"

using namespace assets_test;

namespace {

// Scratch places for the calls, 0x100 bytes apart so that the results do not run into each other:
// the frame at out takes 9 floats, 36 bytes, and the matrix at buffer 12 floats, 48 bytes.
constexpr std::uint32_t out = 0x80540000u, buffer = 0x80540100u, number = 0x80540200u, cursor = 0x80540300u;
constexpr std::uint32_t point_name = 0x80540400u;

// Searches by name, so the order of the models in the manifest does not matter. A missing model
// throws, which fails the test instead of comparing against nothing.
const Json& deep_record() {
    for (const Json& r : manifest()["points"]["model"]["records"]) {
        if (r["name"] == "deep") return r;
    }
    throw std::runtime_error("no model deep");
}
const Json& point_entry(const std::string& name) {
    for (const Json& e : deep_record()["named_points"]) {
        if (e["name"] == name) return e;
    }
    throw std::runtime_error("no point " + name);
}
// The position in the manifest's list serves as the entry number that the routines store, so the
// list has to stand in the order of the model's point table.
std::uint32_t point_number(const std::string& name) {
    std::uint32_t n = 0;
    for (const Json& e : deep_record()["named_points"]) {
        if (e["name"] == name) return n;
        ++n;
    }
    throw std::runtime_error("no point " + name);
}
glm::dvec3 vec(const Json& v) { return {v[0].get<double>(), v[1].get<double>(), v[2].get<double>()}; }

// A part matrix as GLM's on column vectors: rows 0-2 hold the linear part,
// row 3 the translation.
glm::dmat4 to_glm(const std::vector<float>& e) {
    // Starting from the identity leaves the bottom row at 0 0 0 1, which the twelve floats do not
    // hold; without it the products in world_of would lose their translations.
    glm::dmat4 m(1.0);
    for (int r = 0; r < 3; ++r) {
        // GLM indexes the column first, so the indices swap: e[1], row 0 and column 1, goes to
        // m[1][0], and e[5] to m[2][1].
        for (int c = 0; c < 3; ++c) m[c][r] = e[3 * r + c];
        m[3][r] = e[9 + r];
    }
    return m;
}

// Holds both the expected and the returned frame. The routine's floats widen to double without
// loss, so the comparison adds no rounding of its own.
struct World {
    glm::dvec3 position, forward, up;
};

class Points : public AssetTest {
protected:
    std::vector<system_test::FixtureFile> files() override {
        return {{"ships/points.txf", fixture_file("points.txf")}, {"ships/points.mdf", fixture_file("points.mdf")}};
    }
    // The base set-up comes first, and the game data is planted into the RDRAM it leaves; planting
    // earlier would risk being overwritten.
    void SetUp() override {
        AssetTest::SetUp();
        translated::testing::plant(rdram, frame_game_data());
    }
    // An instance of "deep" with its root placed by a general affine matrix.
    std::uint32_t deep() {
        load("ships/points");
        const std::uint32_t B = name_call(func_8004E714, "deep");
        // The rows are neither of unit length nor at right angles, so a missing normalisation
        // shows. The direction (0, 0, 1), for example, becomes column 2, (0.1, -0.2, 1.5), whose
        // length is about 1.52.
        const float placement[12] = {0.8f, -0.6f, 0.1f, 0.6f, 0.8f, -0.2f, 0.05f, 0.3f, 1.5f, 40.0f, -12.0f, 7.5f};
        for (int k = 0; k < 12; ++k) write_float(B + ModelInstance::part(0) + ModelNode::matrix + 4 * k, placement[k]);
        return B;
    }
    std::vector<float> matrix_at(std::uint32_t at) {
        std::vector<float> m;
        for (int k = 0; k < 12; ++k) m.push_back(read_float(at + 4 * k));
        return m;
    }
    // The part's world matrix: root first, in double precision.
    glm::dmat4 world_of(std::uint32_t B, std::uint32_t part) {
        glm::dmat4 w(1.0);
        // Multiplies parts 0 to part in number order, which is the parent chain only because each
        // part of "deep" hangs from the one before it; a branching model would need the parent
        // links. The matrices are read from RDRAM at the time of the call, so changes made by a
        // test count.
        for (std::uint32_t k = 0; k <= part; ++k) w = w * to_glm(matrix_at(B + ModelInstance::part(k) + ModelNode::matrix));
        return w;
    }
    World expected(std::uint32_t B, const std::string& name, std::uint32_t variant) {
        const Json& e = point_entry(name);
        // Clamps the variant to the last one, the rule the routine is held to: "p3" has three
        // variants, so 7 gives min(7, 2) = 2. The entry needs at least one variant, because size()
        // - 1 is unsigned.
        const Json& v = e["variants"][std::min<std::size_t>(variant, e["variants"].size() - 1)];
        const glm::dmat4 w = world_of(B, e["part"].get<std::uint32_t>());
        // The position goes in with w = 1 and takes the translation; the two directions go in with
        // w = 0 and take the linear part alone, then return to unit length.
        return {glm::dvec3(w * glm::dvec4(vec(v[0]), 1.0)), glm::normalize(glm::dvec3(w * glm::dvec4(vec(v[1]), 0.0))),
                glm::normalize(glm::dvec3(w * glm::dvec4(vec(v[2]), 0.0)))};
    }
    // The routine's result is nine floats in a row: position at 0, forward at 12 and up at 24.
    World got() {
        return {{read_float(out), read_float(out + 4), read_float(out + 8)},
                {read_float(out + 12), read_float(out + 16), read_float(out + 20)},
                {read_float(out + 24), read_float(out + 28), read_float(out + 32)}};
    }
    // M is the address of a matrix buffer, or 0 for none. With flag 0 the routine fills the buffer
    // with the part's world matrix; with flag 1 it takes the matrix from there. The name is
    // written to point_name on each call and replaces the one before. The result is 1 for a point
    // found and 0 otherwise.
    std::uint32_t by_name(std::uint32_t B, const std::string& name, std::uint32_t variant, std::uint32_t M = 0,
                          std::uint32_t flag = 0) {
        write_cstring(point_name, name);
        set_args({B, point_name, variant, out});
        set_stack_arg(0, M);
        set_stack_arg(1, flag);
        call(func_8004FBC4);
        return v0();
    }
    // Here name is an address, not text. With an address, the routine looks the name up and stores
    // its entry number in the word at number; with 0, that word picks the entry. The caller
    // therefore has to write number, and the string if there is one, before the call.
    std::uint32_t by_number(std::uint32_t B, std::uint32_t name, std::uint32_t variant) {
        set_args({B, name, variant, number});
        set_stack_arg(0, out);
        set_stack_arg(1, 0);
        set_stack_arg(2, 0);
        call(func_8004FDE0);
        return v0();
    }
    // Returns the number of variants, 0 for an absent name. word is the address that receives the
    // entry number, and 0 asks for the count alone.
    std::uint32_t count_of(std::uint32_t B, const std::string& name, std::uint32_t word) {
        write_cstring(point_name, name);
        set_args({B, point_name, word});
        call(func_80050F8C);
        return v0();
    }
};

void expect_world(const World& got, const World& want, const std::string& what) {
    for (int i = 0; i < 3; ++i) {
        // The tolerance grows with the distance from the origin but not below 1e-5: at a length of
        // 40 it is 4e-4. The directions have unit length, so a fixed tolerance does for them.
        EXPECT_NEAR(got.position[i], want.position[i], 1e-5 * std::max(1.0, glm::length(want.position))) << what;
        EXPECT_NEAR(got.forward[i], want.forward[i], 1e-5) << what;
        EXPECT_NEAR(got.up[i], want.up[i], 1e-5) << what;
    }
}

TEST_F(Points, WorldFramesAreTheCompositionRootToPartToPoint) {
    struct Case {
        const char* name;
        std::uint32_t variant;
    };
    // Depths 1, 3, 5 and 6; a variant past the count gives the last one.
    const Case cases[] = {{"p1", 0}, {"p1", 1}, {"p3", 1}, {"p3", 7}, {"p5", 0}, {"p5", 3}, {"p6", 1}, {"six666", 0}};
    run([&] {
        start();
        const std::uint32_t B = deep();
        for (const Case& c : cases) {
            const std::string what = std::string(c.name) + " variant " + std::to_string(c.variant);
            // All bits set is a NaN as a float, so a component the routine leaves unwritten fails
            // the comparison, and no result of the previous case can pass for this one.
            for (std::uint32_t a = out; a < out + 36; a += 4) write_u32(a, 0xFFFFFFFFu);
            EXPECT_EQ(by_name(B, c.name, c.variant), 1u) << what;
            expect_world(got(), expected(B, c.name, c.variant), what);
        }
    });
}

TEST_F(Points, TheBufferKeepsThePartsWorldMatrixForTheNextPoint) {
    run([&] {
        start();
        const std::uint32_t B = deep();
        for (const char* name : {"p1", "p3", "p5"}) {
            const std::uint32_t part = point_entry(name)["part"];
            // Cleared for each point, so the matrix of the previous part cannot stand in for one
            // that was not written.
            for (std::uint32_t a = buffer; a < buffer + 48; a += 4) write_u32(a, 0);
            ASSERT_EQ(by_name(B, name, 0, buffer, 0), 1u);
            const World first = got();
            // The expected matrix has to be worked out here, before the part matrices are filled
            // with NaN below.
            const glm::dmat4 want = world_of(B, part);
            const glm::dmat4 have = to_glm(matrix_at(buffer));
            for (int c = 0; c < 4; ++c) {
                for (int r = 0; r < 3; ++r) {
                    EXPECT_NEAR(have[c][r], want[c][r], 1e-5 * std::max(1.0, std::fabs(want[c][r]))) << name;
                }
            }
            // With the flag the parts are not read: NaN there changes nothing.
            const std::vector<std::uint32_t> saved = [&] {
                std::vector<std::uint32_t> words;
                // Walks 72 words, 12 for each of the six parts: k = 29 is part 2, element 5. They
                // are kept as raw words, so that they go back bit for bit.
                for (std::uint32_t k = 0; k < 6 * 12; ++k) words.push_back(read_u32(B + ModelInstance::part(k / 12) + ModelNode::matrix + 4 * (k % 12)));
                return words;
            }();
            for (std::uint32_t k = 0; k < 6 * 12; ++k) {
                write_float(B + ModelInstance::part(k / 12) + ModelNode::matrix + 4 * (k % 12), std::numeric_limits<float>::quiet_NaN());
            }
            ASSERT_EQ(by_name(B, name, 0, buffer, 1), 1u);
            const World second = got();
            // Exact equality is the point here. A NaN read from a part would spread through the
            // products and compare unequal even to itself, while the same stored matrix gives the
            // same floats again.
            EXPECT_EQ(second.position, first.position) << name;
            EXPECT_EQ(second.forward, first.forward) << name;
            EXPECT_EQ(second.up, first.up) << name;
            // The next name in the loop uses the same instance, and both the routine and world_of
            // read its part matrices again.
            for (std::uint32_t k = 0; k < 6 * 12; ++k) write_u32(B + ModelInstance::part(k / 12) + ModelNode::matrix + 4 * (k % 12), saved[k]);
        }
    });
}

// A point name takes six bytes and the part byte follows it directly. A full six-character name
// therefore ends in a NUL only when its part is 0, which is why "six666" is found and "sixabc" is
// not.
TEST_F(Points, NamesCompareAtTheirFixedLengths) {
    struct Case {
        const char* name;
        std::uint32_t count;  // 0: absent
        const char* entry;
    };
    const Case cases[] = {
        {"abc", 1, "abc"},        // not the "abcd" before it
        {"abcd", 1, "abcd"},
        {"ab", 0, nullptr},       // a prefix is no match
        {"p3", 3, "p3"},
        {"six666", 1, "six666"},  // six characters on part 0
        {"sixabc", 0, nullptr},   // six characters on part 3: the part byte is no NUL
        {"six6667", 0, nullptr},  // a seventh character
        {"", 0, nullptr},
    };
    run([&] {
        start();
        const std::uint32_t B = deep();
        for (const Case& c : cases) {
            // A marker for the word the routine may write: an absent name has to leave it alone,
            // and a found one has to replace it with the entry number.
            write_u32(number, 0xABCD1234u);
            EXPECT_EQ(count_of(B, c.name, number), c.count) << c.name;
            EXPECT_EQ(read_u32(number), c.entry != nullptr ? point_number(c.entry) : 0xABCD1234u) << c.name;
            if (c.entry != nullptr) continue;
            // The frame look-up has to agree with the count look-up on what is absent.
            EXPECT_EQ(by_name(B, c.name, 0), 0u) << c.name;
        }
        EXPECT_EQ(count_of(B, "p5", 0), 1u) << "no word to store the number in";
    });
}

TEST_F(Points, EntryNumbersFindTheEntryAgainAndStopAtTheTablesEnd) {
    run([&] {
        start();
        const std::uint32_t B = deep();
        const std::uint32_t entries = static_cast<std::uint32_t>(deep_record()["named_points"].size());
        write_cstring(point_name, "p5");
        write_u32(number, 0);
        ASSERT_EQ(by_number(B, point_name, 0), 1u);
        EXPECT_EQ(read_u32(number), point_number("p5"));
        // With the name address 0, the number stored beforehand is all that picks the entry.
        // Variant 2 is clamped by expected where a point has fewer than three.
        for (const char* name : {"p1", "p3", "p6"}) {
            write_u32(number, point_number(name));
            ASSERT_EQ(by_number(B, 0, 2), 1u) << name;
            expect_world(got(), expected(B, name, 2), name);
        }
        // The first number past the table is entries itself, since entries count from 0.
        // 0xFFFFFFFF would be -1 in a signed comparison and pass as below the count.
        for (std::uint32_t n : {entries, entries + 1, 1000u, 0xFFFFFFFFu}) {
            for (std::uint32_t a = out; a < out + 36; a += 4) write_u32(a, 0x5A5A5A5Au);
            write_u32(number, n);
            EXPECT_EQ(by_number(B, 0, 0), 0u) << "entry " << n;
            EXPECT_EQ(read_u32(out), 0x5A5A5A5Au) << "entry " << n;
            EXPECT_EQ(read_u32(number), n);
        }
        write_cstring(point_name, "none");
        // A failed search by name keeps the earlier number; it neither clears the word nor falls
        // back to entry 3.
        write_u32(number, 3);
        EXPECT_EQ(by_number(B, point_name, 0), 0u);
        EXPECT_EQ(read_u32(number), 3u);
    });
}

TEST_F(Points, TheCursorVisitsEachEntryOnceThenEmpties) {
    std::vector<std::string> names;
    std::vector<std::uint32_t> counts;
    // The results start at values the test does not expect, so a step that fails to run or to
    // write cannot pass by chance.
    std::uint32_t guard = 0, last = 1, after = 1, next = 1, bare_result = 1, bare_next = 1;
    run([&] {
        start();
        const std::uint32_t B = deep();
        // Marks the word right behind the cursor record, to show a name copy that runs past the
        // record's end.
        write_u32(cursor + NamedPointCursor::size, 0xC0FFEE00u);
        set_args({B, cursor});
        call(func_800510CC);
        // The first call already delivers an entry, so names are collected before moving on. The
        // limit of 20 ends the loop should the walk fail to stop; the name lists then differ.
        for (std::uint32_t more = v0(); more == 1 && names.size() < 20;) {
            names.push_back(read_cstring(cursor).substr(0, 6));
            counts.push_back(read_u16(cursor + NamedPointCursor::count));
            set_args({cursor});
            call(func_80051154);
            more = v0();
            last = more;
        }
        guard = read_u32(cursor + NamedPointCursor::size);
        // The OR is 0 only if both the first name byte and the count are 0, so one number checks
        // both.
        after = read_u8(cursor) | read_u16(cursor + NamedPointCursor::count);
        next = read_u32(cursor + NamedPointCursor::next);
        load("ships/points");
        const std::uint32_t bare = name_call(func_8004E714, "bare");
        // Set to something other than 0, so that the 0 expected later has to come from the
        // routine's own write for the empty table.
        write_u32(cursor + NamedPointCursor::next, 0x80000000u);
        set_args({bare, cursor});
        call(func_800510CC);
        bare_result = v0();
        bare_next = read_u32(cursor + NamedPointCursor::next);
    });
    std::vector<std::string> want_names;
    std::vector<std::uint32_t> want_counts;
    for (const Json& e : deep_record()["named_points"]) {
        want_names.push_back(e["name"]);
        want_counts.push_back(static_cast<std::uint32_t>(e["variants"].size()));
    }
    // Comparing whole lists checks the order as well, and shows an entry visited twice or left
    // out.
    EXPECT_EQ(names, want_names);
    EXPECT_EQ(counts, want_counts);
    EXPECT_EQ(last, 0u);
    EXPECT_EQ(after, 0u) << "an emptied cursor";
    EXPECT_EQ(next, 0u);
    EXPECT_EQ(guard, 0xC0FFEE00u) << "a six-character name is copied with its NUL only";
    EXPECT_EQ(bare_result, 0u);
    EXPECT_EQ(bare_next, 0u);
}

TEST_F(Points, PartsByName) {
    struct Case {
        const char* name;
        int part;  // -1: absent
    };
    // "abcd" is not the "abc" before it.
    const Case cases[] = {{"root", 0}, {"second", 1}, {"abc", 2}, {"abcd", 3}, {"eightchr", 4},
                          {"ninechars", -1}, {"ab", -1}, {"abcde", -1}, {"", -1}};
    run([&] {
        start();
        const std::uint32_t B = deep();
        // Follows the instance to its model record and from there to the node index block, whose
        // entries supply the expected words below.
        const std::uint32_t X = read_u32(read_u32(B + ModelInstance::model) + ModelRecord::node_index);
        for (const Case& c : cases) {
            write_cstring(point_name, c.name);
            write_u32(number, 0x77777777u);
            set_args({B, point_name, number});
            call(func_80050C98);
            if (c.part < 0) {
                EXPECT_EQ(v0(), 0u) << c.name;
                EXPECT_EQ(read_u32(number), 0x77777777u) << c.name;
                continue;
            }
            const auto p = static_cast<std::uint32_t>(c.part);
            EXPECT_EQ(v0(), B + ModelInstance::part(p)) << c.name;
            // Two different answers come back: v0 is the part inside this instance, while the word
            // receives the node that the model's index names for that part.
            EXPECT_EQ(read_u32(number), read_u32(X + NodeIndexBlock::entry(p) + NodeIndexBlock::node)) << c.name;
            set_args({B, point_name, 0});
            call(func_80050C98);
            EXPECT_EQ(v0(), B + ModelInstance::part(p)) << c.name;
        }
        const std::uint32_t bare = name_call(func_8004E714, "bare");
        write_cstring(point_name, "root");
        set_args({bare, point_name, 0});
        call(func_80050C98);
        EXPECT_EQ(v0(), 0u) << "an empty part-name table";
        EXPECT_EQ(by_name(bare, "p1", 0), 0u) << "an empty point table";
    });
}

TEST_F(Points, LookedUpNamesAreReadOnlyToTheirFixedLengths) {
    // Names without a NUL in the last bytes of the console's RDRAM: a
    // compare that ran on would leave it.
    constexpr std::uint32_t end = 0x80800000u;
    std::uint32_t point = 1, part = 1, count = 1;
    run([&] {
        start();
        const std::uint32_t B = deep();
        // The seven bytes end exactly at the end of RDRAM, from 0x807FFFF9 to 0x807FFFFF. The X in
        // the seventh place rules out the match with "six666", so reading an eighth byte is never
        // needed.
        write_bytes(end - 7, "six666X", 7);
        set_args({B, end - 7, 0, out});
        set_stack_arg(0, 0);
        set_stack_arg(1, 0);
        call(func_8004FBC4);
        point = v0();
        set_args({B, end - 7, 0});
        call(func_80050F8C);
        count = v0();
        // Part names are eight bytes long, so the same check takes nine: "eightchr" would match
        // part 4 but for the X in the last byte.
        write_bytes(end - 9, "eightchrX", 9);
        set_args({B, end - 9, 0});
        call(func_80050C98);
        part = v0();
    });
    EXPECT_EQ(point, 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(part, 0u);
}

// ---- bad instances and tables ---------------------------------------------------------------

class BadPoints;
struct Bad {
    const char* name;
    // Damages the instance B of "deep" (its record R) and makes the call.
    std::function<void(BadPoints& t, std::uint32_t B, std::uint32_t R)> act;
    // A regular expression searched for in the child's error output, hence the escaped brackets.
    const char* message;
};
// GoogleTest finds this by the argument's type and prints the case by its name instead of as raw
// bytes.
void PrintTo(const Bad& c, std::ostream* os) { *os << c.name; }

// The cases are lambdas outside the class and cannot reach the fixture's protected members, so
// those they need are made public here or wrapped.
class BadPoints : public Points, public ::testing::WithParamInterface<Bad> {
public:
    using Points::call;
    using Points::read_u32;
    using Points::set_args;
    void poke(std::uint32_t at, std::uint32_t v) { write_u32(at, v); }
    void poke_u8(std::uint32_t at, std::uint8_t v) { write_u8(at, v); }
    std::uint32_t point(std::uint32_t B, const std::string& name) { return by_name(B, name, 0); }
    std::uint32_t part(std::uint32_t B, const std::string& name) {
        write_cstring(point_name, name);
        set_args({B, point_name, number});
        call(func_80050C98);
        return v0();
    }
};

TEST_P(BadPoints, StopWithOneLineNamingTheRoutine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            vantor::testing::send_stdout_to_stderr();
            run([&] {
                start();
                const std::uint32_t B = deep();
                GetParam().act(*this, B, read_u32(B + ModelInstance::model));
            });
        },
        ::testing::ExitedWithCode(1), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Instances, BadPoints,
    ::testing::Values(
        Bad{"model_outside_rdram", [](BadPoints& t, std::uint32_t B, std::uint32_t) { t.poke(B, 0x9F000000u); t.point(B, "p1"); },
            "\\[aesk\\] func_8004FBC4: record outside RDRAM at 0x9F000000"},
        Bad{"point_table_outside_rdram",
            [](BadPoints& t, std::uint32_t B, std::uint32_t R) { t.poke(R + ModelRecord::named_points, 0xA0800000u); t.point(B, "p1"); },
            "\\[aesk\\] func_8004FBC4: record outside RDRAM at 0xA0800000"},
        Bad{"part_past_the_instance",
            [](BadPoints& t, std::uint32_t B, std::uint32_t) {
                // A one-part instance of the six-part model.
                t.poke_u8(B + ModelInstance::flags + 1, ModelInstance::caller_memory);
                t.point(B, "p3");
            },
            "\\[aesk\\] func_8004FBC4: a part number past the instance's parts: 0x00000002"},
        Bad{"parent_loop",
            [](BadPoints& t, std::uint32_t B, std::uint32_t) {
                // Part 1 now hangs from part 3, so the chain from part 4, where "p5" sits, runs 4,
                // 3, 2, 1, 3, 2 and on without meeting the root. The instance has six parts, which
                // is the 6 in the message.
                t.poke(B + ModelInstance::part(1) + ModelNode::parent, B + ModelInstance::part(3));
                t.point(B, "p5");
            },
            "\\[aesk\\] func_8004FBC4: a parent chain longer than the instance's parts: 0x00000006"},
        Bad{"part_name_past_the_instance",
            [](BadPoints& t, std::uint32_t B, std::uint32_t R) {
                const std::uint32_t names = t.read_u32(R + ModelRecord::part_names);
                // Changes the part number of the table's first entry, "root", to 40, the 0x28 in
                // the message; the name still matches, so the number is what stops the call.
                t.poke_u8(names + PartNameEntry::part, 40);
                t.part(B, "root");
            },
            "\\[aesk\\] func_80050C98: a part number past the instance's parts: 0x00000028"},
        Bad{"cursor_outside_rdram",
            [](BadPoints& t, std::uint32_t B, std::uint32_t) {
                // 0x80800000 is the first address past the 8 MiB of RDRAM; the instance itself is
                // sound, so the cursor alone is at issue.
                t.set_args({B, 0x80800000u});
                t.call(func_800510CC);
            },
            "\\[aesk\\] func_800510CC: record outside RDRAM at 0x80800000"}));

}  // namespace
