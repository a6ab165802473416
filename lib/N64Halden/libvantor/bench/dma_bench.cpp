// Cartridge DMA into RDRAM, 64 KiB and 384 KiB, beside the host memcpy and
// memset of the same bytes at the same host addresses in the same run: the
// image copy the boot and the file reads use, and the zeros a read past the
// image's end lands.
#include <benchmark/benchmark.h>

#include <cstring>

#include "aesk_testing/bench/same_run.h"
#include "aesk_testing/temp_folder.h"
#include "romfixture/romfixture.h"
#include "aesk_testing/vantor/stored_game.h"
#include "vantor/cart.h"
#include "vantor/game_registry.h"
#include "halden/rdram.h"
#include "vantor/rom.h"
#include "halden/translated.h"
#include "veskor/queues.h"

namespace {

constexpr std::uint32_t rom_base = 0x10000000u;
constexpr std::uint32_t queue = 0x80300000u;
constexpr std::uint32_t ring = 0x80300100u;

struct Cartridge {
    aesk_testing::TempFolder folder{"vantor_dma_bench"};
    std::uint8_t* rdram = vantor::reserve_rdram();
    std::vector<std::uint8_t> image;

    Cartridge() {
        vantor::set_user_config_folder(folder.path());
        romfixture::ImageBuilder builder(romfixture::minimum_bootable_size, "aeskyra", 3);
        image = builder.bytes();
        vantor::GameRegistration game;
        game.game_id = "dma.bench";
        ok = vantor::testing::store_fixture_game(builder, game) && vantor::load_stored_rom(game.game_id);
        vantor::begin_game(game.game_id);
        mips::store_u32(rdram, mips::addr(queue + 0x10), 4);
        mips::store_u32(rdram, mips::addr(queue + 0x14), ring);
    }
    ~Cartridge() { vantor::release_rdram(rdram); }

    bool ok = false;
};

// ROM offset and RDRAM address share their offset within a word (the boot
// and file reads do); the RDRAM offset alone is varied by `offset`.
void RomCopy(benchmark::State& state) {
    static Cartridge cart;
    if (!cart.ok) {
        state.SkipWithError("no cartridge image");
        return;
    }
    const std::uint32_t size = static_cast<std::uint32_t>(state.range(0));
    const std::uint32_t offset = static_cast<std::uint32_t>(state.range(1));
    const std::uint32_t target = 0x80100000u + offset, source = 0x1000 + offset;
    const int copies = static_cast<int>((16u << 20) / size);
    aesk_bench::compare_with_reference(
        state, "bytes_per_s", double(copies) * size,
        [&] {
            for (int i = 0; i < copies; ++i) {
                vantor::copy_rom_to_rdram(cart.rdram, target, rom_base + source, size);
                benchmark::ClobberMemory();
            }
        },
        [&] {
            for (int i = 0; i < copies; ++i) {
                std::memcpy(mips::host_address(cart.rdram, mips::addr(target)), cart.image.data() + source, size);
                benchmark::ClobberMemory();
            }
        });
}
BENCHMARK(RomCopy)->ArgNames({"size", "offset"})->Args({64 << 10, 0})->Args({384 << 10, 0})->Args({64 << 10, 1})
    ->Args({384 << 10, 3})->Iterations(15);

void RomReadPastTheEnd(benchmark::State& state) {
    static Cartridge cart;
    if (!cart.ok) {
        state.SkipWithError("no cartridge image");
        return;
    }
    const std::uint32_t size = static_cast<std::uint32_t>(state.range(0));
    const std::uint32_t target = 0x80100001u;
    const std::uint32_t end = rom_base + static_cast<std::uint32_t>(cart.image.size());
    const int copies = static_cast<int>((16u << 20) / size);
    aesk_bench::compare_with_reference(
        state, "bytes_per_s", double(copies) * size,
        [&] {
            for (int i = 0; i < copies; ++i) {
                vantor::do_dma(cart.rdram, static_cast<std::int32_t>(queue), target, end, size, 0);
                benchmark::ClobberMemory();
            }
            veskor::deliver_external_messages(cart.rdram);
        },
        [&] {
            for (int i = 0; i < copies; ++i) {
                std::memset(mips::host_address(cart.rdram, mips::addr(target)), 0, size);
                benchmark::ClobberMemory();
            }
        });
}
BENCHMARK(RomReadPastTheEnd)->ArgName("size")->Arg(64 << 10)->Arg(384 << 10)->Iterations(15);

}  // namespace
