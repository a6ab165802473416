// Sound banks over the real registries: what an install enters and a
// removal takes out, the stack of 128, the single steps, the sample base,
// and bad banks refused whole with a message.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "music/music.h"
#include "music/music_banks.h"
#include "music/tests/music_bank_writer.h"
#include "aesk_testing/translated/music_sequence_writer.h"
#include "records/sound_banks.h"
#include "aesk_testing/translated/sound_fixture.h"

using namespace translated::records;
using bank_test::BankSpec;
using bank_test::PoolObject;

namespace {

// The bank file, object pool and sample directory are laid 0x10000 bytes apart, so none of them
// may grow past 64 KiB without running into the next. The refusal messages expected below spell
// out file_at and pool_at in their text, for example 0x80530010, so a change of address has to be
// carried into those strings too.
constexpr std::uint32_t file_at = 0x80520000u, pool_at = 0x80530000u, directory_at = 0x80540000u;
// A sample's final address is this base plus its directory offset, so sample 6 at offset 0x2000
// ends up at 0x80602000.
constexpr std::uint32_t sample_base = 0x80600000u;
// Used in two ways: sample() returns it for an id that is not registered, and a failed song start
// is expected to answer with it.
constexpr std::uint32_t none = 0xFFFFFFFFu;

class Banks : public sound_test::SoundTest {
protected:
    // A pool of macros 10-13, curves 20-21, key maps 30-31 and layer lists
    // 40-41 (2 and 3 layers); samples 5, 6 and 7 in the directory.
    void SetUp() override {
        SoundTest::SetUp();
        lay_data();
    }
    // Kept apart from SetUp because the bad-bank cases damage the pool itself and must lay it
    // afresh before the next case.
    void lay_data() {
        // pool.objects is indexed first by kind (0 macros, 1 curves, 2 key maps, 3 layer lists)
        // and then by position in these lists, not by id: macro 12 is objects[0][2] and curve 21
        // is objects[1][1].
        pool = bank_test::lay_pool(rdram, pool_at,
                                    {{{10, {1, 2, 3, 4}}, {11, {}}, {12, {5, 6, 7, 8, 9, 10, 11, 12}}, {13, {}}},
                                     {{20, {1}}, {21, {2}}},
                                     {{30, {3}}, {31, {4}}},
                                     {bank_test::layer_object(40, 2), bank_test::layer_object(41, 3)}});
        // Each pair is a sample id and its offset from the sample base.
        bank_test::lay_directory(rdram, directory_at, {{5, 0x100}, {6, 0x2000}, {7, 0x30}});
    }

    // Install (a0 file, a1 id, a2 base, a3 directory, sp+16 pool) and removal.
    std::uint32_t install(std::uint32_t id, std::uint32_t base = sample_base, std::uint32_t file = file_at,
                          std::uint32_t the_pool = pool_at) {
        // Answers 1 when the bank went in and 0 when it was refused. The pool is the fifth
        // argument, so it travels in the second list, which goes on the stack. File, base and pool
        // can be overridden so that the refusal cases can pass bad ones.
        return v0_of(func_80084290, {file, id, base, directory_at}, {the_pool});
    }
    // Takes no id, because a removal acts on the top of the stack. It answers 1 when a bank came
    // off and 0 when the stack was empty or the removal was refused.
    std::uint32_t remove() { return v0_of(func_80084624, {}); }

    // The lookups by id give the address of the object inside the pool, or 0 when the id is not
    // registered, so a test can compare them with pool.objects directly.
    std::uint32_t macro(std::uint32_t id) { return v0_of(func_800894F8, {id}); }
    std::uint32_t curve(std::uint32_t id) { return v0_of(func_80089830, {id}); }
    std::uint32_t key_map(std::uint32_t id) { return v0_of(func_80089890, {id}); }
    // The layer list's address and its count.
    std::pair<std::uint32_t, std::uint32_t> layer_list(std::uint32_t id) {
        // The marker value keeps a count left in scratch by an earlier lookup from passing for the
        // answer of this one.
        write_u16(scratch, 0xEEEE);
        const std::uint32_t at = v0_of(func_800898F0, {id, scratch});
        return {at, read_u16(scratch)};
    }
    // The sample's description word and its address; {none, 0} when absent.
    std::pair<std::uint32_t, std::uint32_t> sample(std::uint32_t id) {
        // Here a nonzero answer means the id is absent, the opposite sense to the address lookups
        // above. On success the description has been written to scratch.
        if (v0_of(func_80089774, {id, scratch}) != 0) return {none, 0};
        return {read_u32(scratch + SoundSampleDescriptor::tuning), read_u32(scratch + SoundSampleDescriptor::second)};
    }
    // Gives the address of the effect's entry inside its table, or 0 when no registered table
    // holds the id.
    std::uint32_t effect(std::uint32_t id) { return v0_of(func_80089970, {id}); }
    std::uint32_t banks() { return read_u16(SoundBankStack::count); }

