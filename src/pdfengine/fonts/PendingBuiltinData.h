// Stand-ins for the built-in name tables until the encodings module brings them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pdfengine {

using TPDFCharsetNames = std::array<std::string, 256>;
using TPDFCharsetWidths = std::array<double, 256>;
enum TPDFEncodingVector { peStandard, peMacRoman, peWinAnsi, pePDFDoc, peMacExpertEncoding, peSymbol, peIdentityH };

inline void GetCharsetNames(TPDFEncodingVector, TPDFCharsetNames& Names) { Names.fill(".notdef"); }
inline std::string MacGlyphName(int32_t Index) { return Index == 0 ? ".notdef" : "mac" + std::to_string(Index); }
inline std::string CFFStandardString(int32_t SID) { return SID == 0 ? ".notdef" : "sid" + std::to_string(SID); }

}  // namespace pdfengine
