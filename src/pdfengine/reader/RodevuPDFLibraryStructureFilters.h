// The two filters the object model decodes itself: RunLengthDecode, and hexadecimal
// strings (also ASCIIHexDecode, whose data the decoder chain wraps in "<" and ">").
// Neither fails; the run-length result stays within the decoded-stream limit.
#pragma once

#include <string>

namespace pdfengine {

// A length byte below 128 copies the next L + 1 bytes, 128 ends the data, above 128
// repeats the next byte 257 - L times.
std::string RLEDecode(const std::string& S);

// A hexadecimal string with its angle brackets to bytes: letters and digits between
// them are kept (letters in upper case), everything else dropped, an odd count gets a
// "0", and a pair that is not hexadecimal gives the byte 0. Empty unless S starts with
// "<" and ends with ">".
std::string SODecodeHex(const std::string& S);

}  // namespace pdfengine
