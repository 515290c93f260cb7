#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Pairs the items of two lists in order, as many as can be: a longest run
// of pairs (i, j), both rising, with same(i, j) for each. Myers' O(ND)
// difference in linear space (the middle snake, halves done again), after
// cutting the start and the end the two share, so two lists that differ in
// D places cost about their length plus D squared, and never a table of
// one's length by the other's.
namespace list_alignment {

inline constexpr std::size_t Unpaired = SIZE_MAX;

template <typename Same> class Aligner {
public:
    Aligner(Same same, std::vector<std::size_t>& places) : same_(same), places_(places) {}

    // Pairs a[aLo, aHi) with b[bLo, bHi).
    void Align(std::size_t aLo, std::size_t aHi, std::size_t bLo, std::size_t bHi) {
        while (aLo < aHi && bLo < bHi && same_(aLo, bLo)) {
            places_[aLo++] = bLo++;
        }
        while (aLo < aHi && bLo < bHi && same_(aHi - 1, bHi - 1)) {
            places_[--aHi] = --bHi;
        }
        if (aLo == aHi || bLo == bHi) {
            return;
        }
        const Split split = MiddleSnake(aLo, aHi, bLo, bHi);
        if (!split.found) {
            return; // nothing in common
        }
        Align(aLo, split.a, bLo, split.b);
        Align(split.a, aHi, split.b, bHi);
    }

private:
    struct Split {
        bool found = false;
        std::size_t a = 0;
        std::size_t b = 0;
    };

    // Where a shortest path through the middle part crosses its middle: the
    // forward search from the start and the backward one from the end, a
    // step each in turn, until their furthest points on one diagonal meet.
    Split MiddleSnake(std::size_t aLo, std::size_t aHi, std::size_t bLo, std::size_t bHi) {
        const auto n = static_cast<std::ptrdiff_t>(aHi - aLo);
        const auto m = static_cast<std::ptrdiff_t>(bHi - bLo);
        const std::ptrdiff_t maxD = (n + m + 1) / 2;
        const std::ptrdiff_t offset = maxD;
        const std::ptrdiff_t length = 2 * maxD;
        // Furthest point along a on each diagonal, from the start and from the end.
        std::vector<std::ptrdiff_t> forward(static_cast<std::size_t>(length), -1);
        std::vector<std::ptrdiff_t> backward(static_cast<std::size_t>(length), -1);
        const auto at = [](std::vector<std::ptrdiff_t>& v, std::ptrdiff_t k) -> std::ptrdiff_t& {
            return v[static_cast<std::size_t>(k)];
        };
        at(forward, offset + 1) = 0;
        at(backward, offset + 1) = 0;
        const std::ptrdiff_t delta = n - m;
        const bool frontMeets = delta % 2 != 0;
        const auto same = [&](std::ptrdiff_t x, std::ptrdiff_t y) {
            return same_(aLo + static_cast<std::size_t>(x), bLo + static_cast<std::size_t>(y));
        };
        // Diagonals that have left the grid are not searched again.
        std::ptrdiff_t forwardStart = 0, forwardEnd = 0, backwardStart = 0, backwardEnd = 0;
        for (std::ptrdiff_t d = 0; d < maxD; ++d) {
            for (std::ptrdiff_t k = -d + forwardStart; k <= d - forwardEnd; k += 2) {
                const std::ptrdiff_t kAt = offset + k;
                std::ptrdiff_t x =
                    k == -d || (k != d && at(forward, kAt - 1) < at(forward, kAt + 1))
                        ? at(forward, kAt + 1)
                        : at(forward, kAt - 1) + 1;
                std::ptrdiff_t y = x - k;
                while (x < n && y < m && same(x, y)) {
                    ++x;
                    ++y;
                }
                at(forward, kAt) = x;
                if (x > n) {
                    forwardEnd += 2;
                } else if (y > m) {
                    forwardStart += 2;
                } else if (frontMeets) {
                    const std::ptrdiff_t otherAt = offset + delta - k;
                    if (otherAt >= 0 && otherAt < length && at(backward, otherAt) != -1 &&
                        x >= n - at(backward, otherAt)) {
                        return {true, aLo + static_cast<std::size_t>(x),
                                bLo + static_cast<std::size_t>(y)};
                    }
                }
            }
            for (std::ptrdiff_t k = -d + backwardStart; k <= d - backwardEnd; k += 2) {
                const std::ptrdiff_t kAt = offset + k;
                std::ptrdiff_t x =
                    k == -d || (k != d && at(backward, kAt - 1) < at(backward, kAt + 1))
                        ? at(backward, kAt + 1)
                        : at(backward, kAt - 1) + 1;
                std::ptrdiff_t y = x - k;
                while (x < n && y < m && same(n - x - 1, m - y - 1)) {
                    ++x;
                    ++y;
                }
                at(backward, kAt) = x;
                if (x > n) {
                    backwardEnd += 2;
                } else if (y > m) {
                    backwardStart += 2;
                } else if (!frontMeets) {
                    const std::ptrdiff_t otherAt = offset + delta - k;
                    if (otherAt >= 0 && otherAt < length && at(forward, otherAt) != -1) {
                        const std::ptrdiff_t forwardX = at(forward, otherAt);
                        const std::ptrdiff_t forwardY = offset + forwardX - otherAt;
                        if (forwardX >= n - x) {
                            return {true, aLo + static_cast<std::size_t>(forwardX),
                                    bLo + static_cast<std::size_t>(forwardY)};
                        }
                    }
                }
            }
        }
        return {};
    }

    Same same_;
    std::vector<std::size_t>& places_;
};

} // namespace list_alignment

// For each item of a list of aSize, the item of a list of bSize it is paired
// with, or list_alignment::Unpaired.
template <typename Same>
std::vector<std::size_t> AlignInOrder(std::size_t aSize, std::size_t bSize, Same same) {
    std::vector<std::size_t> places(aSize, list_alignment::Unpaired);
    list_alignment::Aligner<Same>(same, places).Align(0, aSize, 0, bSize);
    return places;
}
