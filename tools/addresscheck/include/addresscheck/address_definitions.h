#pragma once
// Finds where a source file defines a game address: a named constant whose
// value lies in 0x80000000..0x80FFFFFF, the console's cached RDRAM window.
//
// A definition is one of:
//   - `#define NAME LITERAL` (the literal may stand in parentheses);
//   - a `const` or `constexpr` variable at namespace or class scope whose
//     whole initialiser is one literal: `NAME = LITERAL;` or `NAME{LITERAL};`;
//   - an enumerator `NAME = LITERAL`.
// Everything else that carries such a value is data, not a definition:
//   - values inside a braced initialiser (arrays, records, initialiser lists:
//     the game's own tables, copied as they are);
//   - anything inside a function body (a test's fixture values, a local
//     constant, a `case` label);
//   - an initialiser that computes (`base + 0x10`, a cast): it names a value
//     derived from another, which is defined where it comes from;
//   - text in comments, strings and character literals.
// Each file is read on its own; a definition in a header counts once, in the
// header.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace addresscheck {

struct Definition {
    std::uint32_t value;
    std::string name;
    int line;  // of the name, from 1
};

std::vector<Definition> find_definitions(std::string_view source);

// The three overlays take turns in one area of RDRAM (code, data and
// zeroed data), so an address there names one thing per overlay. A file says
// whose addresses it defines with a line comment "address-check: overlay N".
inline constexpr std::uint32_t overlay_area_first = 0x800960E0u;
inline constexpr std::uint32_t overlay_area_end = 0x800FEDF0u;
inline constexpr int no_overlay = -1;

// The overlay a file declares, or no_overlay.
int declared_overlay(std::string_view source);

// A value defined in more than one file, with every place that defines it.
struct Site {
    std::string file;
    Definition definition;
    int overlay = no_overlay;  // the file's declared overlay
};
struct Duplicate {
    std::uint32_t value;
    std::vector<Site> sites;  // in the order the files were given
};

// Groups the definitions of several files by value; a value defined more than
// once inside one file (two names for one address of one record) is not a
// duplicate, nor is an address of the overlay area that files of different
// declared overlays define (each overlay's own).
std::vector<Duplicate> find_duplicates(const std::vector<Site>& sites);

}  // namespace addresscheck
