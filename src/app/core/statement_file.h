#pragma once
// Reading a statement file (OFX, QIF and their kin) as lines of text.

#include <cstdint>
#include <string>

#include "rtl/StringList.h"

// Statement files of this size are not statements; reading one would only exhaust
// memory.
inline constexpr std::uintmax_t MaxStatementFileSize = std::uintmax_t{256} << 20;

// Reads the file by its byte-order mark, else as UTF-8, and when it is not valid
// UTF-8 in the 8-bit code page of the user's language. A file that cannot be opened
// gives no lines. False when the text cannot be read in either way, or the file is too
// big.
bool ReadStatementLines(const std::u16string& fileName, const std::u16string& language, rtl::TStringList& lines);