    // Every registry's count, the bank stack and its table: what a refused
    // call must leave as it was.
    std::vector<std::uint32_t> state() {
        // The snapshot has 135 words: six registry counts, the bank count and 128 stack slots. Of
        // the registries it holds the counts and not the entries.
        std::vector<std::uint32_t> s;
        for (const std::uint32_t at : {SoundRegistries::macro_count, SoundRegistries::sample_count, SoundRegistries::curve_count,
                                       SoundRegistries::key_map_count, SoundRegistries::layer_count,
                                       SoundRegistries::effect_table_count})
            s.push_back(read_u32(at));
        s.push_back(banks());
        // Reads the slots above the current count as well, so a refused install that had already
        // written its chunk address into the next slot would show up.
        for (std::uint32_t k = 0; k < SoundBankStack::capacity; ++k) s.push_back(read_u32(SoundBankStack::slot(k)));
        return s;
    }

    // Shared by layer_list() and sample(), which both copy their results out before they return,
    // so one lookup may overwrite the other's data.
    static constexpr std::uint32_t scratch = 0x80480000u;
    bank_test::Pool pool;
};

// Names ids that exist together with some that do not: macro 99, sample 77 and curve 98 are in
// neither pool nor directory. The ids are also out of ascending order, so an install that relied
// on sorted lists would miss some. Of each effect's numbers, the first is the effect id and the
// second the sound it starts: effect 3 starts sound 10.
BankSpec effect_bank(std::uint16_t id) {
    BankSpec b;
    b.id = id;
    b.type = SoundBankChunk::effect_bank;
    b.macros = {12, 10, 99};
    b.samples = {6, 5, 77};
    b.curves = {21, 98};
    b.key_maps = {30};
    b.layer_lists = {41, 40};
    b.effects = {{3, 10, 4, 50, 100, 64, 60}, {8, 12, 2, 40, 90, 32, 62}};
    return b;
}

TEST_F(Banks, InstallEntersWhatThePoolAndDirectoryHoldAndRemoveTakesItOut) {
    run([&] {
        // The chunks come back in file order. Bank 7 is the second one, so the install has to step
        // over bank 1 to find it and must not enter bank 1's macro 13.
        const std::vector<std::uint32_t> chunks =
            bank_test::lay_bank_file(rdram, file_at, {BankSpec{.id = 1, .macros = {13}}, effect_bank(7)});
        ASSERT_EQ(install(7), 1u);
        EXPECT_EQ(banks(), 1u);
        // A stack slot holds the address of the bank's chunk, not its id, so the bank data must
        // stay in place for as long as the bank is installed.
        EXPECT_EQ(read_u32(SoundBankStack::slot(0)), chunks[1]);
        // Ids the pool or directory lacks (99, 77, 98) are left out.
        EXPECT_EQ(read_u32(SoundRegistries::macro_count), 2u);
        EXPECT_EQ(macro(12), pool.objects[0][2]);
        EXPECT_EQ(macro(10), pool.objects[0][0]);
        EXPECT_EQ(macro(13), 0u) << "bank 1's macro";
        EXPECT_EQ(read_u32(SoundRegistries::sample_count), 2u);
        // The address is 0x80600000 + 0x100 = 0x80600100, the base plus the offset laid in the
        // directory.
        EXPECT_EQ(sample(5), std::make_pair(0x5A000005u, sample_base + 0x100));
        EXPECT_EQ(sample(6), std::make_pair(0x5A000006u, sample_base + 0x2000));
        EXPECT_EQ(sample(7).first, none);
        EXPECT_EQ(read_u32(SoundRegistries::curve_count), 1u);
        EXPECT_EQ(curve(21), pool.objects[1][1]);
        EXPECT_EQ(key_map(30), pool.objects[2][0]);
        EXPECT_EQ(key_map(31), 0u);
        EXPECT_EQ(layer_list(41), std::make_pair(pool.objects[3][1], 3u));
        EXPECT_EQ(layer_list(40), std::make_pair(pool.objects[3][0], 2u));
        // The effect table lies in the bank; its entries start on bus 31.
        const std::uint32_t first = effect(3);
        // An assertion rather than an expectation, because the checks below read memory relative
        // to this address.
        ASSERT_NE(first, 0u);
        EXPECT_GT(first, chunks[1]);
        // The first word of a chunk is its size, so the two comparisons together place the entry
        // between the chunk's start and its end.
        EXPECT_LT(first, chunks[1] + read_u32(chunks[1]));
        EXPECT_EQ(read_u16(first + EffectEntry::sound_id), 10u);
        EXPECT_EQ(read_u8(first + EffectEntry::start_argument), EffectEntry::added_start_argument);
        // Effect 8 is the second entry of the table, so it lies exactly one entry size after
        // effect 3.
        EXPECT_EQ(effect(8), first + EffectEntry::size);

        ASSERT_EQ(remove(), 1u);
        EXPECT_EQ(banks(), 0u);
        // One installed bank accounts for everything in the registries here, so each count has to
        // return to zero, the effect tables included.
        for (const std::uint32_t at : {SoundRegistries::macro_count, SoundRegistries::sample_count, SoundRegistries::curve_count,
                                       SoundRegistries::key_map_count, SoundRegistries::layer_count,
                                       SoundRegistries::effect_table_count})
            EXPECT_EQ(read_u32(at), 0u) << std::hex << at;
        EXPECT_EQ(remove(), 0u) << "the stack is empty";
    });
}

TEST_F(Banks, TheStackHoldsOneHundredAndTwentyEightBanks) {
    run([&] {
        const std::vector<std::uint32_t> chunks =
            bank_test::lay_bank_file(rdram, file_at, {BankSpec{.id = 2, .macros = {11}}, BankSpec{.id = 3}});
        // Even steps install bank 2 and odd steps bank 3, 64 times each, which also shows that a
        // bank may be on the stack more than once. Step 127 is odd, so the top slot must hold bank
        // 3's chunk.
        for (std::uint32_t k = 0; k < SoundBankStack::capacity; ++k) ASSERT_EQ(install(k % 2 ? 3 : 2), 1u) << k;
        const std::vector<std::uint32_t> full = state();
        EXPECT_EQ(banks(), 128u);
        EXPECT_EQ(read_u32(SoundBankStack::slot(127)), chunks[1]);
        // The stack is full, so this install must answer 0 and leave the snapshot just as it was,
        // macro 11's registration included.
        EXPECT_EQ(install(2), 0u) << "the 129th";
        EXPECT_EQ(state(), full);
        EXPECT_EQ(install(4), 0u) << "no chunk with the id";
        // Macro 11 stays until the last bank that names it goes.
        for (std::uint32_t k = 0; k < SoundBankStack::capacity - 1; ++k) ASSERT_EQ(remove(), 1u) << k;
        EXPECT_EQ(macro(11), pool.objects[0][1]);
        EXPECT_EQ(remove(), 1u);
        EXPECT_EQ(macro(11), 0u);
        EXPECT_EQ(remove(), 0u);
        EXPECT_EQ(banks(), 0u);
    });
}

TEST_F(Banks, ARemovalTakesOutOnlyTheMostRecentBanksEntries) {
    run([&] {
        BankSpec first = effect_bank(7);
        // Shares macro 10, sample 5 and layer list 40 with the first bank and brings macro 11,
        // sample 7, curve 20, key map 31 and effect 9 of its own. After the removal the shared
        // entries must remain and its own must be gone.
        BankSpec second{.id = 8, .type = SoundBankChunk::effect_bank, .macros = {10, 11}, .samples = {7, 5},
                        .curves = {20}, .key_maps = {31}, .layer_lists = {40}, .effects = {{9, 11, 1, 1, 1, 1, 1}}};
        bank_test::lay_bank_file(rdram, file_at, {first, second});
        ASSERT_EQ(install(7), 1u);
        ASSERT_EQ(install(8), 1u);
        EXPECT_NE(effect(9), 0u);
        // Bank 8 was installed last, so it is the one that goes.
        ASSERT_EQ(remove(), 1u);
        EXPECT_EQ(banks(), 1u);
        EXPECT_EQ(macro(10), pool.objects[0][0]) << "both banks name it";
        EXPECT_EQ(macro(11), 0u);
        EXPECT_EQ(macro(12), pool.objects[0][2]);
        EXPECT_EQ(sample(5).second, sample_base + 0x100);
        EXPECT_EQ(sample(7).first, none);
        EXPECT_EQ(curve(20), 0u);
        EXPECT_EQ(curve(21), pool.objects[1][1]);
        EXPECT_EQ(key_map(31), 0u);
        EXPECT_EQ(layer_list(40).first, pool.objects[3][0]);
        EXPECT_EQ(effect(9), 0u);
        // Effect 3 lies in bank 7's own table, which has to stay registered when bank 8's table is
        // taken out.
        EXPECT_NE(effect(3), 0u);
    });
}

// A base outside RDRAM and the cartridge goes through the engine's address
// callback; the two others are used as they are.
int mapped = 0;
// Has the form of a translated function: the argument comes in a0 of the register context and the
// answer goes out in v0. It counts its calls so that the test can tell one resolution per install
// from one per sample.
void map_plus(std::uint8_t*, RegisterContext* ctx) {
    ++mapped;
    // Turns 0x00700000 into 0x80700000. The sum is taken in 32 bits and then sign-extended, the
    // form a 32-bit value has in a 64-bit MIPS register.
    ctx->r[mips::v0] = mips::sx32(mips::lo32(ctx->r[mips::a0]) + 0x80000000u);
}

TEST_F(Banks, TheSampleBaseIsResolvedOnce) {
    constexpr std::uint32_t map_code = 0x80710050u;
    // The callback table holds addresses inside the emulated machine, so the host function first
    // has to be bound to such an address before the table can point at it.
    vantor::bind_function_address(map_code, map_plus);
    write_u32(AudioDriver::callbacks + AudioCallbackTable::slot(AudioCallbackTable::map_address), map_code);
    run([&] {
        bank_test::lay_bank_file(rdram, file_at, {BankSpec{.id = 1, .samples = {5, 6}}});
        // Each row is the base passed in, the base expected after resolving and the number of
        // callback calls. The bank has two samples, yet the first row expects a single call, so
        // the base must be resolved before the samples are walked.
        for (const auto& [base, expected, calls] : std::vector<std::tuple<std::uint32_t, std::uint32_t, int>>{
                 {0x00700000u, 0x80700000u, 1}, {0xB0100000u, 0xB0100000u, 0}, {0x80610000u, 0x80610000u, 0}}) {
            // The counter is a global that keeps its value between rows, so it is cleared before
            // each install.
            mapped = 0;
            ASSERT_EQ(install(1, base), 1u);
            EXPECT_EQ(sample(6).second, expected + 0x2000) << std::hex << base;
            EXPECT_EQ(mapped, calls) << std::hex << base;
            // Takes the bank off again, so the next row enters the samples anew with its own base.
            ASSERT_EQ(remove(), 1u);
        }
    });
}

TEST_F(Banks, TheSingleStepsAddWhatTheirListNames) {
    constexpr std::uint32_t lists = 0x80550000u;
    run([&] {
        bank_test::Bytes ids;
        // Four lists back to back, each closed by 0xFFFF, two bytes an id: curves at +0, key maps
        // at +8, layer lists at +12 and samples at +16. Curve 97 is not in the pool and must be
        // skipped without ending the list, since curve 20 comes after it.
        for (const std::uint32_t id : {21u, 97u, 20u, 0xFFFFu, 31u, 0xFFFFu, 41u, 0xFFFFu, 7u, 6u, 0xFFFFu}) ids.u16(id);
        bank_test::lay(rdram, lists, ids);
        v0_of(func_80084A60, {lists, pool_at});
        v0_of(func_80084B10, {lists + 8, pool_at});
        v0_of(func_80084BC0, {lists + 12, pool_at});
        // Samples come from the directory rather than the pool, so this step takes a base and a
        // directory where the other three take the pool.
        v0_of(func_80084C74, {lists + 16, sample_base, directory_at});
        EXPECT_EQ(curve(21), pool.objects[1][1]);
        EXPECT_EQ(curve(20), pool.objects[1][0]);
        EXPECT_EQ(read_u32(SoundRegistries::curve_count), 2u);
        EXPECT_EQ(key_map(31), pool.objects[2][1]);
        EXPECT_EQ(layer_list(41), std::make_pair(pool.objects[3][1], 3u));
        EXPECT_EQ(sample(7).second, sample_base + 0x30);
        EXPECT_EQ(sample(6).second, sample_base + 0x2000);
        // These steps write straight to the registry of their own kind; none of the lists held
        // macros, so that count must still be zero.
        EXPECT_EQ(read_u32(SoundRegistries::macro_count), 0u);

        constexpr std::uint32_t table = 0x80560000u;
        // An effect table starts with a 16-bit entry count, and its entries begin 4 bytes in. Only
        // the ids are filled in, which is enough for the lookup.
        write_u16(table, 2);
        write_u16(table + 4 + EffectEntry::effect_id, 4);
        write_u16(table + 4 + EffectEntry::size + EffectEntry::effect_id, 6);
        // The first argument, 12, names the table, and the removal below finds it again by that
        // number.
        v0_of(func_80084D3C, {12, table});
        EXPECT_EQ(effect(6), table + 4 + EffectEntry::size);
        v0_of(func_80084D60, {12});
        EXPECT_EQ(effect(6), 0u);
        EXPECT_EQ(read_u32(SoundRegistries::effect_table_count), 0u);
    });
}

TEST_F(Banks, NothingHappensWhileTheAudioIsNotInitialised) {
    run([&] {
        bank_test::lay_bank_file(rdram, file_at, {effect_bank(7)});
        ASSERT_EQ(install(7), 1u);
        const std::vector<std::uint32_t> before = state();
        // The flag is cleared only after a successful install, so the refused removal has a bank
        // it could have taken, and an unchanged snapshot says something.
        write_u8(AudioDriver::initialised, 0);
        EXPECT_EQ(install(7), 0u);
        EXPECT_EQ(remove(), 0u);
        EXPECT_EQ(state(), before);
        // The count is set by hand and the flag is still 0, so the call below has to empty the
        // stack without depending on the audio being initialised.
        write_u16(SoundBankStack::count, 3);
        v0_of(func_80084908, {});
        EXPECT_EQ(banks(), 0u) << "start-up empties the stack";
    });
}

// A bank from game data or a mod that cannot be read as it says is refused
// whole: a line names the fault, and the registries and the stack stay.
struct BadBank {
    const char* what;
    // Runs after the bank and the pool have been laid. It gets the chunk's address and damages
    // just one thing, so the message can be matched to one cause.
    std::function<void(std::uint8_t* rdram, std::uint32_t chunk)> spoil;
    // The text expected after the function's name. Some entries stop in the middle of an address,
    // where the rest depends on how the writer laid out the bank.
    const char* message;
};

TEST_F(Banks, BadBanksAreRefusedWholeWithAMessage) {
    constexpr std::uint32_t kind = SoundBankChunk::bank_type, macros = SoundBankChunk::macro_ids;
    const auto w32 = [](std::uint8_t* r, std::uint32_t at, std::uint32_t v) { mips::store_u32(r, mips::addr(at), v); };
    const auto w16 = [](std::uint8_t* r, std::uint32_t at, std::uint32_t v) { mips::sh(r, mips::addr(at), v); };
    // Offsets in a bank count from 8 bytes into the chunk, so 0xFFFFFFF8 + 8 wraps round to 0, and
    // a check on the wrapped sum alone would let it through. The size case stores 0x1C, that is
    // 28, against a header of 32 bytes. The pool's second word is the offset of its curve chain:
    // 0x80530000 + 0x30000000 gives the 0xB0530000 in the message.
    const BadBank cases[] = {
        {"an unknown kind", [&](std::uint8_t* r, std::uint32_t c) { w16(r, c + kind, 7); }, "bank 7 at 0x80520000 is of unknown kind 7"},
        {"a list offset past the bank", [&](std::uint8_t* r, std::uint32_t c) { w32(r, c + macros, 0x10000); },
         "the sound macro offset 0x10000 of bank 7 lies outside the bank"},
        {"a list offset that wraps", [&](std::uint8_t* r, std::uint32_t c) { w32(r, c + SoundBankChunk::curve_ids, 0xFFFFFFF8u); },
         "the curve offset 0xFFFFFFF8 of bank 7 lies outside the bank"},
        {"a list without its end",
         [&](std::uint8_t* r, std::uint32_t c) {
             const std::uint32_t size = mips::load_u32(r, mips::addr(c));
             // Taking off the 8 bytes that offsets skip puts the list at size - 2, so it has room
             // for exactly one id before the bank ends.
             w32(r, c + SoundBankChunk::layer_list_ids, size - 2 - 8);
             // That one id is a real layer list rather than 0xFFFF, so reading on for the end mark
             // would leave the bank.
             w16(r, c + size - 2, 40);
         },
         "the layer list id list at 0x805200"},
        {"a size shorter than the header", [&](std::uint8_t* r, std::uint32_t c) { w32(r, c, 0x1C); },
         "bank 7 at 0x80520000 has size 28, shorter than its 0x20-byte header"},
        {"an effect table longer than the bank",
         [&](std::uint8_t* r, std::uint32_t c) {
             // The table's first halfword is its entry count, and 500 entries need far more room
             // than the two the bank was laid with.
             w16(r, c + mips::load_u32(r, mips::addr(c + SoundBankChunk::effect_table)) + 8, 500);
         },
         "the effect table of bank 7 at 0x805200"},
        {"a pool object of size 0", [&](std::uint8_t* r, std::uint32_t) { w32(r, pool_at + 0x10, 0); },
         "the sound macro object at 0x80530010 has size 0, which reaches no next object"},
        {"a pool chain that leaves RDRAM", [&](std::uint8_t* r, std::uint32_t) { w32(r, pool_at + 4, 0x30000000u); },
         "the curve chain of the object pool at 0x80530000 leaves RDRAM at 0xB0530000"},
        {"a layer list with more layers than bytes",
         [&](std::uint8_t* r, std::uint32_t) {
             // pool.objects points at the layers, so the object's start is found by stepping back
             // over the part before them. The list was laid with 3 layers and now claims 900.
             w16(r, pool.objects[3][1] - SoundObjectPool::layers + SoundObjectPool::layer_count, 900);
         },
         "layer list 41 at 0x"},
    };
    run([&] {
        for (const BadBank& c : cases) {
            SCOPED_TRACE(c.what);
            // Undoes what the previous case did to the pool; laying the bank file again does the
            // same for the bank.
            lay_data();
            const std::vector<std::uint32_t> chunks = bank_test::lay_bank_file(rdram, file_at, {effect_bank(7)});
            c.spoil(rdram, chunks[0]);
            // Taken after the damage and before the install, so it can differ afterwards only
            // through what the install did.
            const std::vector<std::uint32_t> before = state();
            testing::internal::CaptureStderr();
            EXPECT_EQ(install(7), 0u);
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_NE(err.find(std::string("[aesk] func_80084290: ") + c.message), std::string::npos) << err;
            EXPECT_NE(err.find("; the bank is not installed"), std::string::npos) << err;
            // Several faults sit behind lists that are in order, so an install that entered
            // objects while still checking would leave a changed count here.
            EXPECT_EQ(state(), before);
        }
    });
}

TEST_F(Banks, BadFilesDirectoriesAndListsAreRefusedWithAMessage) {
    struct Case {
        const char* what;
        // Each case returns a value that must be 0: the answer of an install or removal, or a
        // registry count where the step's own answer is not looked at.
        std::function<std::uint32_t()> call;
        const char* message;
    };
    // The first address past RDRAM. Cases that need data to run off the end place it in the last
    // few bytes below this.
    constexpr std::uint32_t rdram_end = 0xA0000000u;
    const Case cases[] = {
        {"a chunk of size 0 before the bank",
         [&] {
             const auto chunks = bank_test::lay_bank_file(rdram, file_at, {BankSpec{.id = 1}, BankSpec{.id = 2}});
             // A chunk's size is also the step to the next chunk, so with size 0 a search for bank
             // 2 would stay on bank 1 for good.
             write_u32(chunks[0], 0);
             return install(2);
         },
         "func_80084290: the chunk at 0x80520000 of the bank file has size 0, which reaches no next chunk; the bank is not installed"},
        {"a file that leaves RDRAM",
         [&] {
             // A chunk at 0x9FFFFFF0 with size 0x40 puts the next one at 0xA0000030, the address
             // in the message. Its id is 1 while the install asks for 2, so the search has to take
             // that step.
             write_u32(rdram_end - 16, 0x40);
             write_u16(rdram_end - 12, 1);
             return install(2, sample_base, rdram_end - 16);
         },
         "func_80084290: the bank file at 0x9FFFFFF0 leaves RDRAM at 0xA0000030 before its end"},
        {"a pool outside RDRAM",
         [&] {
             bank_test::lay_bank_file(rdram, file_at, {BankSpec{.id = 1, .macros = {10}}});
             return install(1, sample_base, file_at, 0x7F000000u);
         },
         "func_80084290: the object pool at 0x7F000000 lies outside RDRAM; the bank is not installed"},
        {"a directory without its end",
         [&] {
             // Filled with 1, each id here reads as 0x0101, which is neither sample 5 nor the end
             // mark 0xFFFF, so the search runs on to the end of memory.
             for (std::uint32_t k = 0; k < 24; ++k) write_u8(rdram_end - 24 + k, 1);
             bank_test::lay_bank_file(rdram, file_at, {BankSpec{.id = 1, .samples = {5}}});
             // Calls the function directly because install() has the directory address built in.
             return v0_of(func_80084290, {file_at, 1, sample_base, rdram_end - 24}, {pool_at});
         },
         "func_80084290: the sample directory at 0x9FFFFFE8 runs out of RDRAM at 0xA0000000 without its end 0xFFFF"},
        {"a single step's list without its end",
         [&] {
             // Curve 20 exists in the pool, so a count of 0 afterwards shows that an id read
             // before the fault was not entered either.
             write_u16(rdram_end - 2, 20);
             v0_of(func_80084A60, {rdram_end - 2, pool_at});
             return read_u32(SoundRegistries::curve_count);
         },
         "func_80084A60: the curve id list at 0x9FFFFFFE runs past the end of RDRAM at 0xA0000000 without its end 0xFFFF; no curve is added"},
        {"an effect table past RDRAM",
         [&] {
             // The count takes the first 4 of the last 8 bytes together with its padding, which
             // leaves 4 bytes for three entries.
             write_u16(rdram_end - 8, 3);
             v0_of(func_80084D3C, {1, rdram_end - 8});
             return read_u32(SoundRegistries::effect_table_count);
         },
         "func_80084D3C: the effect table at 0x9FFFFFF8 holds 3 entries, more than RDRAM has room for; the effect table is not added"},
        {"a removal of a bank spoilt since its install",
         [&] {
             // The bank stays on the stack when this case ends, so a case added after it would
             // start with one bank installed.
             const auto chunks = bank_test::lay_bank_file(rdram, file_at, {BankSpec{.id = 1, .macros = {10}}});
             EXPECT_EQ(install(1), 1u);
             // The removal reads the bank's data again to learn what to take out, so damage done
             // after the install has to be caught there as well.
             write_u16(chunks[0] + SoundBankChunk::bank_type, 9);
             const std::uint32_t removed = remove();
             EXPECT_EQ(banks(), 1u);
             EXPECT_EQ(macro(10), pool.objects[0][0]);
             return removed;
         },
         "func_80084624: bank 1 at 0x80520000 is of unknown kind 9; the bank stays installed"},
    };
    run([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            testing::internal::CaptureStderr();
            EXPECT_EQ(c.call(), 0u);
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_NE(err.find(std::string("[aesk] ") + c.message), std::string::npos) << err;
        }
    });
}

