/*
 * Splits a SPIR-V word stream into separate instructions, edits that list and joins it back into
 * words. The steps share one Module and run in a fixed order: collect the specialisation constant
 * ids, refuse what has no lowering, drop debug instructions, move the constant expressions into
 * the entry function, decorate the outputs, then mark the images. A step that fails sets the error
 * text and ends the run. The caller's words are replaced only after the last step, so a failed run
 * leaves them as they were.
 */
#include "template_pass.h"

#include "tarq/spirv_opcodes.h"

#include <spirv/unified1/spirv.hpp>

#include <algorithm>
#include <map>
#include <set>

namespace spirv_template {

namespace {

using Words = std::vector<uint32_t>;

// The first word of an instruction packs its word count in the high 16 bits and the opcode in the
// low 16.
uint32_t opcodeOf(const Words &i) { return i[0] & 0xFFFF; }

// The first word is a placeholder until the operands are in, since the count includes it. An
// OpDecorate with three operands gives four words, so its first word is 4 << 16 with the opcode in
// the low half.
Words make(uint32_t opcode, std::initializer_list<uint32_t> operands) {
    Words w{0};
    w.insert(w.end(), operands);
    w[0] = (uint32_t(w.size()) << 16) | opcode;
    return w;
}

// Returns 0 for an instruction without a result or one too short to hold it; 0 is not a valid
// SPIR-V id, so it can mean "none".
uint32_t resultOf(const Words &i) {
    const uint32_t opcode = opcodeOf(i);
    if (!Tarq::spirv::opcodeHasResult(opcode)) {
        return 0;
    }
    // A result type, where there is one, comes before the result id: OpVariable has its id in word
    // 2, OpTypePointer in word 1.
    const size_t position = Tarq::spirv::opcodeHasType(opcode) ? 2 : 1;
    return position < i.size() ? i[position] : 0;
}

// The debug instructions glslang may emit that the specialiser does not take
// and that carry no meaning for the device.
bool isDroppedDebug(uint32_t opcode) {
    return opcode == spv::OpModuleProcessed || opcode == spv::OpSourceContinued ||
           opcode == spv::OpSourceExtension || opcode == spv::OpString || opcode == spv::OpLine ||
           opcode == spv::OpNoLine;
}

// Instructions of the module's preamble, which declarations follow.
bool isPreamble(uint32_t opcode) {
    switch (opcode) {
    case spv::OpCapability:
    case spv::OpExtension:
    case spv::OpExtInstImport:
    case spv::OpMemoryModel:
    case spv::OpEntryPoint:
    case spv::OpExecutionMode:
    case spv::OpExecutionModeId:
    case spv::OpString:
    case spv::OpSource:
    case spv::OpSourceExtension:
    case spv::OpSourceContinued:
    case spv::OpName:
    case spv::OpMemberName:
    case spv::OpModuleProcessed:
    case spv::OpDecorate:
    case spv::OpMemberDecorate:
    case spv::OpDecorationGroup:
    case spv::OpGroupDecorate:
    case spv::OpGroupMemberDecorate:
    case spv::OpDecorateId:
    case spv::OpDecorateString:
    case spv::OpMemberDecorateString: return true;
    default: return false;
    }
}

// Each instruction keeps its own first word, so code that changes an instruction's length must
// rebuild that word too. Inserting or erasing instructions invalidates pointers and indexes taken
// from the list earlier.
class Module {
public:
    Words header;
    std::vector<Words> instructions;
    std::map<uint32_t, std::string> names;

    bool read(const Words &module, std::string &error) {
        if (module.size() < 5 || module[0] != spv::MagicNumber) {
            error = "not a SPIR-V module";
            return false;
        }
        header.assign(module.begin(), module.begin() + 5);
        // The first five words are the header; instructions follow without gaps.
        for (size_t p = 5; p < module.size();) {
            const uint32_t count = module[p] >> 16;
            // A count of 0 would never advance the loop. The remaining length is found by
            // subtraction, so the test holds without adding the count to the position.
            if (count == 0 || count > module.size() - p) {
                error = "malformed instruction at word " + std::to_string(p);
                return false;
            }
            instructions.emplace_back(module.begin() + p, module.begin() + p + count);
            p += count;
        }
        // The target id is word 1 and the text starts at word 2. The text is copied into the map,
        // and a later OpName for the same id replaces the earlier one.
        for (const Words &i : instructions) {
            if (opcodeOf(i) == spv::OpName && i.size() > 2) {
                names[i[1]] = reinterpret_cast<const char *>(i.data() + 2);
            }
        }
        return true;
    }

