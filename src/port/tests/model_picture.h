#pragma once
// What the model pictures compare with: the fixture's transforms and the
// 3D view's perspective redone in double precision (Eigen), the polygons
// and distortions ImageMagick draws from the projected corners, and a
// comparison by regions, each with its own tolerance per channel, outside
// a band along every edge between regions (a pixel there may take either
// side's colour or a mix).
#include <Eigen/Dense>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "aesk_testing/shell_output.h"

namespace model_picture {

using Bytes = std::vector<std::uint8_t>;
using Point = Eigen::Vector2d;

// A 4x3 of 12 floats (rows of three, then the translation) as an affine map.
inline Eigen::Matrix4d affine(const std::array<float, 12>& m) {
    Eigen::Matrix4d a = Eigen::Matrix4d::Identity();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) a(i, j) = m[static_cast<std::size_t>(3 * i + j)];
        a(i, 3) = m[static_cast<std::size_t>(9 + i)];
    }
    return a;
}

// The 3D view's projection: a scale by (shift, shift, -1) in view space
// (the view looks down +z), then the perspective of the field of view and
// aspect, into a viewport of `width` x `height` around (cx, cy); y grows
// downward as in view space. On the screen, as on the console's, pixel
// centres lie on whole numbers.
struct Projection {
    double field_of_view, aspect, shift;
    double width, height, cx, cy;

    Point operator()(const Eigen::Matrix4d& model_view, const std::array<double, 3>& p) const {
        const Eigen::Vector4d v = model_view * Eigen::Vector4d(p[0], p[1], p[2], 1.0);
        const double f = 1.0 / std::tan(field_of_view * M_PI / 360.0);
        return {cx + (f / aspect) * shift * v.x() / v.z() * width / 2, cy + f * shift * v.y() / v.z() * height / 2};
    }
};

// ImageMagick's polygon through `corners` (ImageMagick draws with pixel
// centres on whole numbers too).
inline std::string polygon(const std::vector<Point>& corners) {
    std::string out = " -draw 'polygon";
    for (const Point& c : corners) out += " " + std::to_string(c.x()) + "," + std::to_string(c.y());
    return out + "'";
}

inline std::string hex_colour(std::uint32_t rgb) {
    char text[16];
    std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFFu);
    return text;
}

// RGB bytes of ImageMagick's drawing of `width` x `height`.
inline Bytes rgb_of(const std::string& command, std::uint32_t width, std::uint32_t height) {
    return aesk_testing::checked_shell_bytes(command + " -alpha off -depth 8 rgb:-", std::size_t(width) * height * 3);
}

// The picture at `path` distorted by perspective so that its points
// `from` (texel coordinates, centres on whole numbers, as the console's)
// land on the screen points `to`, on a canvas of `width` x `height`, texels
// interpolated bilinearly. ImageMagick's distortions put centres on halves.
inline Bytes perspective(const std::string& path, const std::array<Point, 4>& from, const std::array<Point, 4>& to,
                         std::uint32_t width, std::uint32_t height) {
    std::string points;
    for (std::size_t i = 0; i < 4; ++i) {
        points += " " + std::to_string(from[i].x() + 0.5) + "," + std::to_string(from[i].y() + 0.5) + " " +
                  std::to_string(to[i].x() + 0.5) + "," + std::to_string(to[i].y() + 0.5);
    }
    return rgb_of("convert " + path + " -virtual-pixel edge -filter point -interpolate bilinear -define distort:viewport=" +
                      std::to_string(width) + "x" + std::to_string(height) + "+0+0 -distort Perspective '" + points + "'",
                  width, height);
}

// Regions of a picture, one id a pixel (0 background), drawn by ImageMagick
// with the same polygons, without antialiasing: region i is grey level i.
struct Regions {
    std::uint32_t width, height;
    Bytes ids;
    std::uint8_t at(int x, int y) const { return ids[std::size_t(y) * width + std::size_t(x)]; }
};

inline Regions regions(std::uint32_t width, std::uint32_t height,
                       const std::vector<std::pair<std::uint8_t, std::vector<Point>>>& polygons) {
    std::string command = "convert -size " + std::to_string(width) + "x" + std::to_string(height) + " xc:black +antialias";
    for (const auto& [id, corners] : polygons) {
        command += " -fill 'rgb(" + std::to_string(id) + "," + std::to_string(id) + "," + std::to_string(id) + ")'" +
                   polygon(corners);
    }
    return {width, height,
            aesk_testing::checked_shell_bytes(command + " -depth 8 gray:-", std::size_t(width) * height)};
}

// Regions `over` laid on `under`: where `over` has a region, its id plus
// `offset` is added to the id beneath.
inline Regions layered(const Regions& under, const Regions& over, std::uint8_t offset) {
    Regions out = under;
    for (std::size_t i = 0; i < out.ids.size(); ++i) {
        if (over.ids[i] != 0) out.ids[i] = static_cast<std::uint8_t>(out.ids[i] + offset + over.ids[i]);
    }
    return out;
}

// Pixels that differ from `expected` by more than the tolerance of their
// region (`tolerance[id]`, per channel), outside a band `band` pixels wide
// along the edges between regions; the first few are named in failures
// tagged `what`. `compared` receives the pixels looked at per region.
inline std::size_t differing(const Bytes& got, const Bytes& expected, const Regions& regions,
                             const std::vector<int>& tolerance, const char* what,
                             std::vector<std::size_t>* compared = nullptr, int band = 2) {
    const int w = int(regions.width), h = int(regions.height);
    std::size_t n = 0;
    if (compared != nullptr) compared->assign(256, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint8_t id = regions.at(x, y);
            bool edge = false;
            for (int dy = -band; dy <= band && !edge; ++dy) {
                for (int dx = -band; dx <= band && !edge; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h) edge = regions.at(nx, ny) != id;
                }
            }
            if (edge) continue;
            if (compared != nullptr) ++(*compared)[id];
            const std::size_t i = 3 * (std::size_t(y) * std::size_t(w) + std::size_t(x));
            int worst = 0;
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(got[i + c]) - int(expected[i + c])));
            if (worst > tolerance.at(id) && n++ < 5) {
                ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") of region " << int(id) << " is "
                              << int(got[i]) << " " << int(got[i + 1]) << " " << int(got[i + 2]) << ", expected "
                              << int(expected[i]) << " " << int(expected[i + 1]) << " " << int(expected[i + 2]);
            }
        }
    }
    return n;
}

}  // namespace model_picture
