// Fixed data of the bar sizes: weight per foot, hook extensions and the
// angle constants the length formulas use.
#pragma once

#include <array>

namespace takeoff::bars {

// Valid bar sizes are 3 to 11, 14 and 18; the tables are indexed by size
// 1 to 18 (index 0 unused) and hold zero for every invalid size.

// Pounds per foot of bar, by bar size.
inline constexpr std::array<float, 19> WTFT = {
    0.0f,                                                                    // unused
    0.0f,   0.0f,   0.376f, 0.668f, 1.043f, 1.502f, 2.044f, 2.670f, 3.400f,  // 1-9
    4.303f, 5.313f, 0.0f,   0.0f,   7.650f, 0.0f,   0.0f,   0.0f,   13.600f  // 10-18
};

// Hook extension in inches, HOOK[style][size] for styles 1 to 6. Styles 4 and
// 5 exist only for sizes 3 to 6; style 6 is a hook of no extension.
inline constexpr std::array<std::array<float, 19>, 7> HOOK = {{
    {},  // unused
    {0, 0, 0, 5, 6, 7, 8, 10, 11, 15, 17, 19, 0, 0, 26, 0, 0, 0, 35},
    {0, 0, 0, 5, 6, 7, 8, 9, 10, 12, 13, 14, 0, 0, 26, 0, 0, 0, 35},
    {0, 0, 0, 6, 8, 10, 12, 14, 16, 19, 22, 24, 0, 0, 31, 0, 0, 0, 41},
    {0, 0, 0, 4, 4.5f, 6, 6.5f},
    {0, 0, 0, 4, 4.5f, 5.5f, 6.5f},
    {},  // style 6
}};

// The seven-digit values the lengths are defined with, not full-precision pi.
inline constexpr float PI = 3.141593f;
inline constexpr float HALFPI = 1.570796f;
inline constexpr float PIM2 = 1.141593f;      // pi - 2
inline constexpr float DEGRAD = 0.01745329f;  // degrees to radians

}  // namespace takeoff::bars
