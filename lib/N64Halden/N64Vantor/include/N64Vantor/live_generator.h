#pragma once
// The generator that turns a mod's MIPS functions into x86-64 code in memory
// while the program runs. One generator serves one Context: every function
// goes into one executable block, produced by finish together with the call
// sites that linking rewrites later.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "N64Vantor/generator.h"
#include "halden/context.h"

namespace N64Vantor {

namespace emit {
class Emitter;
struct Label;
enum class Reg : std::uint8_t;
}  // namespace emit

struct LiveGeneratorInputs {
    std::uint32_t base_event_index = 0;
    void (*cop0_status_write)(RegisterContext* ctx, std::int64_t value) = nullptr;
    std::int64_t (*cop0_status_read)(RegisterContext* ctx) = nullptr;
    void (*switch_error)(const char* function_name, std::uint32_t vram, std::uint32_t jtbl) = nullptr;
    void (*do_break)(std::uint32_t vram) = nullptr;
    GeneratedFunction* (*get_function)(std::uint32_t vram) = nullptr;
    // Empty for mods: their code reaches a fatal routine naming mod_id instead.
    void (*syscall_helper)(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t vram) = nullptr;
    void (*pause_helper)(std::uint8_t* rdram) = nullptr;
    void (*event_trigger)(std::uint8_t* rdram, RegisterContext* ctx, std::uint32_t event_index) = nullptr;
    // Both tables are read by the running code and must outlive it.
    const std::uint32_t* reference_section_addresses = nullptr;
    // Entries of reference_section_addresses: a reference relocation naming
    // any other section (an import, an event) has no load address.
    std::size_t reference_section_count = 0;
    const std::uint32_t* section_addresses = nullptr;
    void (*hook_runner)(std::uint8_t* rdram, RegisterContext* ctx, std::uint64_t slot) = nullptr;
    // When given: the address of a byte, fixed while the code lives, that is
    // zero while the slot's runner has nothing to do; the code reads it on
    // each pass and calls the runner only when it is not. Empty (or a null
    // address): the runner is called every time.
    const std::uint8_t* (*hook_slot_flag)(std::uint64_t slot) = nullptr;
    std::unordered_map<std::uint64_t, std::uint64_t> entry_hook_slots;   // function index -> hook slot
    std::unordered_map<std::uint64_t, std::uint64_t> return_hook_slots;  // function index -> hook slot
    // Section index of the translation -> index of its load address; empty: the same.
    std::vector<std::uint64_t> section_index_map;
    std::string mod_id;
};

struct ReferencePatchSite {
    std::uint16_t section_index = 0;
    std::uint32_t target_section_offset = 0;
    std::uint64_t patch_address = 0;
};

// The code of one translation. Imported and reference-symbol calls must all be
// written before any of the code runs.
class LiveGeneratorOutput {
public:
    LiveGeneratorOutput() = default;
    LiveGeneratorOutput(LiveGeneratorOutput&& other) noexcept;
    LiveGeneratorOutput& operator=(LiveGeneratorOutput&& other) noexcept;
    LiveGeneratorOutput(const LiveGeneratorOutput&) = delete;
    LiveGeneratorOutput& operator=(const LiveGeneratorOutput&) = delete;
    ~LiveGeneratorOutput();

    std::size_t num_reference_symbol_jumps() const { return reference_patch_sites.size(); }
    // Section index and target section offset of reference call i.
    std::pair<std::uint16_t, std::uint32_t> get_reference_symbol(std::size_t i) const;
    void set_reference_symbol_jump(std::size_t i, GeneratedFunction* target);
    // Every call of that import now reaches target.
    void populate_import_symbol_jumps(std::size_t import_index, GeneratedFunction* target);

