#pragma once
// Writes display lists and raw RDP command buffers into a small test RDRAM the
// way the console leaves them there: RDRAM keeps big-endian memory as
// host-order 32-bit words, so a command's word 0 is the host word at its
// address, half-word a lives at host offset a XOR 2 and byte a at a XOR 3.
// Tests that walk these lists go through the same addressing as the game's.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace dlasm {

class Rdram {
public:
    // `size` is rounded up to whole 8-byte commands; the memory starts zeroed.
    explicit Rdram(std::size_t size);

    std::uint8_t* data() { return reinterpret_cast<std::uint8_t*>(words_.data()); }
    const std::uint8_t* data() const { return reinterpret_cast<const std::uint8_t*>(words_.data()); }
    std::size_t size() const { return words_.size() * 4; }
    // Host pointer of an emulated address inside this RDRAM.
    std::uint8_t* at(std::uint32_t address) { return data() + address; }

    void word(std::uint32_t address, std::uint32_t value);
    std::uint32_t word(std::uint32_t address) const;
    void half(std::uint32_t address, std::uint16_t value);
    std::uint16_t half(std::uint32_t address) const;
    void byte(std::uint32_t address, std::uint8_t value);
    std::uint8_t byte(std::uint32_t address) const;

    // Copies bytes in the console's order (as a cartridge transfer brings
    // them) to `address`.
    void load(std::uint32_t address, const std::uint8_t* bytes, std::size_t count);
    // The bytes at `address` in the console's order.
    std::vector<std::uint8_t> console_bytes(std::uint32_t address, std::size_t count) const;

private:
    std::vector<std::uint32_t> words_;
};

// RDP opcodes by their raw number; display lists carry them plus 0xC0.
enum RdpOpcode : std::uint8_t {
    NoOp = 0x00,
    TextureRectangle = 0x24,
    TextureRectangleFlip = 0x25,
    LoadSync = 0x26,
    PipeSync = 0x27,
    TileSync = 0x28,
    FullSync = 0x29,
    SetKeyGB = 0x2A,
    SetKeyR = 0x2B,
    SetConvert = 0x2C,
    SetScissor = 0x2D,
    SetPrimDepth = 0x2E,
    SetOtherMode = 0x2F,
    LoadTlut = 0x30,
    SetTileSize = 0x32,
    LoadBlock = 0x33,
    LoadTile = 0x34,
    SetTile = 0x35,
    FillRectangle = 0x36,
    SetFillColor = 0x37,
    SetFogColor = 0x38,
    SetBlendColor = 0x39,
    SetPrimColor = 0x3A,
    SetEnvColor = 0x3B,
    SetCombine = 0x3C,
    SetTextureImage = 0x3D,
    SetDepthImage = 0x3E,
    SetColorImage = 0x3F,
};

// Texture rectangle parameters: coordinates 10.2, s and t 10.5, steps 5.10.
struct TexRect {
    std::uint32_t tile = 0;
    std::uint32_t ulx = 0, uly = 0, lrx = 0, lry = 0;
    std::uint16_t s = 0, t = 0, dsdx = 0x400, dtdy = 0x400;
    bool flip = false;
};

// Appends commands one after another from a start address. In display-list
// form RDP opcodes get 0xC0 added and a texture rectangle takes three
// commands (the rectangle, then s/t and dsdx/dtdy in word 1 of two more); in
// raw form opcodes stay 0x00-0x3F and a texture rectangle is one 16-byte
// command.
class Assembler {
public:
    enum class Form { DisplayList, Raw };

    Assembler(Rdram& rdram, std::uint32_t address, Form form = Form::DisplayList);

    std::uint32_t address() const { return address_; }
    Form form() const { return form_; }
    // Continues at another address (for lists that call or branch there).
    Assembler& at(std::uint32_t address);