// A music bank 4 of two melodic instruments and one percussion instrument
// with program sets 3 and 6, and an effect bank 5.
class SongStarts : public Banks {
protected:
    static constexpr std::uint32_t sequence_at = 0x80570000u;

    void lay_banks() {
        BankSpec music{.id = 4};
        // Each instrument starts with sound id, priority and voice limit and ends with its program
        // number. Programs 1 and 2 lead to sounds 100 and 101.
        music.melodic = {{100, 40, 4, 0, 1}, {101, 41, 5, 0xFF, 2}};
        music.percussion = {{200, 42, 6, 9, 5}};
        bank_test::ProgramSetSpec three{.id = 3};
        // The preset for channel 0 begins with program 2, which selects the instrument with sound
        // 101, priority 41 and limit 5.
        three.presets[0] = {2, 90, 20, 5, 6};
        bank_test::ProgramSetSpec six{.id = 6};
        six.presets[9] = {5, 70, 30, 0, 0};
        music.program_sets = {three, six};
        // The music bank is chunks[0], which table() and the damaging cases below rely on.
        chunks = bank_test::lay_bank_file(rdram, file_at, {music, effect_bank(5)});
        music_test::Sequence sequence;
        sequence.track(0, {music_test::play(0, sequence.pattern({{music_test::rest(0), music_test::end_of_stream()}})),
                           music_test::end_at(384)});
        const std::vector<std::uint8_t> bytes = sequence.bytes();
        for (std::uint32_t k = 0; k < bytes.size(); ++k) write_u8(sequence_at + k, bytes[k]);
        v0_of(func_8007DBF8, {});
    }
    // Where header word `field` of the music bank points.
    std::uint32_t table(std::uint32_t field) { return chunks[0] + read_u32(chunks[0] + field) + SoundBankChunk::table_skip; }
    std::uint32_t start(std::uint32_t bank, std::uint32_t set) { return v0_of(func_800847E8, {bank, set, sequence_at, 0}); }