    // The header goes back unchanged, id bound included. That holds because the pass makes no new
    // ids: moved expressions keep their result id and decorations have none. A step that needs a
    // fresh id would have to raise the bound.
    Words write() const {
        Words module = header;
        for (const Words &i : instructions) {
            module.insert(module.end(), i.begin(), i.end());
        }
        return module;
    }

    // Falls back to the numeric form, such as %42, when the id has no name or an empty one, so
    // that an error message can still point at something.
    std::string nameOf(uint32_t id) const {
        const auto found = names.find(id);
        if (found != names.end() && !found->second.empty()) {
            return "\"" + found->second + "\"";
        }
        return "%" + std::to_string(id);
    }

    // A linear search from the start; result ids are unique in a valid module, so the first match
    // is the definition. The pointer refers into the instruction list and must not be kept across
    // an edit of it.
    const Words *definer(uint32_t id) const {
        for (const Words &i : instructions) {
            if (resultOf(i) == id) {
                return &i;
            }
        }
        return nullptr;
    }

    bool hasDecoration(uint32_t id, uint32_t decoration) const {
        return std::any_of(instructions.begin(), instructions.end(), [&](const Words &i) {
            return opcodeOf(i) == spv::OpDecorate && i.size() > 2 && i[1] == id && i[2] == decoration;
        });
    }