    Assembler& command(std::uint32_t w0, std::uint32_t w1);
    // Any number of whole words, for raw commands longer than 8 bytes.
    Assembler& words(std::initializer_list<std::uint32_t> values);
    Assembler& words(const std::vector<std::uint32_t>& values);
    // An RDP command by raw opcode; the form decides its number.
    Assembler& rdp(std::uint8_t opcode, std::uint32_t w0Fields, std::uint32_t w1);

    Assembler& setColorImage(std::uint32_t fmt, std::uint32_t siz, std::uint32_t width, std::uint32_t address);
    Assembler& setTextureImage(std::uint32_t fmt, std::uint32_t siz, std::uint32_t width, std::uint32_t address);
    Assembler& setDepthImage(std::uint32_t address);
    Assembler& setScissor(std::uint32_t mode, std::uint32_t ulx, std::uint32_t uly, std::uint32_t lrx,
                          std::uint32_t lry);
    Assembler& setOtherMode(std::uint32_t h, std::uint32_t l);
    Assembler& setCombine(std::uint32_t w0Fields, std::uint32_t w1);
    Assembler& setFillColor(std::uint32_t value);
    Assembler& setEnvColor(std::uint32_t rgba);
    Assembler& setPrimColor(std::uint32_t minLevel, std::uint32_t lodFraction, std::uint32_t rgba);
    Assembler& setBlendColor(std::uint32_t rgba);
    Assembler& setFogColor(std::uint32_t rgba);
    Assembler& setPrimDepth(std::uint16_t z, std::uint16_t dz);
    Assembler& setTile(std::uint32_t fmt, std::uint32_t siz, std::uint32_t line, std::uint32_t tmem,
                       std::uint32_t tileWord1);
    Assembler& setTileSize(std::uint32_t tile, std::uint32_t uls, std::uint32_t ult, std::uint32_t lrs,
                           std::uint32_t lrt);
    Assembler& loadTile(std::uint32_t tile, std::uint32_t uls, std::uint32_t ult, std::uint32_t lrs,
                        std::uint32_t lrt);
    Assembler& loadBlock(std::uint32_t tile, std::uint32_t uls, std::uint32_t ult, std::uint32_t lrs,
                         std::uint32_t dxt);
    Assembler& loadTlut(std::uint32_t tile, std::uint32_t uls, std::uint32_t ult, std::uint32_t lrs,
                        std::uint32_t lrt);
    Assembler& fillRectangle(std::uint32_t ulx, std::uint32_t uly, std::uint32_t lrx, std::uint32_t lry);
    Assembler& textureRectangle(const TexRect& rect);
    Assembler& pipeSync() { return rdp(PipeSync, 0, 0); }
    Assembler& fullSync() { return rdp(FullSync, 0, 0); }

private:
    Rdram& rdram_;
    std::uint32_t address_;
    Form form_;
};

// A raw RDP triangle (opcode 0x08-0x0F): its edge block and, by the
// opcode's bits, its shade, texture and depth blocks. Edge and attribute
// values are signed 16.16 fixed point, y values quarter pixels, depth values
// signed 32-bit fractions of 2^31. Y derivatives are written as zero.
struct RawTriangle {
    bool leftMajor = false;
    std::uint32_t level = 0, tile = 0;
    std::int16_t yl = 0, ym = 0, yh = 0;
    std::int32_t xl = 0, dxldy = 0, xh = 0, dxhdy = 0, xm = 0, dxmdy = 0;
    bool shade = false, texture = false, depth = false;
    // r, g, b, a and s, t, w: start value, x derivative, edge derivative.
    std::int32_t rgba[4] = {}, drgbaDx[4] = {}, drgbaDe[4] = {};
    std::int32_t stw[3] = {}, dstwDx[3] = {}, dstwDe[3] = {};
    std::int32_t z = 0, dzDx = 0, dzDe = 0;

    std::uint8_t opcode() const {
        return static_cast<std::uint8_t>(0x08 | (shade ? 4 : 0) | (texture ? 2 : 0) | (depth ? 1 : 0));
    }
    std::vector<std::uint32_t> encode() const;
};

}  // namespace dlasm
