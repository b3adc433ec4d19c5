#pragma once

#include <string>

namespace lumbera {

// The shortest text that reads back as the same number (0.1, 0.00725, 1e-05), at the precision of the type:
// a float gives the digits of the float (1559.04), not of its double widening. Whole numbers are written
// with every digit and no point below 1e17 (3, -42, 9007199254740992), from there on in exponent form (1e+17).
std::string NumberText(double d);
std::string NumberText(float f);

} // namespace lumbera
