// What a window on the X server shows, against ImageMagick's drawing of the
// picture it should show: filled rectangles on black, compared with
// `compare -metric AE`. Shared by every test that reads a game picture back
// from a real window.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aesk_testing/shell_output.h"
#include "aesk_testing/temp_folder.h"
#include "hostos/x11_window.h"

// Xlib's macros (None, Success, Bool, True, False, ...) that a header
// included before brought (SDL's window information) are dropped at the end,
// so the test keeps its own names.

namespace window_picture {

// One filled rectangle of the expected picture, in window pixels, its last
// column and row included; `color` as ImageMagick names it ("#FF0000").
struct Rectangle {
    std::uint32_t x0, y0, x1, y1;
    std::string color;
};

// Keeps the window's contents readable even where windows of tests running
// beside this one cover it.
inline void keepContents(void *display, unsigned long window) { hostos::keep_x11_window_contents(display, window); }

// The top-left `width` x `height` of the window as 8-bit RGB rows; empty
// when it cannot be read.
inline std::vector<std::uint8_t> readWindow(void *display, unsigned long window, std::uint32_t width,
                                            std::uint32_t height) {
    const std::vector<std::uint32_t> pixels = hostos::read_x11_window(display, window, 0, 0, width, height);
    std::vector<std::uint8_t> shot;
    shot.reserve(pixels.size() * 3);
    for (const std::uint32_t pixel : pixels) {
        shot.push_back(std::uint8_t(pixel >> 16));
        shot.push_back(std::uint8_t(pixel >> 8));
        shot.push_back(std::uint8_t(pixel));
    }
    return shot;
}

// Pixels of `shot` (RGB rows, `width` x `height`, written into `folder`)
// that differ from the image file at `referencePath` by more than `fuzz`
// (ImageMagick's notation, "1%"). -1 (and a failure) when compare does not
// answer.
inline long differingFromImage(const std::vector<std::uint8_t> &shot, std::uint32_t width, std::uint32_t height,
                               const std::string &referencePath, const char *fuzz,
                               const aesk_testing::TempFolder &folder) {
    const std::string shotPath = (folder / "window.ppm").string();
    {
        std::ofstream out(shotPath, std::ios::binary);
        out << "P6\n" << width << " " << height << "\n255\n";
        out.write(reinterpret_cast<const char *>(shot.data()), std::streamsize(shot.size()));
    }
    const std::string output = aesk_testing::shell_output("compare -metric AE -fuzz " + std::string(fuzz) + " " +
                                                          referencePath + " " + shotPath + " null: 2>&1");
    char *end = nullptr;
    const long count = std::strtol(output.c_str(), &end, 10);
    if (end == output.c_str()) {
        ADD_FAILURE() << "compare said: " << output;
        return -1;
    }
    return count;
}

// Pixels of `shot` (RGB rows, `width` x `height`) that differ from
// ImageMagick's drawing of `rectangles` on black by more than `fuzz`
// (ImageMagick's notation, "1%"), outside bands `band` pixels wide along the
// drawing's colour edges: a pixel there may take either side's colour or a
// mix, so both images get the drawing's colour. With `blackBeyond` the
// window's own edge counts as an edge to black, for a picture that a
// filter blends with the black around it there. -1 (and a failure) when a
// tool does not answer.
inline long differingPixels(const std::vector<std::uint8_t> &shot, std::uint32_t width, std::uint32_t height,
                            const std::vector<Rectangle> &rectangles, int band = 2, const char *fuzz = "1%",
                            bool blackBeyond = false) {
    if (shot.size() != std::size_t(width) * height * 3) {
        ADD_FAILURE() << "no picture of the window";
        return -1;
    }
    aesk_testing::TempFolder folder("picture");
    const std::string expectedPath = (folder / "expected.ppm").string();
    std::string draw = "convert -size " + std::to_string(width) + "x" + std::to_string(height) + " xc:black";
    for (const Rectangle &r : rectangles) {
        draw += " -fill '" + r.color + "' -draw 'rectangle " + std::to_string(r.x0) + "," + std::to_string(r.y0) +
                " " + std::to_string(r.x1) + "," + std::to_string(r.y1) + "'";
    }
    aesk_testing::shell_output(draw + " -depth 8 " + expectedPath);
    std::vector<std::uint8_t> expected(shot.size());
    {
        std::ifstream in(expectedPath, std::ios::binary);
        std::string magic;
        std::uint32_t w = 0, h = 0, max = 0;
        in >> magic >> w >> h >> max;
        in.get();
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        in.read(reinterpret_cast<char *>(expected.data()), std::streamsize(expected.size()));
        if (!in.good()) {
            ADD_FAILURE() << "ImageMagick's picture is short";
            return -1;
        }
    }

    auto at = [width](std::vector<std::uint8_t> &pixels, int x, int y) {
        return &pixels[(std::size_t(y) * width + x) * 3];
    };
    static const std::uint8_t black[3] = {0, 0, 0};
    std::vector<std::uint8_t> masked = shot;
    for (int y = 0; y < int(height); y++) {
        for (int x = 0; x < int(width); x++) {
            const std::uint8_t *centre = at(expected, x, y);
            bool edge = false;
            for (int dy = -band; dy <= band && !edge; dy++) {
                for (int dx = -band; dx <= band && !edge; dx++) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < int(width) && ny < int(height)) {
                        edge = std::memcmp(at(expected, nx, ny), centre, 3) != 0;
                    } else if (blackBeyond) {
                        edge = std::memcmp(black, centre, 3) != 0;
                    }
                }
            }
            if (edge) {
                std::memcpy(at(masked, x, y), centre, 3);
            }
        }
    }
    return differingFromImage(masked, width, height, expectedPath, fuzz, folder);
}

