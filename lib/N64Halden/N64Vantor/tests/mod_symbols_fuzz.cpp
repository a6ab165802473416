// Fuzz entry point for the mod symbol parser. An input is the symbol file's
// size as a little-endian u32, the symbol file, then mod_binary.bin.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

#include "N64Vantor/mod_symbols.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::unordered_map<std::uint32_t, std::uint16_t> game_sections = {{0x1000, 0}, {0x25000, 1}};
    if (size < 4) return 0;
    std::size_t symbols_size = data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::size_t>(data[3]) << 24;
    if (symbols_size > size - 4) symbols_size = size - 4;
    std::span<const std::uint8_t> symbols(data + 4, symbols_size);
    std::span<const std::uint8_t> binary(data + 4 + symbols_size, size - 4 - symbols_size);
    // The parser's lines would drown the fuzzer's own output.
    static std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
    (void)quiet;
    N64Vantor::Context context;
    N64Vantor::ModSymbolsError result = N64Vantor::parse_mod_symbols(symbols, binary, game_sections, context);
    if (result != N64Vantor::ModSymbolsError::Good &&
        (!context.sections.empty() || !context.functions.empty() || !context.dependencies.empty()))
        __builtin_trap();  // a failed parse leaves the Context empty
    return 0;
}
