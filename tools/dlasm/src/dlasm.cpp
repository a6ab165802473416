/*
 * Packs command fields into 32-bit words and stores them in a bounds-checked word array. The named
 * Assembler methods shift and mask their arguments, then go through rdp, which forms the opcode
 * byte, and command to words, which stores at the cursor and advances it. Call order is therefore
 * memory order, and at is what moves the cursor elsewhere. RawTriangle::encode stands apart from
 * the cursor: it returns a word list, which a caller can hand to Assembler::words.
 */
#include "dlasm/dlasm.h"

#include <cstring>

namespace dlasm {

// Rounds up to 8 bytes and counts two words for each: a size of 9 gives 2 * 2 = 4 words, 16 bytes.
// A size of 0 leaves no valid address.
Rdram::Rdram(std::size_t size) : words_(((size + 7) / 8) * 2, 0) {}

// The division drops the low two address bits, so 0x1002 reaches the word at 0x1000. An address
// past the end throws std::out_of_range, which the half and byte accessors share.
void Rdram::word(std::uint32_t address, std::uint32_t value) { words_.at(address / 4) = value; }

std::uint32_t Rdram::word(std::uint32_t address) const { return words_.at(address / 4); }

void Rdram::half(std::uint32_t address, std::uint16_t value) {
    std::uint32_t& w = words_.at(address / 4);
    // Bit 1 of the address picks the half, and the even one is the upper. Writing 0xABCD at offset
    // 2 of 0x11223344 gives 0x1122ABCD. Bit 0 is ignored.
    const unsigned shift = (address & 2) ? 0 : 16;
    w = (w & ~(0xFFFFu << shift)) | (std::uint32_t{value} << shift);
}

std::uint16_t Rdram::half(std::uint32_t address) const {
    return static_cast<std::uint16_t>(words_.at(address / 4) >> ((address & 2) ? 0 : 16));
}

void Rdram::byte(std::uint32_t address, std::uint8_t value) {
    std::uint32_t& w = words_.at(address / 4);
    // Byte 0 is the most significant: offset 0 shifts by 24, offset 3 by 0. Working on the word's
    // value keeps this independent of the host's byte order.
    const unsigned shift = (3 - (address & 3)) * 8;
    w = (w & ~(0xFFu << shift)) | (std::uint32_t{value} << shift);
}

std::uint8_t Rdram::byte(std::uint32_t address) const {
    return static_cast<std::uint8_t>(words_.at(address / 4) >> ((3 - (address & 3)) * 8));
}

void Rdram::load(std::uint32_t address, const std::uint8_t* bytes, std::size_t count) {
    // Going byte by byte lets the start and count be unaligned, which a plain memcpy into
    // host-order words would not. If the range runs past the end, the bytes before it are already
    // stored when byte throws.
    for (std::size_t k = 0; k < count; ++k) {
        byte(static_cast<std::uint32_t>(address + k), bytes[k]);
    }
}

// Inverse of load: reading back a loaded range gives the same bytes.
std::vector<std::uint8_t> Rdram::console_bytes(std::uint32_t address, std::size_t count) const {
    std::vector<std::uint8_t> out(count);
    for (std::size_t k = 0; k < count; ++k) {
        out[k] = byte(static_cast<std::uint32_t>(address + k));
    }
    return out;
}

// Keeps a reference to the memory, so the Rdram must outlive the assembler. The address is first
// checked when a word is stored.
Assembler::Assembler(Rdram& rdram, std::uint32_t address, Form form)
    : rdram_(rdram), address_(address), form_(form) {}

Assembler& Assembler::at(std::uint32_t address) {
    address_ = address;
    return *this;
}

Assembler& Assembler::command(std::uint32_t w0, std::uint32_t w1) { return words({w0, w1}); }

Assembler& Assembler::words(std::initializer_list<std::uint32_t> values) {
    for (std::uint32_t v : values) {
        rdram_.word(address_, v);
        address_ += 4;
    }
    return *this;
}

// Same loop as the overload above, for lists built at run time such as the result of
// RawTriangle::encode.
Assembler& Assembler::words(const std::vector<std::uint32_t>& values) {
    for (std::uint32_t v : values) {
        rdram_.word(address_, v);
        address_ += 4;
    }
    return *this;
}

Assembler& Assembler::rdp(std::uint8_t opcode, std::uint32_t w0Fields, std::uint32_t w1) {
    // With opcodes below 0x40 the OR equals adding 0xC0: 0x3F becomes 0xFF. The mask on the next
    // line keeps oversized fields from spilling into the opcode byte.
    const std::uint32_t op = form_ == Form::DisplayList ? (opcode | 0xC0u) : opcode;
    return command((op << 24) | (w0Fields & 0xFFFFFFu), w1);
}

namespace {

std::uint32_t imageFields(std::uint32_t fmt, std::uint32_t siz, std::uint32_t width) {
    // Width is stored minus one: format 0, size 2 and width 320 give 0x10013F. A width of 0 wraps
    // to 0xFFF.
    return ((fmt & 7) << 21) | ((siz & 3) << 19) | ((width - 1) & 0xFFF);
}

// Two 12-bit fields, x above y: (40, 44) gives 0x02802C. Larger values lose their high bits
// silently, so the result never reaches bit 24, where callers put a tile or mode.
std::uint32_t corner(std::uint32_t x, std::uint32_t y) { return ((x & 0xFFF) << 12) | (y & 0xFFF); }

}  // namespace

Assembler& Assembler::setColorImage(std::uint32_t fmt, std::uint32_t siz, std::uint32_t width,
                                    std::uint32_t address) {
    return rdp(SetColorImage, imageFields(fmt, siz, width), address);
}

Assembler& Assembler::setTextureImage(std::uint32_t fmt, std::uint32_t siz, std::uint32_t width,
                                      std::uint32_t address) {
    return rdp(SetTextureImage, imageFields(fmt, siz, width), address);
}

Assembler& Assembler::setDepthImage(std::uint32_t address) { return rdp(SetDepthImage, 0, address); }

Assembler& Assembler::setScissor(std::uint32_t mode, std::uint32_t ulx, std::uint32_t uly, std::uint32_t lrx,
                                 std::uint32_t lry) {
    // The upper left corner goes in word 0 and the lower right in word 1, beside the mode.
    return rdp(SetScissor, corner(ulx, uly), ((mode & 3) << 24) | corner(lrx, lry));
}

Assembler& Assembler::setOtherMode(std::uint32_t h, std::uint32_t l) { return rdp(SetOtherMode, h, l); }

Assembler& Assembler::setCombine(std::uint32_t w0Fields, std::uint32_t w1) {
    return rdp(SetCombine, w0Fields, w1);
}

Assembler& Assembler::setFillColor(std::uint32_t value) { return rdp(SetFillColor, 0, value); }

Assembler& Assembler::setEnvColor(std::uint32_t rgba) { return rdp(SetEnvColor, 0, rgba); }

Assembler& Assembler::setPrimColor(std::uint32_t minLevel, std::uint32_t lodFraction, std::uint32_t rgba) {
    return rdp(SetPrimColor, ((minLevel & 0x1F) << 8) | (lodFraction & 0xFF), rgba);
}

Assembler& Assembler::setBlendColor(std::uint32_t rgba) { return rdp(SetBlendColor, 0, rgba); }

Assembler& Assembler::setFogColor(std::uint32_t rgba) { return rdp(SetFogColor, 0, rgba); }

Assembler& Assembler::setPrimDepth(std::uint16_t z, std::uint16_t dz) {
    return rdp(SetPrimDepth, 0, (std::uint32_t{z} << 16) | dz);
}

Assembler& Assembler::setTile(std::uint32_t fmt, std::uint32_t siz, std::uint32_t line, std::uint32_t tmem,
                              std::uint32_t tileWord1) {
    // Only word 0 is packed here; the caller supplies word 1 already encoded.
    return rdp(SetTile, ((fmt & 7) << 21) | ((siz & 3) << 19) | ((line & 0x1FF) << 9) | (tmem & 0x1FF),
               tileWord1);
}

Assembler& Assembler::setTileSize(std::uint32_t tile, std::uint32_t uls, std::uint32_t ult, std::uint32_t lrs,
                                  std::uint32_t lrt) {
    return rdp(SetTileSize, corner(uls, ult), ((tile & 7) << 24) | corner(lrs, lrt));
}

Assembler& Assembler::loadTile(std::uint32_t tile, std::uint32_t uls, std::uint32_t ult, std::uint32_t lrs,
                               std::uint32_t lrt) {
    return rdp(LoadTile, corner(uls, ult), ((tile & 7) << 24) | corner(lrs, lrt));
}

Assembler& Assembler::loadBlock(std::uint32_t tile, std::uint32_t uls, std::uint32_t ult, std::uint32_t lrs,
                                std::uint32_t dxt) {
    // dxt takes the 12-bit slot that holds lrt in the other load commands.
    return rdp(LoadBlock, corner(uls, ult), ((tile & 7) << 24) | corner(lrs, dxt));
}

Assembler& Assembler::loadTlut(std::uint32_t tile, std::uint32_t uls, std::uint32_t ult, std::uint32_t lrs,
                               std::uint32_t lrt) {
    return rdp(LoadTlut, corner(uls, ult), ((tile & 7) << 24) | corner(lrs, lrt));
}

Assembler& Assembler::fillRectangle(std::uint32_t ulx, std::uint32_t uly, std::uint32_t lrx, std::uint32_t lry) {
    // Rectangles reverse the scissor's order: the lower right corner is in word 0 and the upper
    // left in word 1. Swapping them would still assemble but describe another rectangle.
    return rdp(FillRectangle, corner(lrx, lry), corner(ulx, uly));
}

Assembler& Assembler::textureRectangle(const TexRect& r) {
    const std::uint8_t op = r.flip ? TextureRectangleFlip : TextureRectangle;
    rdp(op, corner(r.lrx, r.lry), ((r.tile & 7) << 24) | corner(r.ulx, r.uly));
    const std::uint32_t st = (std::uint32_t{r.s} << 16) | r.t;
    const std::uint32_t steps = (std::uint32_t{r.dsdx} << 16) | r.dtdy;
    // Raw form appends the two parameter words directly, 8 + 8 = 16 bytes. Display-list form wraps
    // each in a command of its own, 8 + 8 + 8 = 24 bytes.
    if (form_ == Form::Raw) {
        return words({st, steps});
    }
    // The two parameter commands only carry word 1; their opcodes are the
    // RDP-half commands of the microcode, which the rectangle skips over.
    command(0xB4000000u, st);
    return command(0xB3000000u, steps);
}

namespace {

// One attribute block in the RDP's layout: integer halves of the values and
// x derivatives, their fraction halves, then the same for the edge and y
// derivatives.
void attributeBlock(std::vector<std::uint32_t>& out, const std::int32_t (&value)[4],
                    const std::int32_t (&dx)[4], const std::int32_t (&de)[4]) {
    // hi pairs the integer halves of two 16.16 values and lo their fractions: 0x00018000 and
    // 0x00024000 give 0x00010002 and 0x80004000.
    auto hi = [](std::int32_t a, std::int32_t b) {
        return (static_cast<std::uint32_t>(a) & 0xFFFF0000u) | (static_cast<std::uint32_t>(b) >> 16);
    };
    auto lo = [](std::int32_t a, std::int32_t b) {
        return (static_cast<std::uint32_t>(a) << 16) | (static_cast<std::uint32_t>(b) & 0xFFFFu);
    };
    const std::int32_t zero[4] = {};
    // Each loop emits four words, so a block is always 16 words. Fractions come only after both
    // sets of integer halves, which is why the value and derivative arrays are walked twice.
    for (const auto* set : {&value, &dx}) {
        out.push_back(hi((*set)[0], (*set)[1]));
        out.push_back(hi((*set)[2], (*set)[3]));
    }
    for (const auto* set : {&value, &dx}) {
        out.push_back(lo((*set)[0], (*set)[1]));
        out.push_back(lo((*set)[2], (*set)[3]));
    }
    for (const auto* set : {&de, &zero}) {
        out.push_back(hi((*set)[0], (*set)[1]));
        out.push_back(hi((*set)[2], (*set)[3]));
    }
    for (const auto* set : {&de, &zero}) {
        out.push_back(lo((*set)[0], (*set)[1]));
        out.push_back(lo((*set)[2], (*set)[3]));
    }
}

}  // namespace

std::vector<std::uint32_t> RawTriangle::encode() const {
    std::vector<std::uint32_t> out;
    // The cast to 16 bits stops a negative yl from sign-extending over the tile, level and opcode
    // bits: -4 becomes 0xFFFC.
    out.push_back((std::uint32_t{opcode()} << 24) | (leftMajor ? 0x800000u : 0u) | ((level & 7) << 19) |
                  ((tile & 7) << 16) | static_cast<std::uint16_t>(yl));
    out.push_back((std::uint32_t{static_cast<std::uint16_t>(ym)} << 16) | static_cast<std::uint16_t>(yh));
    for (std::int32_t v : {xl, dxldy, xh, dxhdy, xm, dxmdy}) {
        out.push_back(static_cast<std::uint32_t>(v));
    }
    // The blocks follow the edges in the fixed order shade, texture, depth, and the same flags set
    // the opcode bits, so length and opcode agree. The edges take 8 words, shade and texture 16
    // each, depth 4.
    if (shade) {
        attributeBlock(out, rgba, drgbaDx, drgbaDe);
    }
    if (texture) {
        // Texture has three attributes, so the fourth lane is padded with zero to fit the shared
        // four-lane layout.
        const std::int32_t v[4] = {stw[0], stw[1], stw[2], 0};
        const std::int32_t dx[4] = {dstwDx[0], dstwDx[1], dstwDx[2], 0};
        const std::int32_t de[4] = {dstwDe[0], dstwDe[1], dstwDe[2], 0};
        attributeBlock(out, v, dx, de);
    }
    if (depth) {
        // Depth values stay whole 32-bit words instead of being split into halves; the last word
        // is the zero y derivative.
        for (std::int32_t v : {z, dzDx, dzDe, 0}) {
            out.push_back(static_cast<std::uint32_t>(v));
        }
    }
    return out;
}

}  // namespace dlasm
