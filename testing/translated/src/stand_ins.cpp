#include "aesk_testing/translated/stand_ins.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <utility>

#include "records/addresses.h"
#include "halden/sections.h"
#include "halden/translated.h"

namespace translated::testing {

namespace {

StandIns* active = nullptr;

template <std::size_t I>
void trampoline(std::uint8_t* rdram, RegisterContext* ctx) {
    if (active == nullptr) {
        std::fprintf(stderr, "stand-in %zu called with no stand-ins set up\n", I);
        std::abort();
    }
    active->run(I, rdram, ctx);
}

template <std::size_t... I>
constexpr std::array<GeneratedFunction*, sizeof...(I)> make_trampolines(std::index_sequence<I...>) {
    return {trampoline<I>...};
}

constexpr auto trampolines = make_trampolines(std::make_index_sequence<StandIns::capacity>{});

std::string hex(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

}  // namespace

StandIns::StandIns() {
    if (active != nullptr) ADD_FAILURE() << "two sets of stand-ins at once";
    active = this;
}

StandIns::~StandIns() {
    if (active == this) active = nullptr;
}

FunctionEntry StandIns::add(StandInSpec spec) {
    if (entries_.size() == capacity) {
        ADD_FAILURE() << "more than " << capacity << " stand-ins";
        std::abort();
    }
    entries_.push_back({std::move(spec)});
    const StandInSpec& s = entries_.back().spec;
    return {trampolines[entries_.size() - 1], s.section, s.vram, 0};
}

std::vector<FunctionEntry> StandIns::entries() const {
    std::vector<FunctionEntry> out;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        out.push_back({trampolines[i], entries_[i].spec.section, entries_[i].spec.vram, 0});
    }
    return out;
}

void StandIns::bind() const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].spec.section == section_main) vantor::bind_function_address(entries_[i].spec.vram, trampolines[i]);
    }
}

StandInCall StandIns::record(const std::string& name, std::uint8_t* rdram, RegisterContext* ctx,
                             const StandInSpec* spec) const {
    StandInCall call{name, {}, mips::fpr_s(ctx, 12), mips::fpr_s(ctx, 14), {}, {}};
    for (int i = 0; i < 4; ++i) call.a[i] = mips::lo32(ctx->r[mips::a0 + i]);
    if (spec == nullptr) return call;
    for (std::uint32_t w = 0; w < spec->stack_words; ++w) {
        call.stack.push_back(mips::load_u32(rdram, ctx->r[mips::sp] + 16 + 4 * w));
    }
    for (const RecordCopy& c : spec->copies) {
        std::vector<std::uint8_t> bytes;
        const mips::gpr base = ctx->r[mips::a0 + c.arg];
        if (!mips::in_rdram(base, c.size)) {
            ADD_FAILURE() << name << " was handed a record outside RDRAM at " << hex(mips::lo32(base));
        } else {
            for (std::uint32_t b = 0; b < c.size; ++b) {
                bytes.push_back(static_cast<std::uint8_t>(mips::lbu(rdram, base + b)));
            }
        }
        call.records.push_back(std::move(bytes));
    }
    return call;
}

void StandIns::note(std::string name, std::uint8_t* rdram, RegisterContext* ctx) {
    log_.push_back(record(name, rdram, ctx, nullptr));
}

void StandIns::run(std::size_t index, std::uint8_t* rdram, RegisterContext* ctx) {
    Entry& e = entries_.at(index);
    const StandInSpec& s = e.spec;
    if (s.section != section_main) {
        // An overlay routine runs only while its overlay is resident.
        const std::uint32_t overlay = static_cast<std::uint32_t>(s.section) - 1;
        const std::uint32_t loaded = mips::load_u32(rdram, mips::addr(records::current_overlay));
        if (loaded != overlay) ADD_FAILURE() << s.name << " ran while overlay " << loaded << " was loaded";
        if (vantor::get_function(s.vram) != trampolines[index]) {
            ADD_FAILURE() << s.name << " ran while the lookup names another routine at " << hex(s.vram);
        }
    }
    log_.push_back(record(s.name, rdram, ctx, &s));
    const std::size_t n = e.calls++;
    ctx->r[mips::v0] = s.v0.empty() ? 0 : mips::sx32(s.v0[std::min(n, s.v0.size() - 1)]);
    if (!s.f0.empty()) mips::set_fpr_s(ctx, 0, s.f0[std::min(n, s.f0.size() - 1)]);
    if (s.act) s.act(rdram, ctx);
}

std::vector<std::string> StandIns::trace(int args) const {
    std::vector<std::string> out;
    for (const StandInCall& c : log_) {
        std::string line = c.name + "(";
        for (int i = 0; i < args; ++i) line += (i ? ", " : "") + hex(c.a[i]);
        out.push_back(line + ")");
    }
    return out;
}

}  // namespace translated::testing