    // New decorations are inserted at this index, because SPIR-V wants annotations before the
    // types, constants and variables. It equals the list size when nothing but preamble is
    // present. An OpLine would stop the scan early, which is one reason the debug instructions go
    // first.
    size_t endOfPreamble() const {
        size_t p = 0;
        while (p < instructions.size() && isPreamble(opcodeOf(instructions[p]))) {
            ++p;
        }
        return p;
    }
};

void dropDebugInstructions(Module &m) {
    std::vector<Words> kept;
    for (Words &i : m.instructions) {
        if (isDroppedDebug(opcodeOf(i))) {
            continue;
        }
        // The file operand names an OpString, which goes.
        if (opcodeOf(i) == spv::OpSource && i.size() > 3) {
            i.resize(3);
            i[0] = (3u << 16) | spv::OpSource;
        }
        kept.push_back(std::move(i));
    }
    m.instructions = std::move(kept);
}

// Specialisation constants that only an ordinary constant's place could take.
bool refuseUnlowerable(const Module &m, const std::set<uint32_t> &specIds, std::string &error) {
    for (const Words &i : m.instructions) {
        const uint32_t opcode = opcodeOf(i);
        // Types, constants and module-level variables come before the first function, so nothing
        // after it matters here.
        if (opcode == spv::OpFunction) {
            break;
        }
        if (opcode == spv::OpSpecConstantTrue || opcode == spv::OpSpecConstantFalse) {
            error = "the bool specialisation constant " + m.nameOf(i[2]) + " cannot be lowered";
            return false;
        }
        if (opcode == spv::OpSpecConstantComposite) {
            error = "the composite specialisation constant " + m.nameOf(i[2]) + " cannot be lowered";
            return false;
        }
        // Word 3 of OpTypeArray is the id of the length.
        if (opcode == spv::OpTypeArray && i.size() > 3 && specIds.count(i[3])) {
            error = "the specialisation constant " + m.nameOf(i[3]) + " sizes an array (OpTypeArray) and cannot be lowered";
            return false;
        }
        if (opcode == spv::OpConstantComposite) {
            // Words 1 and 2 are the type and the result; the constituents start at word 3.
            for (size_t p = 3; p < i.size(); ++p) {
                if (specIds.count(i[p])) {
                    error = "the specialisation constant " + m.nameOf(i[p]) +
                            " is part of a constant composite and cannot be lowered";
                    return false;
                }
            }
        }
        // Word 4 is the optional initialiser, present only when the variable has more than four
        // words.
        if (opcode == spv::OpVariable && i.size() > 4 && specIds.count(i[4])) {
            error = "the specialisation constant " + m.nameOf(i[4]) + " initialises " + m.nameOf(i[2]) +
                    " and cannot be lowered";
            return false;
        }
    }
    return true;
}

bool lowerSpecConstantOps(Module &m, std::string &error) {
    std::vector<Words> lowered;
    std::vector<Words> kept;
    for (Words &i : m.instructions) {
        if (opcodeOf(i) != spv::OpSpecConstantOp) {
            kept.push_back(std::move(i));
            continue;
        }
        if (i.size() < 4) {
            error = "malformed OpSpecConstantOp";
            return false;
        }
        // %r = OpSpecConstantOp %type Operation operands...
        //  -> %r = Operation %type operands...
        Words w{0, i[1], i[2]};
        // The embedded opcode in word 3 moves into the first word, so the instruction gets one
        // word shorter: the six words of an IAdd on two operands become a five-word OpIAdd with
        // the same type and result id.
        w.insert(w.end(), i.begin() + 4, i.end());
        w[0] = (uint32_t(w.size()) << 16) | (i[3] & 0xFFFF);
        lowered.push_back(std::move(w));
    }
    // The unlowered instructions were moved out one by one, so the list has to be put back even
    // when there was nothing to lower.
    m.instructions = std::move(kept);
    if (lowered.empty()) {
        return true;
    }

    size_t functions = 0;
    uint32_t entryFunction = 0;
    for (const Words &i : m.instructions) {
        // An id defined inside a function is visible only there. With a second function present, a
        // use of a lowered result in it could not be resolved, so exactly one function is
        // accepted.
        functions += opcodeOf(i) == spv::OpFunction ? 1 : 0;
        if (opcodeOf(i) == spv::OpEntryPoint) {
            if (entryFunction != 0) {
                error = "the module has more than one entry point; the lowered constants can go into one only";
                return false;
            }
            // Word 1 of OpEntryPoint is the execution model and word 2 the function id.
            entryFunction = i[2];
        }
    }
    if (functions != 1 || entryFunction == 0) {
        error = "the expression on specialisation constants " + m.nameOf(resultOf(lowered.front())) +
                " needs the module inlined into its one entry function (" + std::to_string(functions) +
                " functions)";
        return false;
    }
    // After the entry block's variables, which must come first in it.
    auto function = std::find_if(m.instructions.begin(), m.instructions.end(), [&](const Words &i) {
        return opcodeOf(i) == spv::OpFunction && i[2] == entryFunction;
    });
    // The first label after OpFunction opens the entry block, which dominates the function's other
    // blocks; values computed there can be used throughout the body.
    auto position = std::find_if(function, m.instructions.end(),
                                 [](const Words &i) { return opcodeOf(i) == spv::OpLabel; });
    if (position == m.instructions.end()) {
        error = "the entry function has no body";
        return false;
    }
    ++position;
    while (position != m.instructions.end() &&
           (opcodeOf(*position) == spv::OpVariable || opcodeOf(*position) == spv::OpLine ||
            opcodeOf(*position) == spv::OpNoLine)) {
        ++position;
    }
    // The expressions keep their module order, so one that uses the result of another still comes
    // after it.
    m.instructions.insert(position, lowered.begin(), lowered.end());
    return true;
}

bool setOutputLocations(Module &m, const std::vector<OutputLocation> &outputs, std::string &error) {
    for (const OutputLocation &output : outputs) {
        uint32_t id = 0;
        // A name need not be unique, so the id must also be defined by an OpVariable with Output
        // storage. If several match, the one with the highest id is taken, as the map is walked in
        // ascending order.
        for (const auto &[named, name] : m.names) {
            const Words *definer = m.definer(named);
            if (name == output.name && definer != nullptr && opcodeOf(*definer) == spv::OpVariable &&
                (*definer)[3] == spv::StorageClassOutput) {
                id = named;
            }
        }
        if (id == 0) {
            error = "no output variable named \"" + output.name + "\"";
            return false;
        }
        auto &list = m.instructions;
        // Old Location and Index decorations go first, so the variable does not end up with two of
        // the same kind.
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const Words &i) {
                                      return opcodeOf(i) == spv::OpDecorate && i[1] == id &&
                                             (i[2] == spv::DecorationLocation || i[2] == spv::DecorationIndex);
                                  }),
                   list.end());
        // Found afresh for each output, since the erase and the previous insert both shift the
        // list.
        const size_t at = m.endOfPreamble();
        list.insert(list.begin() + long(at), {make(spv::OpDecorate, {id, spv::DecorationLocation, output.location}),
                                              make(spv::OpDecorate, {id, spv::DecorationIndex, output.index})});
    }
    return true;
}

