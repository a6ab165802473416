// Reading modules in tests: instructions, names by OpName, and spirv-val.
#pragma once

#include "spirv_test_support.h"

#include "aesk_testing/temp_folder.h"
#include "tarq/spirv_opcodes.h"

#include <spirv/unified1/spirv.hpp>

#include <map>
#include <string>
#include <vector>

namespace spirv_test {

// Splits a SPIR-V word stream into one opcode-and-words record per instruction and answers the
// tests' questions by walking that list. The counting, filtering, definition and name lookups each
// split the module afresh, so they share no state, and a malformed module adds a test failure on
// each call. The last two helpers pass modules through the command-line SPIR-V tools by way of
// files in a temporary folder.
struct Instruction {
    uint32_t opcode = 0;
    std::vector<uint32_t> words;
};

inline std::vector<Instruction> instructionsOf(const std::vector<uint32_t> &module) {
    std::vector<Instruction> list;
    // Starts past the five header words. The high half of a first word is the instruction's
    // length, itself included: 0x00020013 moves p on by 2, and a length of 0 would never move it.
    for (size_t p = 5; p < module.size();) {
        const uint32_t count = module[p] >> 16;
        if (count == 0 || p + count > module.size()) {
            ADD_FAILURE() << "malformed instruction at word " << p;
            break;
        }
        list.push_back({module[p] & 0xFFFF, std::vector<uint32_t>(module.begin() + p, module.begin() + p + count)});
        p += count;
    }
    return list;
}

inline size_t countOpcode(const std::vector<uint32_t> &module, uint32_t opcode) {
    size_t n = 0;
    for (const Instruction &i : instructionsOf(module)) {
        n += i.opcode == opcode ? 1 : 0;
    }
    return n;
}

inline std::vector<Instruction> withOpcode(const std::vector<uint32_t> &module, uint32_t opcode) {
    std::vector<Instruction> found;
    for (Instruction &i : instructionsOf(module)) {
        if (i.opcode == opcode) {
            found.push_back(std::move(i));
        }
    }
    return found;
}

// Whether an instruction defines `id` as its result.
inline bool defines(const std::vector<uint32_t> &module, uint32_t id) {
    for (const Instruction &i : instructionsOf(module)) {
        // The result id follows the result type where there is one, so it is word 2 with a type
        // and word 1 without.
        if (Tarq::spirv::opcodeHasResult(i.opcode) && i.words[Tarq::spirv::opcodeHasType(i.opcode) ? 2 : 1] == id) {
            return true;
        }
    }
    return false;
}

// Ids by their OpName.
inline std::map<std::string, uint32_t> namesOf(const std::vector<uint32_t> &module) {
    std::map<std::string, uint32_t> names;
    for (const Instruction &i : instructionsOf(module)) {
        if (i.opcode == spv::OpName) {
            // The name is a null-terminated string packed from word 2 on. If two ids share a name,
            // the later one is kept.
            names[reinterpret_cast<const char *>(i.words.data() + 2)] = i.words[1];
        }
    }
    return names;
}

// spirv-val's verdict; empty when the module is valid.
inline std::string validate(const std::vector<uint32_t> &module, const std::string &env = "vulkan1.3") {
    aesk_testing::TempFolder folder("spirv-val");
    const std::string path = (folder / "module.spv").string();
    writeWords(path, module);
    const CommandResult result = runCommand("spirv-val --target-env " + env + " " + path);
    return result.status == 0 ? std::string() : result.output + "\n" + runCommand("spirv-dis " + path).output;
}

// Assembles text with spirv-as.
inline std::vector<uint32_t> assemble(const std::string &text) {
    aesk_testing::TempFolder folder("spirv-as");
    const std::string source = (folder / "module.spvasm").string();
    const std::string binary = (folder / "module.spv").string();
    {
        // The scope closes the file, which flushes the text, before spirv-as opens it.
        std::ofstream file(source);
        file << text;
    }
    // Numeric ids keep their written values: %10 in the text is id 10 in the module.
    const CommandResult result = runCommand("spirv-as --preserve-numeric-ids " + source + " -o " + binary);
    if (result.status != 0) {
        ADD_FAILURE() << result.output << text;
        return {};
    }
    return readWords(binary);
}

} // namespace spirv_test
