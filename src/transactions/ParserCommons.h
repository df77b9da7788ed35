#pragma once
// Clean-up of statement texts before they are stored or shown.

#include <string>

// Bullets (U+00B7, U+2022) become "-", the left single quote (U+2018) "'".
std::u16string CleanupText(const std::u16string& s);
