"""The C++ header a record image writer leaves beside itself: some lines
of its own, then the image as big-endian bytes, sixteen a row."""


def word_list(name, words):
    """A line naming a list of words, as the tests read pointer offsets."""
    return f"inline constexpr std::uint32_t {name}[] = {{" + ", ".join(f"0x{w:X}" for w in words) + "};"


def write(name, data, lines=()):
    """Writes <name>.h holding `lines` and the array <name> of `data`."""
    rows = ["    " + " ".join(f"0x{b:02X}," for b in data[s:s + 16]) for s in range(0, len(data), 16)]
    with open(f"{name}.h", "w") as out:
        out.write(f"// Written by {name}.py.\n#pragma once\n#include <cstdint>\n")
        for line in lines:
            out.write(line + "\n")
        out.write(f"inline constexpr std::uint8_t {name}[{len(data)}] = {{\n")
        out.write("\n".join(rows) + "\n};\n")
