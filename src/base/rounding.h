#pragma once
// Rounding as the whole program does it: halves go to the even neighbour.

#include <cmath>

namespace guidepost {

inline double roundHalfEven(double x)
{
    return std::nearbyint(x); // the default rounding mode: to nearest, ties to even
}

} // namespace guidepost
