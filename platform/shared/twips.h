#pragma once

// 1440 twips make an inch; at the desktop's standard 96 dots per inch that is
// 15 twips to the pixel.
constexpr int TwipsPerInch = 1440;
constexpr int StandardDotsPerInch = 96;

constexpr int TwipsToPixels(int twips, int dotsPerInch = StandardDotsPerInch) {
    return twips * dotsPerInch / TwipsPerInch;
}
