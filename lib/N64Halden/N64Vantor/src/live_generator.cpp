// The live generator's set-up and the output of a translation: the
// executable block, its entry points, the call sites that linking patches,
// and bound thunks.
#include "N64Vantor/live_generator.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "emitter.h"
#include "live_generator_context.h"

namespace N64Vantor {

namespace emit {

namespace {

// Stays null until install_emitter_backend runs. In a program that links no emitter it is never
// set, and live_code_available then reports false.
const EmitterBackend* installed_backend = nullptr;

}  // namespace

// Keeps the backend's address, not a copy, so the backend must outlive every block made through
// it, up to the last release_code.
void install_emitter_backend(const EmitterBackend& backend) { installed_backend = &backend; }

const EmitterBackend* emitter_backend() { return installed_backend; }

// The site is an address as the running code sees it, and adding the offset gives the address
// where the same bytes can be written. An offset of 0 writes in place. memcpy lets the eight bytes
// sit at any alignment.
void write_target(std::uint64_t site, std::uint64_t target, std::int64_t executable_offset) {
    std::memcpy(reinterpret_cast<void*>(site + static_cast<std::uint64_t>(executable_offset)), &target, sizeof target);
}

}  // namespace emit

namespace {

// Null is accepted, so empty or moved-from owners can be released even when no backend is
// installed.
void release_code(void* code) {
    if (code != nullptr) {
        emit::emitter_backend()->release(code);
    }
}

std::unique_ptr<emit::Emitter> make_emitter() {
    const emit::EmitterBackend* backend = emit::emitter_backend();
    if (backend == nullptr) {
        throw std::logic_error(
            "N64Vantor: this program links no code emitter (n64vantor_emitter); nothing can be translated");
    }
    return backend->make();
}

}  // namespace

bool live_code_available() { return emit::emitter_backend() != nullptr; }

LiveGenerator::LiveGenerator(std::size_t function_count, const LiveGeneratorInputs& inputs_)
    : compiler(make_emitter()),
      inputs(inputs_),
      context(std::make_unique<LiveGeneratorContext>()) {
    // The three vectors share one index, the function's number. An entry label means something
    // only where started holds true for that index.
    context->entry_labels.resize(function_count);
    context->shared_entry_labels.resize(function_count);
    context->started.resize(function_count, false);
}

LiveGenerator::~LiveGenerator() = default;

// The returned pointer stays valid while owned_strings grows, because the vector moves the owning
// pointers and not the characters. The extra byte is the terminator.
const char* LiveGenerator::own_string(const std::string& text) {
    auto buffer = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(buffer.get(), text.c_str(), text.size() + 1);
    const char* p = buffer.get();
    context->owned_strings.push_back(std::move(buffer));
    return p;
}

// Works once per generator: the emitter is moved out first, so a second call, or one after a
// failure here, returns an output whose ok was never set.
LiveGeneratorOutput LiveGenerator::finish() {
    LiveGeneratorOutput out;
    if (!compiler) {
        return out;
    }
    std::unique_ptr<emit::Emitter> e = std::move(compiler);
    LiveGeneratorContext& c = *context;
    bool any_started = false;
    for (bool s : c.started) {
        any_started = any_started || s;
    }
    // A translation that stopped inside a function leaves it open.
    if (failed || c.function_open || !any_started) {
        return out;
    }
    // A call still waiting on a function that was never started has no code to land on, so the
    // whole translation is refused.
    for (const auto& [index, label] : c.waiting_calls) {
        if (!c.started[index]) {
            return out;
        }
    }
    // The failing side of each bounds check is placed here, after the function bodies. The name is
    // copied because the code holds its raw address, and that copy moves to the output below.
    for (const LiveGeneratorContext::BoundsStub& stub : c.bounds_stubs) {
        const char* name = own_string(stub.function_name);
        e->bind(stub.jump);
        e->align_stack();
        e->call_host(reinterpret_cast<const void*>(inputs.switch_error),
                     {Loc::pointer(name), Loc::imm(stub.instr_vram), Loc::imm(stub.jtbl_vram)});
        e->trap();  // switch_error does not return
    }
    c.bounds_stubs.clear();

    emit::Block block;
    if (!e->generate(block)) {
        return out;
    }
    out.ok = true;
    out.code_block = block.code;
    out.code_bytes = block.size;
    out.code_offset = block.executable_offset;
    out.entry_points.reserve(c.entry_labels.size());
    // A function that was never started gets a null entry, so index i still means function i.
    for (std::size_t i = 0; i < c.entry_labels.size(); ++i) {
        out.entry_points.push_back(
            c.started[i] ? reinterpret_cast<GeneratedFunction*>(e->address_of(c.entry_labels[i])) : nullptr);
    }
    for (const LiveGeneratorContext::ReferenceCall& call : c.reference_call_sites) {
        out.reference_patch_sites.push_back({call.section_index, call.target_section_offset, e->address_of(call.site)});
    }
    out.import_patch_sites.reserve(c.import_call_sites.size());
    for (const auto& [import_index, site] : c.import_call_sites) {
        out.import_patch_sites.emplace(import_index, e->address_of(site));
    }
    // Label addresses exist only once generate has placed the block, so the jump tables are filled
    // last and then handed to the output.
    for (LiveGeneratorContext::FilledTable& filled : c.filled_tables) {
        for (std::size_t i = 0; i < filled.labels.size(); ++i) {
            filled.table[i] = e->address_of(filled.labels[i]);
        }
        out.owned_tables.push_back(std::move(filled.table));
    }
    c.filled_tables.clear();
    out.owned_strings = std::move(c.owned_strings);
    c.owned_strings.clear();
    return out;
}

LiveGeneratorOutput::LiveGeneratorOutput(LiveGeneratorOutput&& other) noexcept { *this = std::move(other); }

// Releases the block held here before taking the other's, and leaves the other with a null
// code_block so that one block is never released twice.
LiveGeneratorOutput& LiveGeneratorOutput::operator=(LiveGeneratorOutput&& other) noexcept {
    if (this != &other) {
        release();
        ok = std::exchange(other.ok, false);
        owned_strings = std::move(other.owned_strings);
        owned_tables = std::move(other.owned_tables);
        code_block = std::exchange(other.code_block, nullptr);
        code_bytes = std::exchange(other.code_bytes, 0);
        entry_points = std::move(other.entry_points);
        reference_patch_sites = std::move(other.reference_patch_sites);
        import_patch_sites = std::move(other.import_patch_sites);
        code_offset = std::exchange(other.code_offset, 0);
        other.owned_strings.clear();
        other.owned_tables.clear();
        other.entry_points.clear();
        other.reference_patch_sites.clear();
        other.import_patch_sites.clear();
    }
    return *this;
}

LiveGeneratorOutput::~LiveGeneratorOutput() { release(); }

// Can be repeated, since the pointer is nulled. The entry points and patch sites are not cleared
// here and must not be used afterwards.
void LiveGeneratorOutput::release() {
    release_code(code_block);
    code_block = nullptr;
    owned_strings.clear();
    owned_tables.clear();
}

std::pair<std::uint16_t, std::uint32_t> LiveGeneratorOutput::get_reference_symbol(std::size_t i) const {
    return {reference_patch_sites[i].section_index, reference_patch_sites[i].target_section_offset};
}

// The index is not checked; it must be below the size of reference_patch_sites.
void LiveGeneratorOutput::set_reference_symbol_jump(std::size_t i, GeneratedFunction* target) {
    emit::write_target(reference_patch_sites[i].patch_address, reinterpret_cast<std::uint64_t>(target), code_offset);
}

// One import may be called from several places, so each site under its index is patched. An import
// without sites changes nothing.
void LiveGeneratorOutput::populate_import_symbol_jumps(std::size_t import_index, GeneratedFunction* target) {
    auto [first, last] = import_patch_sites.equal_range(import_index);
    for (auto it = first; it != last; ++it) {
        emit::write_target(it->second, reinterpret_cast<std::uint64_t>(target), code_offset);
    }
}

// Builds a tiny block whose one job is to tail-call the handler with the bound value added.
// Without a backend, or when generation fails, the thunk is empty and its pointers must be tested
// before use.
BoundThunk make_bound_thunk(BoundHandler* handler, std::uint64_t value) {
    if (!live_code_available()) {
        return {};
    }
    std::unique_ptr<emit::Emitter> emitter = make_emitter();
    emit::Emitter& e = *emitter;
    Label entry = e.new_label();
    e.bind(entry);
    e.tail_call_passing_on(reinterpret_cast<const void*>(handler), {Loc::imm(static_cast<std::int64_t>(value))});
    emit::Block block;
    if (!e.generate(block)) {
        return {};
    }
    return {block.code, reinterpret_cast<GeneratedFunction*>(e.address_of(entry))};
}

// Nulling both pointers makes a second call harmless. Other copies of the thunk still hold the old
// addresses.
void free_bound_thunk(BoundThunk& thunk) {
    release_code(thunk.code);
    thunk.code = nullptr;
    thunk.entry = nullptr;
}

}  // namespace N64Vantor