    bool ok = false;
    std::vector<std::unique_ptr<char[]>> owned_strings;
    std::vector<std::unique_ptr<std::uint64_t[]>> owned_tables;
    void* code_block = nullptr;
    std::uint64_t code_bytes = 0;
    std::vector<GeneratedFunction*> entry_points;
    std::vector<ReferencePatchSite> reference_patch_sites;
    std::unordered_multimap<std::uint64_t, std::uint64_t> import_patch_sites;
    std::int64_t code_offset = 0;

private:
    void release();
};

struct LiveGeneratorContext;

// True when the program links the translator's code emitter
// (n64vantor_emitter), which only the programs that translate do. Without it
// a LiveGenerator cannot be made (its constructor throws std::logic_error)
// and make_bound_thunk gives an empty thunk.
bool live_code_available();

class LiveGenerator final : public Generator {
public:
    LiveGenerator(std::size_t function_count, const LiveGeneratorInputs& inputs);
    ~LiveGenerator();
    LiveGenerator(const LiveGenerator&) = delete;
    LiveGenerator& operator=(const LiveGenerator&) = delete;

    // Called once after the last function. An empty output (ok false, no
    // code) when anything could not be translated or generated.
    LiveGeneratorOutput finish();

    // Some construct could not be translated; the translation yields no code.
    bool is_failed() const { return failed; }

    void binary_op(const BinaryOp& op, const InstructionContext& instruction) override;
    void unary_op(const UnaryOp& op, const InstructionContext& instruction) override;
    void store_op(const StoreOp& op, const InstructionContext& instruction) override;
    void function_start(const std::string& function_name, std::size_t function_index) override;
    void function_end() override;
    void call_by_lookup(std::uint32_t target_vram) override;
    void call_by_register(int reg) override;
    void call_reference_symbol(const Context& context, std::uint16_t section_index, std::size_t symbol_index,
                               std::uint32_t target_section_offset) override;
    void call_function(const Context& context, std::size_t function_index) override;
    void call_named(const std::string& function_name) override;
    void jump_to_label(const std::string& label_name) override;
    void place_label(const std::string& label_name) override;
    void jump_table_addend(const JumpTable& table, std::uint32_t reg) override;
    void branch_begin(const ConditionalBranchOp& op, const InstructionContext& instruction) override;
    void branch_end() override;
    void switch_begin(const Context& context, const JumpTable& table, int reg) override;
    void switch_case(int case_index, const std::string& target_label) override;
    void switch_bounds_error(std::uint32_t instr_vram, std::uint32_t jtbl_vram) override;
    void switch_end() override;
    void function_return(const Context& context, std::size_t function_index) override;
    void check_fpu_mode(int fpr) override;
    void check_nan(int fpr, bool is_double) override;
    void read_cop0_status(int reg) override;
    void write_cop0_status(int reg) override;
    void read_fpu_control(int reg) override;
    void write_fpu_control(int reg) override;
    void mul_div(InstrId id, int rs, int rt) override;
    void syscall(std::uint32_t instr_vram) override;
    void break_trap(std::uint32_t instr_vram) override;
    void pause_self() override;
    void trigger_event(std::uint32_t event_index) override;
    void comment(const std::string& text) override;

private:
    void emit_hook_call(std::uint64_t slot);
    bool relocated_address(const InstructionContext& instruction, emit::Reg dst);
    const char* own_string(const std::string& text);

    std::unique_ptr<emit::Emitter> compiler;
    LiveGeneratorInputs inputs;
    std::unique_ptr<LiveGeneratorContext> context;
    bool failed = false;
};

// A tiny function of the translated calling form that calls handler with
// (rdram, ctx, value) and lets it return straight to the thunk's caller.
struct BoundThunk {
    void* code = nullptr;
    GeneratedFunction* entry = nullptr;
};

using BoundHandler = void(std::uint8_t* rdram, RegisterContext* ctx, std::uint64_t value);

// entry is empty when the code could not be generated.
BoundThunk make_bound_thunk(BoundHandler* handler, std::uint64_t value);
void free_bound_thunk(BoundThunk& thunk);

// The rounding-mode field of the MIPS FPU control register, kept as the host's
// rounding mode: 0 nearest, 1 toward zero, 2 upward, 3 downward.
std::uint32_t get_fpu_rounding_mode();
void set_fpu_rounding_mode(std::uint32_t mode);

}  // namespace N64Vantor