    std::vector<std::uint32_t> chunks;
};

// The instrument word as a player keeps it: packed(101, 41, 5) is 0x00652905. Priority and limit
// must each fit in 8 bits, or they would spill into the field above.
std::uint32_t packed(std::uint32_t id, std::uint32_t priority, std::uint32_t limit) { return id << 16 | priority << 8 | limit; }

TEST_F(SongStarts, ASongStartsWithTheBanksInstrumentsAndProgramSet) {
    run([&] {
        lay_banks();
        ASSERT_EQ(install(5), 1u);
        // The music bank goes on top of an effect bank, and the song start has to pick it by its
        // id.
        ASSERT_EQ(install(4), 1u);
        const std::uint32_t handle = start(4, 3);
        // Handle 0 is a good answer, the first player's; failure is 0xFFFFFFFF, so a test for
        // nonzero would be wrong here.
        ASSERT_EQ(handle, 0u);
        const std::uint32_t player = MusicPlayer::at(0);
        EXPECT_EQ(read_u32(player + MusicPlayer::melodic_table), table(SoundBankChunk::melodic_instruments));
        EXPECT_EQ(read_u32(player + MusicPlayer::percussion_table), table(SoundBankChunk::percussion_instruments));
        EXPECT_EQ(read_u32(player + MusicPlayer::sequence), sequence_at);
        // Program set 3 gives channel 0 program 2; percussion keeps its own.
        EXPECT_EQ(read_u32(player + MusicPlayer::instrument(0)), packed(101, 41, 5));
        EXPECT_EQ(read_u32(player + MusicPlayer::instrument(9)), packed(200, 42, 6));
        EXPECT_EQ(read_u32(AudioDriver::lock_nesting), 0u) << "the lock was given back";

        // The second start takes the lock only when told the caller has none.
        call(func_80081380);
        // The last argument, on the stack, tells whether the caller already holds the lock. With 1
        // the nesting must still be 1 afterwards, which is the caller's own hold; with 0 below,
        // the function takes the lock and gives it back itself.
        EXPECT_EQ(v0_of(func_80084914, {4, 6, sequence_at, 0}, {1}), 1u);
        EXPECT_EQ(read_u32(AudioDriver::lock_nesting), 1u);
        call(func_800813C8);
        EXPECT_EQ(v0_of(func_80084914, {4, 6, sequence_at, 0}, {0}), 2u);
        EXPECT_EQ(read_u32(AudioDriver::lock_nesting), 0u);
    });
}

