#pragma once
// Small helpers shared by the readers, the statement recogniser and the window.

#include <string>

#include "rtl/StringList.h"

// Turns each item before `join` puts it in.
using TPrepareFunction = std::u16string (*)(const std::u16string&);

// Every no-break space (U+00A0) becomes a blank.
std::u16string FixSpace(const std::u16string& s);
// low <= value <= high.
bool between(int value, int low, int high);
// 32-bit FNV-1a over the UTF-8 bytes, as an unsigned decimal number.
std::u16string FNV1aHash(const std::u16string& s);
int mymaxint(int a, int b);
std::u16string iif(bool condition, const std::u16string& a, const std::u16string& b);
// The items in order, each through `prepare` when given, separated by `separator`.
std::u16string join(const std::u16string& separator, const rtl::TStringList& list,
                    TPrepareFunction prepare = nullptr);
