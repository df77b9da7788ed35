// ASCII85Decode: groups of five digits "!" to "u" make four bytes, "z" four zero bytes;
// blanks and line breaks are skipped and any other byte ("~" of the end marker among
// them) ends the data. Never fails; the result stays within the decoded-stream limit.
#pragma once

#include <string>

namespace pdfengine {

std::string Ascii85Decode(const std::string& S);

}  // namespace pdfengine