// Edges of `rectangles` in `shot` more than `slack` pixels from where they
// belong, each named in a failure: a band along the edges hides where a
// filter mixes colours, and with it a picture moved by less than the band;
// this finds, through the middle of each edge, where the colour comes closer
// to the rectangle's than to what lies outside it. Edges on the window's
// border are not looked at.
inline int misplacedEdges(const std::vector<std::uint8_t> &shot, std::uint32_t width, std::uint32_t height,
                          const std::vector<Rectangle> &rectangles, int slack = 1) {
    auto rgb = [](const std::string &color) { return std::uint32_t(std::strtoul(color.c_str() + 1, nullptr, 16)); };
    // The drawing's colour at a point: the last rectangle over it, else black.
    auto drawn = [&](int x, int y) {
        std::uint32_t color = 0;
        for (const Rectangle &r : rectangles) {
            if (x >= int(r.x0) && x <= int(r.x1) && y >= int(r.y0) && y <= int(r.y1)) {
                color = rgb(r.color);
            }
        }
        return color;
    };
    auto distance = [](const std::uint8_t *pixel, std::uint32_t color) {
        int sum = 0;
        for (int c = 0; c < 3; c++) {
            const int d = int(pixel[c]) - int((color >> (16 - 8 * c)) & 0xFF);
            sum += d * d;
        }
        return sum;
    };
    int misplaced = 0;
    for (const Rectangle &r : rectangles) {
        const std::uint32_t inside = rgb(r.color);
        const int mx = int(r.x0 + r.x1) / 2, my = int(r.y0 + r.y1) / 2;
        struct Edge {
            const char *name;
            int at, step_x, step_y;
        };
        // From a point of the rectangle's middle line well outside the edge,
        // inwards.
        const Edge edges[4] = {{"left", int(r.x0), 1, 0}, {"right", int(r.x1), -1, 0},
                               {"top", int(r.y0), 0, 1}, {"bottom", int(r.y1), 0, -1}};
        for (const Edge &e : edges) {
            const bool vertical = e.step_x != 0;
            const int outside_at = e.at - 4 * (vertical ? e.step_x : e.step_y);
            if (outside_at < 0 || outside_at >= int(vertical ? width : height)) {
                continue;
            }
            const std::uint32_t outside = vertical ? drawn(outside_at, my) : drawn(mx, outside_at);
            if (outside == inside) {
                continue;
            }
            int found = -1;
            for (int i = -3 * 4; i <= 3 * 4 && found < 0; i++) {
                const int x = vertical ? e.at + i * e.step_x : mx, y = vertical ? my : e.at + i * e.step_y;
                if (x < 0 || y < 0 || x >= int(width) || y >= int(height)) {
                    continue;
                }
                const std::uint8_t *pixel = &shot[(std::size_t(y) * width + x) * 3];
                if (distance(pixel, inside) < distance(pixel, outside)) {
                    found = vertical ? x : y;
                }
            }
            if (found < 0 || std::abs(found - e.at) > slack) {
                ADD_FAILURE() << "the " << e.name << " edge of the " << r.color << " rectangle at " << e.at
                              << " is at " << found;
                misplaced++;
            }
        }
    }
    return misplaced;
}

}  // namespace window_picture

#undef None
#undef Success
#undef Bool
#undef Status
#undef Always
#undef True
#undef False