TEST_F(SongStarts, ASongStartThatFindsNoMusicBankOrProgramSetAnswersMinusOne) {
    struct Case {
        const char* what;
        std::function<std::uint32_t()> call;
        const char* message;  // nullptr: none
    };
    const Case cases[] = {
        {"no bank installed", [&] { return start(4, 3); }, nullptr},
        {"an effect bank", [&] { install(5); return start(5, 3); }, nullptr},
        {"a bank not installed", [&] { install(5); return start(4, 3); }, nullptr},
        {"no such program set", [&] { install(4); return start(4, 7); }, nullptr},
        {"audio not initialised",
         [&] {
             install(4);
             write_u8(AudioDriver::initialised, 0);
             return start(4, 3);
         },
         nullptr},
        {"a melodic table without its end",
         [&] {
             // The damage comes after the install, so it is the song start that has to notice it
             // when it reads the installed bank's tables.
             install(4);
             const std::uint32_t size = read_u32(chunks[0]);
             // Adding the 8 bytes that offsets skip, the table starts at size - 8, with room for a
             // single entry. Its program is set to 3 so that it does not read as the table's end.
             write_u32(chunks[0] + SoundBankChunk::melodic_instruments, size - 8 - 8);
             write_u8(chunks[0] + size - 8 + InstrumentEntry::program, 3);
             return start(4, 3);
         },
         "func_800847E8: the melodic instrument table of bank 4 at 0x"},
        {"a program-set list past the bank",
         [&] {
             install(4);
             write_u32(chunks[0] + SoundBankChunk::program_sets, 0x7FFF0000u);
             return start(4, 3);
         },
         "func_800847E8: the program-set list offset 0x7FFF0000 of bank 4 lies outside the bank"},
    };
    run([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // The flag has to come back before the banks are removed: a removal answers 0 while
            // the audio is not initialised, and the loop below would stop with the last case's
            // bank still installed.
            write_u8(AudioDriver::initialised, 1);
            while (remove() == 1) {
            }
            // Comes after the removals, because a removal reads the bank where it lies and this
            // writes a fresh one in the same place.
            lay_banks();
            testing::internal::CaptureStderr();
            EXPECT_EQ(c.call(), none);
            const std::string err = testing::internal::GetCapturedStderr();
            if (c.message != nullptr) {
                EXPECT_NE(err.find(std::string("[aesk] ") + c.message), std::string::npos) << err;
            }
            // A start that fails must not keep a player, or repeated failures would use up the few
            // there are.
            for (std::uint32_t n = 0; n < MusicPlayer::count; ++n) EXPECT_EQ(read_u8(MusicPlayer::at(n) + MusicPlayer::free), 1u);
        }
    });
}

}  // namespace
