#pragma once
// Fixture of the decoder's tests: the game-image tables planted with the
// values of RFC 1951, the decoder's routines registered for the lookup, a
// game heap behind the default allocation routines, a stream record, and a
// driver that feeds a stream in steps the way the game's file reader does.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "heap/tests/heap_test_support.h"
#include "aesk_testing/translated/inflate_game_tables.h"
#include "heap/heap.h"
#include "inflate/inflate.h"
#include "halden/sections.h"
#include "aesk_testing/vantor/rdram_fixture.h"

namespace inflate_test {

using namespace translated::records;

using namespace translated::inflate;

constexpr std::uint32_t stream = 0x80180000u;
constexpr std::uint32_t version = 0x80180100u;
constexpr std::uint32_t input = 0x80200000u;
constexpr std::uint32_t output = 0x80600000u;
constexpr std::uint32_t arena_start = 0x80800000u;
constexpr std::uint32_t arena_end = 0x81000000u;
constexpr std::uint32_t boot_config = BootConfig::address;

// A zlib stream made by zlib.
struct DeflateOptions {
    int level = 6;
    int window_bits = 15;  // negative: raw deflate
    int strategy = Z_DEFAULT_STRATEGY;
    std::string dictionary = {};
    std::size_t sync_flush_every = 0;  // bytes of input between flush points; 0: none
    int flush = Z_SYNC_FLUSH;
};

inline std::vector<std::uint8_t> deflate_with(const std::vector<std::uint8_t>& data, const DeflateOptions& o) {
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, o.level, Z_DEFLATED, o.window_bits, 8, o.strategy), Z_OK);
    if (!o.dictionary.empty()) {
        deflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(o.dictionary.data()),
                             static_cast<uInt>(o.dictionary.size()));
    }
    std::vector<std::uint8_t> out(deflateBound(&zs, static_cast<uLong>(data.size())) + 64 +
                                  (o.sync_flush_every ? 6 * (data.size() / o.sync_flush_every + 1) : 0));
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    std::size_t step = o.sync_flush_every ? o.sync_flush_every : data.size();
    std::size_t done = 0;
    do {
        std::size_t n = std::min(step, data.size() - done);
        zs.next_in = const_cast<Bytef*>(data.data() + done);
        zs.avail_in = static_cast<uInt>(n);
        done += n;
        int flush = done == data.size() ? Z_FINISH : o.flush;
        int rc = deflate(&zs, flush);
        EXPECT_TRUE(rc == Z_OK || rc == Z_STREAM_END);
    } while (done < data.size());
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Text-like data with repeats near and far, a run, and some noise.
inline std::vector<std::uint8_t> sample_data(std::size_t size, std::uint32_t seed) {
    static const char* words[] = {"mission ", "aeskyra ", "target ", "the ", "of ", "shield ", "engine ", "\n",
                                  "wing ", "0x8002FD90 ", "rendezvous ", "convoy "};
    std::vector<std::uint8_t> out;
    std::uint32_t x = seed * 2654435761u + 1;
    auto next = [&] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    while (out.size() < size) {
        std::uint32_t r = next() % 100;
        if (r < 70) {
            const char* w = words[next() % 12];
            out.insert(out.end(), w, w + std::char_traits<char>::length(w));
        } else if (r < 80) {
            for (int i = next() % 40; i > 0; --i) out.push_back(static_cast<std::uint8_t>(next()));
        } else if (r < 85) {
            out.insert(out.end(), 50 + next() % 400, static_cast<std::uint8_t>(next()));
        } else if (out.size() > 1000) {
            std::size_t from = next() % (out.size() - 300);
            std::size_t len = 3 + next() % 250;
            for (std::size_t i = 0; i < len; ++i) out.push_back(out[from + i]);
        }
    }
    out.resize(size);
    return out;
}

struct Decoded {
    std::vector<std::uint8_t> bytes;
    std::int32_t last = 0;   // result of the last call
    int calls = 0;
    bool check_followed = true;  // check word = Adler-32 of the output after every call
};

class InflateTest : public vantor::testing::RdramTest {
protected:
    void SetUp() override {
        RdramTest::SetUp();
        for (const auto& e : translated::inflate_functions()) vantor::bind_function_address(e.vram, e.function);
        heap_test::use_game_side_queues();
        plant_tables();
        write_cstring(version, "f1.0.4");
        // The boot flag keeps the allocations out of a framebuffer arena.
        write_u32(boot_config_pointer, boot_config);
        write_u32(boot_config + BootConfig::flags, BootConfig::flag_single_framebuffer);
        set_args({0, 0, arena_start, arena_end});
        call(func_80002550);
    }

    void plant_tables() {
        translated::testing::plant_inflate_game_tables(rdram);
    }

    std::uint32_t field(std::uint32_t offset) const { return read_u32(stream + offset); }
    void set_field(std::uint32_t offset, std::uint32_t value) { write_u32(stream + offset, value); }
    std::uint32_t state_field(std::uint32_t offset) const { return read_u32(field(InflateStream::state) + offset); }

