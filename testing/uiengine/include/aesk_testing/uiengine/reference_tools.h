#pragma once
// What the engine's tests share to ask the Debian reference programs
// (rsvg-convert, Chromium, hb-shape, hb-view) and to read what they write.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace uiengine_tests {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // straight alpha, rows top down

    const std::uint8_t* pixel(int x, int y) const { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
};

std::optional<Image> read_png(const std::filesystem::path& path);
bool write_png(const std::filesystem::path& path, const Image& image);

void write_file(const std::filesystem::path& path, const std::string& text);
std::string read_file(const std::filesystem::path& path);

// Runs the program (looked up on PATH) and returns its standard output;
// nullopt when it fails.
std::optional<std::string> run(const std::vector<std::string>& argv);

// Headless Chromium with its own fresh profile folder: `--dump-dom` of the
// page at `html`, after its scripts ran; with a window of `width` ×
// `height` pixels when they are given.
std::optional<std::string> chromium_dump_dom(const std::filesystem::path& html, int width = 0, int height = 0);
// A `--screenshot` of the page, `width` × `height` pixels.
std::optional<Image> chromium_screenshot(const std::filesystem::path& html, int width, int height);

}  // namespace uiengine_tests
