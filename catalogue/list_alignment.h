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

    // A search for a shortest path, from the start or (reversed) from the
    // end: on each diagonal, the furthest point it reached along a (-1: none
    // yet); diagonals that have left the grid are not searched again.
    struct Search {
        std::vector<std::ptrdiff_t> furthest;
        bool reversed = false;
        std::ptrdiff_t start = 0;
        std::ptrdiff_t end = 0;

        std::ptrdiff_t& On(std::ptrdiff_t diagonal) {
            return furthest[static_cast<std::size_t>(diagonal)];
        }
        std::ptrdiff_t On(std::ptrdiff_t diagonal) const {
            return furthest[static_cast<std::size_t>(diagonal)];
        }
    };

    // Where a shortest path through the middle part crosses its middle: the
    // searches from the start and from the end, a step each in turn, until
    // their furthest points on one diagonal meet; the split is where the one
    // from the start got to.
    Split MiddleSnake(std::size_t aLo, std::size_t aHi, std::size_t bLo, std::size_t bHi) {
        const auto n = static_cast<std::ptrdiff_t>(aHi - aLo);
        const auto m = static_cast<std::ptrdiff_t>(bHi - bLo);
        const std::ptrdiff_t maxD = (n + m + 1) / 2;
        const std::ptrdiff_t offset = maxD;         // diagonal 0 in furthest
        const std::ptrdiff_t length = 2 * maxD + 2; // diagonals -maxD to maxD + 1
        const std::ptrdiff_t delta = n - m;
        const auto same = [&](std::ptrdiff_t x, std::ptrdiff_t y) {
            return same_(aLo + static_cast<std::size_t>(x), bLo + static_cast<std::size_t>(y));
        };
        const auto step = [&](Search& search, const Search& other, std::ptrdiff_t d,
                              bool meets) -> Split {
            for (std::ptrdiff_t k = -d + search.start; k <= d - search.end; k += 2) {
                const std::ptrdiff_t at = offset + k;
                std::ptrdiff_t x = k == -d || (k != d && search.On(at - 1) < search.On(at + 1))
                                       ? search.On(at + 1)
                                       : search.On(at - 1) + 1;
                std::ptrdiff_t y = x - k;
                while (x < n && y < m &&
                       (search.reversed ? same(n - x - 1, m - y - 1) : same(x, y))) {
                    ++x;
                    ++y;
                }
                search.On(at) = x;
                if (x > n) {
                    search.end += 2;
                } else if (y > m) {
                    search.start += 2;
                } else if (const std::ptrdiff_t otherAt = offset + delta - k;
                           meets && otherAt >= 0 && otherAt < length && other.On(otherAt) != -1 &&
                           x + other.On(otherAt) >= n) {
                    const std::ptrdiff_t splitX = search.reversed ? other.On(otherAt) : x;
                    const std::ptrdiff_t splitK = search.reversed ? otherAt - offset : k;
                    return {true, aLo + static_cast<std::size_t>(splitX),
                            bLo + static_cast<std::size_t>(splitX - splitK)};
                }
            }
            return {};
        };
        Search fromStart{std::vector<std::ptrdiff_t>(static_cast<std::size_t>(length), -1), false};
        Search fromEnd{fromStart.furthest, true};
        fromStart.On(offset + 1) = 0;
        fromEnd.On(offset + 1) = 0;
        const bool startMeets = delta % 2 != 0;
        for (std::ptrdiff_t d = 0; d < maxD; ++d) {
            if (const Split split = step(fromStart, fromEnd, d, startMeets); split.found) {
                return split;
            }
            if (const Split split = step(fromEnd, fromStart, d, !startMeets); split.found) {
                return split;
            }
        }
        return {}; // nothing in common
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
