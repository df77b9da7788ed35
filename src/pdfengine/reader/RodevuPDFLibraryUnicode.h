// Strict conversions between UTF-8 and UTF-16 in either unit order. Every converter
// validates the code points it passes on, can write or drop a byte-order mark and
// reacts to invalid input as the caller asks.
//
// UTF-16 forms (source or destination): 0 none (the conversion returns false),
// 1 UTF-16 in machine order, 2 UTF-16 with swapped units (big-endian bytes),
// 3 UCS-2 in machine order, 4 UCS-2 swapped; values above 4 read like 4.
// The UTF-8 side has the single form 0.
// BOMOption: 0 keeps a leading U+FEFF, 1 drops it, 2 writes a mark first.
// ErrorMode for an invalid code point: 0 stop with an emptied destination (false),
// 1 stop keeping what was converted (false), 2 skip it, 3 (and above) write U+FFFD.
#pragma once

#include <cstdint>
#include <string>

namespace pdfengine {

bool ZEVUnicodeConvert8To16(const std::string& Source, std::u16string& Dest, uint8_t SourceForm,
                            uint8_t DestForm, uint8_t BOMOption, uint8_t ErrorMode);
bool ZEVUnicodeConvert16To16(const std::u16string& Source, std::u16string& Dest, uint8_t SourceForm,
                             uint8_t DestForm, uint8_t BOMOption, uint8_t ErrorMode);
bool ZEVUnicodeConvert16To8(const std::u16string& Source, std::string& Dest, uint8_t SourceForm,
                            uint8_t DestForm, uint8_t BOMOption, uint8_t ErrorMode);

}  // namespace pdfengine
