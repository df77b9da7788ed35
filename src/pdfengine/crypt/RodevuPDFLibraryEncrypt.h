// RC4, the stream cipher of the older protected PDF files.
#pragma once

#include <string>

namespace pdfengine {

// Data combined with the key stream of Key: as many bytes as Data, and the same call
// decrypts. Key bytes beyond the 256th are never used. An empty key has no key stream:
// the result is then empty, so a damaged file's data comes out as nothing rather than
// as bytes that look decrypted.
std::string ARC4Encrypt(const std::string& Key, const std::string& Data);

}  // namespace pdfengine
