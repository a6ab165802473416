#pragma once
// The PCM the audio driver makes, for tests that measure it: the driver is
// started as the engine starts it (its common start-up, with the driver's
// own allocation, address and DMA-list callbacks), an output ring of its
// own stands in for the audio thread's, and each frame call renders two
// blocks. Every task the driver submits runs at once through the translated
// microcode on the test's RDRAM, and the output buffers its records name
// are appended, in record order, to the PCM: interleaved stereo, signed
// 16-bit. Runs on a game thread of a fixture whose heap is set up; data
// outside RDRAM needs the fixture cartridge and its DMA service running.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "aesk_testing/translated/audio_game_data.h"
#include "audio_driver/audio_driver.h"
#include "audio_driver/audio_driver_support.h"
#include "audio_driver/tests/audio_driver_fixture.h"
#include "aesk_testing/translated/audio_synth_data.h"
#include "halden/translated.h"
#include "rsp/aspKv.h"
#include "vantor/os_routines.h"
#include "vantor/rsp.h"

namespace audio_pcm_test {

using translated::records::AudioDriver;
using translated::records::AudioVoiceRecord;

inline constexpr std::uint32_t ring_buffers = 16, buffer_frames = 192, blocks_per_call = 2;

class PcmHarness {
public:
    // Game data planted and the driver started for `voices` voices at
    // `rate`, with the given start-up mode (the block cache's size).
    PcmHarness(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t voices, std::uint32_t rate = 32000,
               std::uint32_t mode = 0)
        : rdram_(rdram), ctx_(ctx) {
        current() = this;
        audio_synth_test::plant(rdram);
        translated::testing::plant_audio_sizing(rdram);
        namespace ad = translated::audio_driver;
        GeneratedFunction* const slots[8] = {submit, nothing, nothing, nothing,
                                             ad::run_dma_list, ad::map_address, ad::allocate_block, ad::release_block};
        audio_driver_test::bind_callbacks(rdram, slots);
        mips::store_u32(rdram, mips::addr(AudioDriver::voice_output_rate), rate);
        mips::store_u32(rdram, mips::addr(AudioDriver::output_rate), rate);
        mips::store_u32(rdram, mips::addr(rate_word), rate);
        call(func_80081458, {});
        call(func_80080AE4, {mips::addr(rate_word), voices, 0, mode});
        // The audio thread's ring, its first buffer queued.
        mips::sh(rdram, mips::addr(AudioDriver::ring_count), ring_buffers);
        for (std::uint32_t k = 0; k < ring_buffers; ++k)
            mips::store_u32(rdram, mips::addr(AudioDriver::ring + 4 * k), ring_base + 768 * k);
        mips::sb(rdram, mips::addr(AudioDriver::queued_index), 1);
        call(func_80080604, {});  // the first call only notes where the ring is
    }
    // A DMA batch still under way is waited for: its message must not meet
    // the next driver's frames.
    ~PcmHarness() {
        if (mips::lbu(rdram_, mips::addr(AudioDriver::dma_pending)) != 0) {
            call(osRecvMesg_vantor, {mips::addr(AudioDriver::dma_queue), 0, 1});
            mips::sb(rdram_, mips::addr(AudioDriver::dma_pending), 0);
        }
        current() = nullptr;
    }
    PcmHarness(const PcmHarness&) = delete;
    PcmHarness& operator=(const PcmHarness&) = delete;

    // Frame calls until `blocks` more blocks have come back from the microcode.
    void render(std::uint32_t blocks) {
        const std::size_t want = pcm_.size() + 2u * buffer_frames * blocks;
        while (pcm_.size() < want) {
            const std::uint32_t p = mips::lhu(rdram_, mips::addr(AudioDriver::next_buffer));
            mips::sb(rdram_, mips::addr(AudioDriver::queued_index), (p + blocks_per_call + 1) % ring_buffers);
            call(func_80080604, {});
        }
    }

    // Left and right samples, interleaved.
    const std::vector<std::int16_t>& pcm() const { return pcm_; }
    // The PCM from sample frame `from` on, as a raw little-endian file.
    void write(const std::filesystem::path& path, std::size_t from = 0) const {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        for (std::size_t k = 2 * from; k < pcm_.size(); ++k) {
            const auto v = static_cast<std::uint16_t>(pcm_[k]);
            const char bytes[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
            out.write(bytes, 2);
        }
    }
    std::uint32_t tasks() const { return tasks_; }
    // The most records one task carried.
    std::uint32_t largest_task() const { return largest_task_; }

private:
    static constexpr std::uint32_t rate_word = 0x807E0000u, ring_base = 0x807C0000u;

    static PcmHarness*& current() {
        static PcmHarness* harness = nullptr;
        return harness;
    }
    static void nothing(std::uint8_t*, RegisterContext*) {}

    // Slot 0: the task runs now, and its records' buffers are taken.
    static void submit(std::uint8_t* rdram, RegisterContext* ctx) {
        PcmHarness& h = *current();
        const std::uint32_t task = mips::lo32(ctx->r[mips::a0]);
        const std::uint32_t data = mips::load_u32(rdram, mips::addr(task + 0x30));
        const std::uint32_t count = mips::load_u32(rdram, mips::addr(task + 0x34));
        std::uint8_t* dmem = vantor::rsp_dmem();
        std::memset(dmem, 0, vantor::dmem_size);
        std::memcpy(dmem + 0xFF0, &data, 4);
        std::memcpy(dmem + 0xFF4, &count, 4);
        tollan64::rsp::aspKv(rdram, 0);
        ++h.tasks_;
        h.largest_task_ = std::max(h.largest_task_, count);
        for (std::uint32_t r = 0; r < count; ++r) {
            const std::uint32_t record = data + AudioVoiceRecord::size * r;
            const std::uint32_t n = mips::load_u16(rdram, mips::addr(record));
            const std::uint32_t buffer =
                mips::load_u32(rdram, mips::addr(record + (n == 0 ? AudioVoiceRecord::entry(0) + 0x44 : AudioVoiceRecord::output_buffer(n))));
            for (std::uint32_t k = 0; k < 2 * buffer_frames; ++k)
                h.pcm_.push_back(static_cast<std::int16_t>(mips::load_u16(rdram, mips::addr(buffer + 2 * k))));
        }
    }

    void call(GeneratedFunction* fn, std::initializer_list<mips::gpr> args) {
        int k = 0;
        for (const mips::gpr a : args) ctx_->r[mips::a0 + k++] = a;
        fn(rdram_, ctx_);
    }

    std::uint8_t* rdram_;
    RegisterContext* ctx_;
    std::vector<std::int16_t> pcm_;
    std::uint32_t tasks_ = 0, largest_task_ = 0;
};

}  // namespace audio_pcm_test
