// Writes the opcode tables of the SPIR-V reader from the core grammar that
// SPIRV-Headers publishes: for each opcode its name, whether it has a result
// id and a result type, and the fewest words an instruction of it can have.
// Run at build time, so the tables follow the installed headers.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace {

struct Opcode {
    std::string name;
    bool hasResult = false;
    bool hasType = false;
    unsigned minWords = 1;
};

// Words that one operand takes at least: an optional or repeated operand may
// be absent; the pair kinds of OpSwitch and OpPhi take two words each.
unsigned operandMinWords(const nlohmann::json &operand) {
    if (operand.contains("quantifier")) {
        return 0;
    }
    return operand.at("kind").get<std::string>().rfind("Pair", 0) == 0 ? 2 : 1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s spirv.core.grammar.json output.cpp\n", argv[0]);
        return 2;
    }
    std::ifstream input(argv[1]);
    if (!input) {
        fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    const nlohmann::json grammar = nlohmann::json::parse(input);
    std::map<unsigned, Opcode> opcodes;
    for (const nlohmann::json &instruction : grammar.at("instructions")) {
        const unsigned number = instruction.at("opcode").get<unsigned>();
        // Some opcodes appear again under an extension's later name; the
        // first spelling is the core grammar's own name.
        if (opcodes.count(number) != 0) {
            continue;
        }
        Opcode opcode;
        opcode.name = instruction.at("opname").get<std::string>();
        if (instruction.contains("operands")) {
            for (const nlohmann::json &operand : instruction.at("operands")) {
                const std::string kind = operand.at("kind").get<std::string>();
                opcode.hasResult |= kind == "IdResult";
                opcode.hasType |= kind == "IdResultType";
                opcode.minWords += operandMinWords(operand);
            }
        }
        opcodes.emplace(number, opcode);
    }
    if (opcodes.empty() || opcodes.rbegin()->first > 0xFFFF) {
        fprintf(stderr, "%s: unexpected opcode range in %s\n", argv[0], argv[1]);
        return 1;
    }

    std::ofstream out(argv[2]);
    out << "// Generated from " << argv[1] << " by spirv_grammar_tables; do not edit.\n"
        << "#include \"spirv_grammar.h\"\n\nnamespace Tarq::spirv_grammar {\n\n"
        << "const uint32_t opcodeTableSize = " << opcodes.rbegin()->first + 1 << ";\n\n"
        << "const OpcodeInfo opcodeTable[] = {\n";
    unsigned next = 0;
    for (const auto &[number, opcode] : opcodes) {
        for (; next < number; ++next) {
            out << "    {nullptr, 0, 0},\n";
        }
        const unsigned flags = (opcode.hasResult ? 1u : 0u) | (opcode.hasType ? 2u : 0u);
        out << "    {\"" << opcode.name << "\", " << flags << ", " << opcode.minWords << "},\n";
        next = number + 1;
    }
    out << "};\n\n} // namespace Tarq::spirv_grammar\n";
    if (!out) {
        fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
