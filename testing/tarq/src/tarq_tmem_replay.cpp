/*
 * Runs a list of commands through the interpreter and rebuilds texture memory from the loads it
 * recorded, so that tests can look at tiles, texels and raw bytes. Texel data is placed first,
 * then run is called, and only then do the readers show that list's result.
 */
#include "aesk_testing/tarq/tarq_tmem_replay.h"

#include <cmath>

#include "aesk_testing/tarq/tarq_raster_reference.h"
#include "aesk_testing/tarq/tarq_rdp_fixture.h"

namespace tarq_test {

struct TmemReplay::Impl : RDPMachine {
    explicit Impl(std::uint32_t size) : RDPMachine(size) {}
    // A copy taken at the end of run; it stays all zero until then.
    std::vector<std::uint8_t> tmem = std::vector<std::uint8_t>(4096, 0);
};

TmemReplay::TmemReplay(std::uint32_t size) : impl_(std::make_unique<Impl>(size)) {}
TmemReplay::~TmemReplay() = default;

void TmemReplay::place(std::uint32_t address, const std::vector<std::uint8_t> &bytes) {
    impl_->rdram.load(address & 0x00FFFFFFu, bytes.data(), bytes.size());
}

std::size_t TmemReplay::run(const std::vector<std::array<std::uint32_t, 2>> &commands) {
    // The list goes in the last bytes of the memory, clear of the texels.
    const std::uint32_t listBytes = std::uint32_t(commands.size() + 1) * 8;
    const std::uint32_t list = (std::uint32_t(impl_->rdram.size()) - listBytes) & ~7u;
    dlasm::Assembler dl(impl_->rdram, list);
    for (const auto &c : commands) {
        dl.command(c[0], c[1]);
    }
    dl.command(0xB8000000u, 0);
    Tarq::Workload &workload = impl_->state.currentWorkload();
    // Drops loads from an earlier run, so the replay and the returned count cover this list alone.
    workload.drawData.loadOperations.clear();
    impl_->interpreter.processDisplayLists(list, impl_->rdram.at(list));
    impl_->state.rdp->tmemData.fill(0);
    for (const Tarq::LoadOperation &op : workload.drawData.loadOperations) {
        impl_->state.rdp->replayLoad(op);
    }
    impl_->tmem.assign(impl_->state.rdp->tmemData.begin(), impl_->state.rdp->tmemData.end());
    return workload.drawData.loadOperations.size();
}

TmemReplay::Tile TmemReplay::tile(std::uint32_t index) const {
    const auto &d = impl_->state.rdp->tiles.at(index);
    return {d.fmt, d.siz, d.line, d.tmem, d.palette, d.cms, d.cmt, d.masks, d.maskt, d.shifts, d.shiftt,
            d.uls, d.ult, d.lrs, d.lrt};
}

std::array<std::uint8_t, 4> TmemReplay::texel(std::uint32_t index, std::uint32_t x, std::uint32_t y,
                                              std::uint32_t tlut) const {
    const Tile d = tile(index);
    RasterFixture fixture;
    fixture.tmem = impl_->tmem;
    fixture.key.omH = tlut & 0xC000u;
    Tarq::RDPTile t;
    t.fmt = std::int32_t(d.fmt);
    t.siz = std::int32_t(d.siz);
    // Line and address count eight-byte words, so a line of 2 becomes 16 bytes.
    t.stride = std::int32_t(d.line * 8);
    t.address = std::int32_t(d.tmem * 8);
    t.palette = std::int32_t(d.palette);
    // Skips addressTexel, so x and y are neither wrapped nor clamped.
    const Rgba c = fetchTexel(fixture, t, std::int32_t(x), std::int32_t(y));
    std::array<std::uint8_t, 4> out{};
    for (int i = 0; i < 4; i++) {
        out[i] = std::uint8_t(std::lround(c[i] * 255.0f));
    }
    return out;
}

const std::vector<std::uint8_t> &TmemReplay::tmem() const { return impl_->tmem; }

}  // namespace tarq_test