// A storage image is write-only when every load of it feeds only image
// writes and size queries; anything else it flows into counts as a read.
void markWriteOnlyImages(Module &m) {
    std::set<uint32_t> storageImagePointers;
    for (const Words &i : m.instructions) {
        if (opcodeOf(i) == spv::OpTypePointer && i[2] == spv::StorageClassUniformConstant) {
            const Words *pointee = m.definer(i[3]);
            // Word 7 of OpTypeImage is the Sampled operand, where 2 means the image is used
            // without a sampler, as a storage image. A pointer to an array of images does not
            // match, so such variables stay unmarked.
            if (pointee != nullptr && opcodeOf(*pointee) == spv::OpTypeImage && (*pointee)[7] == 2) {
                storageImagePointers.insert(i[1]);
            }
        }
    }
    std::vector<uint32_t> marked;
    for (const Words &variable : m.instructions) {
        if (opcodeOf(variable) != spv::OpVariable || !storageImagePointers.count(variable[1]) ||
            m.hasDecoration(variable[2], spv::DecorationNonReadable)) {
            continue;
        }
        const uint32_t id = variable[2];
        std::set<uint32_t> loads;
        bool writeOnly = true;
        for (const Words &i : m.instructions) {
            const uint32_t opcode = opcodeOf(i);
            if (opcode == spv::OpName || opcode == spv::OpDecorate || opcode == spv::OpEntryPoint || &i == &variable) {
                continue;
            }
            if (opcode == spv::OpLoad && i[3] == id) {
                loads.insert(i[2]);
            } else if (std::find(i.begin() + 1, i.end(), id) != i.end()) {
                writeOnly = false;
            }
        }
        for (const Words &i : m.instructions) {
            const uint32_t opcode = opcodeOf(i);
            if (opcode == spv::OpName || opcode == spv::OpDecorate) {
                continue;
            }
            for (size_t p = 1; p < i.size() && writeOnly; ++p) {
                // Word 2 of OpLoad is where the loaded id is defined, not a use of it.
                if (!loads.count(i[p]) || (opcode == spv::OpLoad && p == 2)) {
                    continue;
                }
                // The image is word 1 of OpImageWrite, which has no result, but word 3 of a size
                // query, after type and result. A loaded image used as the texel of a write is
                // therefore not accepted.
                const bool write = opcode == spv::OpImageWrite && p == 1;
                const bool query = (opcode == spv::OpImageQuerySize || opcode == spv::OpImageQuerySizeLod) && p == 3;
                writeOnly = write || query;
            }
        }
        // A variable that is not loaded at all stays unmarked.
        if (writeOnly && !loads.empty()) {
            marked.push_back(id);
        }
    }
    // Reads without a format need a device feature that not every device
    // has (lavapipe lacks it); with no image read left, the capability goes.
    const bool reads = std::any_of(m.instructions.begin(), m.instructions.end(), [](const Words &i) {
        return opcodeOf(i) == spv::OpImageRead || opcodeOf(i) == spv::OpImageSparseRead;
    });
    if (!reads) {
        auto &list = m.instructions;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](const Words &i) {
                                      return opcodeOf(i) == spv::OpCapability &&
                                             i[1] == spv::CapabilityStorageImageReadWithoutFormat;
                                  }),
                   list.end());
    }
    // Taken after the capability may have been erased, which would shift it. Inserting in reverse
    // at one fixed index keeps declaration order: for ids 7 and 9, 9 goes in first and 7 then
    // lands before it.
    const size_t at = m.endOfPreamble();
    for (auto id = marked.rbegin(); id != marked.rend(); ++id) {
        m.instructions.insert(m.instructions.begin() + long(at), make(spv::OpDecorate, {*id, spv::DecorationNonReadable}));
    }
}

} // namespace

bool runTemplatePass(std::vector<uint32_t> &module, const PassOptions &options, std::string &error) {
    Module m;
    if (!m.read(module, error)) {
        return false;
    }
    std::set<uint32_t> specIds;
    for (const Words &i : m.instructions) {
        const uint32_t opcode = opcodeOf(i);
        // The five specialisation constant opcodes are consecutive, from OpSpecConstantTrue to
        // OpSpecConstantOp, and each has a type, so the result id is word 2.
        if (opcode >= spv::OpSpecConstantTrue && opcode <= spv::OpSpecConstantOp) {
            specIds.insert(i[2]);
        }
    }
    if (!refuseUnlowerable(m, specIds, error)) {
        return false;
    }
    dropDebugInstructions(m);
    if (!lowerSpecConstantOps(m, error) || !setOutputLocations(m, options.outputs, error)) {
        return false;
    }
    markWriteOnlyImages(m);
    module = m.write();
    return true;
}

} // namespace spirv_template
