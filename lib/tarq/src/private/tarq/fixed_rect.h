#pragma once
// A rectangle in the console's screen units: 10.2 fixed point (quarter
// pixels), as the rasteriser takes scissor boxes, fill and texture rectangles.
#include <cstdint>

namespace Tarq {

struct FixedRect {
    int32_t ulx = INT32_MAX;
    int32_t uly = INT32_MAX;
    int32_t lrx = INT32_MIN;
    int32_t lry = INT32_MIN;

    // The default is the reset value: inverted, and neutral for merge.
    FixedRect() = default;
    FixedRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry);

    void reset();
    bool isEmpty() const;  // no area
    bool isNull() const;   // inverted; zero width or height is empty but not null
    void merge(const FixedRect &other);
    FixedRect intersection(const FixedRect &other) const;
    bool contains(int x, int y) const;  // every edge inclusive
    bool contains(const FixedRect &other) const;

    // Whole pixels, rounded down, or up when asked.
    int32_t left(bool roundUp) const;
    int32_t top(bool roundUp) const;
    int32_t right(bool roundUp) const;
    int32_t bottom(bool roundUp) const;
    int32_t width(bool roundUpLeft, bool roundUpRight) const;
    int32_t height(bool roundUpTop, bool roundUpBottom) const;

    // The whole pixels covered in a target sx by sy times larger, grown
    // outwards, back in 10.2.
    FixedRect scaled(float sx, float sy) const;

    bool operator==(const FixedRect &) const = default;
};

}  // namespace Tarq
