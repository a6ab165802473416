/*
 * Implements a rectangle whose edges are stored in quarter pixels, with two fraction bits. Merging
 * and intersecting work directly on those units, while the edge and size accessors convert to
 * whole pixels with a rounding chosen by the caller. Scaling goes through whole pixels and back.
 */
#include "tarq/fixed_rect.h"

#include <algorithm>
#include <cmath>

namespace Tarq {

namespace {

// Arithmetic shift, so negative edges round towards minus infinity. The sum
// is widened: an edge near the largest value must not overflow.
int32_t wholePixels(int32_t edge, bool roundUp) {
    // Edge 5 is 1.25 pixels and gives 1, or 2 rounded up; edge -5 gives -2, or -1 rounded up.
    return static_cast<int32_t>((static_cast<int64_t>(edge) + (roundUp ? 3 : 0)) >> 2);
}

// Back to 10.2, saturating where a huge scale leaves the 32-bit range.
int32_t toFixed(float pixels) {
    double fixed = static_cast<double>(pixels) * 4.0;
    if (std::isnan(fixed)) {
        return 0;
    }
    return static_cast<int32_t>(std::clamp(fixed, -2147483648.0, 2147483647.0));
}

}  // namespace

FixedRect::FixedRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry) : ulx(ulx), uly(uly), lrx(lrx), lry(lry) {}

void FixedRect::reset() { *this = FixedRect(); }

bool FixedRect::isEmpty() const { return lrx <= ulx || lry <= uly; }

// A rectangle of zero width is empty but not null; null needs an edge that lies past its opposite.
bool FixedRect::isNull() const { return ulx > lrx || uly > lry; }

void FixedRect::merge(const FixedRect &other) {
    ulx = std::min(ulx, other.ulx);
    uly = std::min(uly, other.uly);
    lrx = std::max(lrx, other.lrx);
    lry = std::max(lry, other.lry);
}

FixedRect FixedRect::intersection(const FixedRect &other) const {
    if (isNull() || other.isNull()) {
        return FixedRect();
    }
    // Rectangles that do not touch come out with a left or top edge past the opposite one, so the
    // result reads as null.
    return {std::max(ulx, other.ulx), std::max(uly, other.uly), std::min(lrx, other.lrx), std::min(lry, other.lry)};
}

bool FixedRect::contains(int x, int y) const {
    // Both borders belong to the rectangle, and x and y are in quarter pixels like the edges.
    return !isNull() && ulx <= x && x <= lrx && uly <= y && y <= lry;
}

bool FixedRect::contains(const FixedRect &other) const {
    return other.ulx >= ulx && other.uly >= uly && other.lrx <= lrx && other.lry <= lry;
}

int32_t FixedRect::left(bool roundUp) const { return wholePixels(ulx, roundUp); }

int32_t FixedRect::top(bool roundUp) const { return wholePixels(uly, roundUp); }

int32_t FixedRect::right(bool roundUp) const { return wholePixels(lrx, roundUp); }

int32_t FixedRect::bottom(bool roundUp) const { return wholePixels(lry, roundUp); }

int32_t FixedRect::width(bool roundUpLeft, bool roundUpRight) const { return right(roundUpRight) - left(roundUpLeft); }

int32_t FixedRect::height(bool roundUpTop, bool roundUpBottom) const {
    return bottom(roundUpBottom) - top(roundUpTop);
}

// Rounds outwards so the scaled area covers the original. With sx = 2, ulx 5 becomes pixel 1, then
// 2, stored as 8; lrx 9 becomes pixel 3, then 6, stored as 24.
FixedRect FixedRect::scaled(float sx, float sy) const {
    return {toFixed(std::floor(static_cast<float>(left(false)) * sx)),
            toFixed(std::floor(static_cast<float>(top(false)) * sy)),
            toFixed(std::ceil(static_cast<float>(right(true)) * sx)),
            toFixed(std::ceil(static_cast<float>(bottom(true)) * sy))};
}

}  // namespace Tarq