    std::int32_t init(int window_bits = 15) {
        if (window_bits == 15) {
            set_args({stream, version, InflateStream::record_size});
            call(func_8002104C);
        } else {
            set_args({stream, static_cast<std::uint32_t>(window_bits), version, InflateStream::record_size});
            call(func_80020E4C);
        }
        return static_cast<std::int32_t>(v0());
    }

    std::int32_t step(std::uint32_t flush = 1) {
        set_args({stream, flush});
        call(zlib_inflate_guess);
        return static_cast<std::int32_t>(v0());
    }

    std::int32_t end() {
        set_args({stream});
        call(func_80020DD4);
        return static_cast<std::int32_t>(v0());
    }

    // Feeds `compressed` in steps of at most in_step bytes into output areas
    // of out_size bytes until the decoder ends, fails or stalls. The stream
    // must be initialised.
    // With one_block, every step is copied to the start of the same input
    // block, as the game's file reader does; otherwise the stream lies whole
    // in RDRAM and the steps follow each other.
    Decoded feed(const std::vector<std::uint8_t>& compressed, std::size_t in_step, std::uint32_t out_size,
                 bool framed = true, int max_stalls = 2, bool one_block = false) {
        if (!one_block) write_bytes(input, compressed);
        set_field(InflateStream::next_in, input);
        set_field(InflateStream::avail_in, 0);
        Decoded d;
        std::uint32_t fed = 0;
        uLong running = adler32(0, nullptr, 0);
        int stalls = 0;
        for (;;) {
            if (field(InflateStream::avail_in) == 0 && fed < compressed.size()) {
                std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(in_step, compressed.size() - fed));
                if (one_block) {
                    // What lay before the block is not stream data.
                    write_bytes(input - 16, std::vector<std::uint8_t>(16, 0xEE));
                    write_bytes(input, compressed.data() + fed, n);
                }
                set_field(InflateStream::next_in, one_block ? input : input + fed);
                set_field(InflateStream::avail_in, n);
                fed += n;
            }
            set_field(InflateStream::next_out, output);
            set_field(InflateStream::avail_out, out_size);
            const std::uint32_t before = field(InflateStream::total_out);
            d.last = step();
            ++d.calls;
            const std::uint32_t produced = field(InflateStream::total_out) - before;
            if (produced != out_size - field(InflateStream::avail_out)) d.check_followed = false;
            auto bytes = read_bytes(output, produced);
            d.bytes.insert(d.bytes.end(), bytes.begin(), bytes.end());
            if (!bytes.empty()) running = adler32(running, bytes.data(), static_cast<uInt>(bytes.size()));
            if (framed && d.last == ok) {
                // Once the last block is done the check word is 1 again while the trailer is read.
                const bool trailer = state_field(InflateState::mode) >= mode_check4;
                if (field(InflateStream::check) != (trailer ? 1u : running)) {
                    if (d.check_followed) ADD_FAILURE() << "call " << d.calls << " mode " << state_field(InflateState::mode) << " check " << field(InflateStream::check) << " want " << running << " out " << d.bytes.size();
                    d.check_followed = false;
                }
            }
            if (d.last != ok) {
                if (d.last != buffer_error || fed == compressed.size()) {
                    if (d.last != buffer_error || ++stalls >= max_stalls) return d;
                }
            }
        }
    }
};

// Allocation and release routines that keep a ledger of the stream's blocks
// and can refuse one allocation, over the default routines.

inline constexpr std::uint32_t recording_alloc = 0x80F00000u;
inline constexpr std::uint32_t recording_release = 0x80F00010u;

struct Ledger {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> asked;  // count, size
    std::vector<std::uint32_t> live;
    std::vector<std::uint32_t> released;  // in release order
    int fail_at = -1;  // index of the allocation that gives 0
};

inline Ledger ledger;

inline void recording_alloc_routine(std::uint8_t* rdram, RegisterContext* ctx) {
    ledger.asked.push_back({mips::lo32(ctx->r[mips::a1]), mips::lo32(ctx->r[mips::a2])});
    if (static_cast<int>(ledger.asked.size()) - 1 == ledger.fail_at) {
        ctx->r[mips::v0] = 0;
        return;
    }
    func_80023EA0(rdram, ctx);
    if (ctx->r[mips::v0] != 0) ledger.live.push_back(mips::lo32(ctx->r[mips::v0]));
}

inline void recording_release_routine(std::uint8_t* rdram, RegisterContext* ctx) {
    auto it = std::find(ledger.live.begin(), ledger.live.end(), mips::lo32(ctx->r[mips::a1]));
    EXPECT_NE(it, ledger.live.end()) << "release of a block not handed out";
    if (it != ledger.live.end()) ledger.live.erase(it);
    ledger.released.push_back(mips::lo32(ctx->r[mips::a1]));
    alSndpDelete(rdram, ctx);
}

class InflateMemoryTest : public InflateTest {
protected:
    void SetUp() override {
        InflateTest::SetUp();
        ledger = {};
        vantor::bind_function_address(recording_alloc, recording_alloc_routine);
        vantor::bind_function_address(recording_release, recording_release_routine);
        set_field(InflateStream::alloc_routine, recording_alloc);
        set_field(InflateStream::release_routine, recording_release);
    }
};

}  // namespace inflate_test
