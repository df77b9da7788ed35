// AES in CBC mode with 128-, 192- and 256-bit keys: the key length alone picks the
// variant, whatever a routine's name says. The no-pad routines work on whole blocks;
// the two others add and remove the PKCS#7 pad protected PDF files use, with the
// initialization vector in front of the data.
//
// Wherever the cipher cannot work (a key of another length, data that is not a whole
// number of blocks, a pad that is not valid) the result is empty: data that cannot be
// decrypted comes out as nothing, never as bytes that look decrypted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pdfengine {

// CBC over Data with the initialization vector IV (16 bytes; a shorter one counts as
// zero-filled), no pad; as many bytes as Data.
std::string AES256EncryptString(const std::string& Key, const std::string& IV, const std::string& Data);
std::string AES256DecryptString(const std::string& Key, const std::string& IV, const std::string& Data);
// The same as AES256EncryptString, under the name the revision 6 password hash uses.
std::string AESEncryptStringNoPadding(const std::string& Key, const std::string& IV, const std::string& Data);

// A fresh random initialization vector followed by the CBC encryption of Data with its
// pad: 16 + (length rounded up to the next whole block, a whole block more when it is
// one already) bytes.
std::string AESEncryptString(const std::string& Key, const std::string& Data);
// The first 16 bytes as initialization vector, the rest decrypted and the pad removed.
std::string AESDecryptString(const std::string& Key, const std::string& Data);

// The block layer: Count bytes from In to Out in CBC mode with the key of KeyLength
// bytes and the 16-byte IV (the caller's IV is not changed). 0 when done; 1, with
// nothing written, for a count that is not a multiple of 16 or a key of other than
// 16, 24 or 32 bytes.
int qplaes256enc(const uint8_t* In, size_t Count, const uint8_t* Key, uint8_t* Out, const uint8_t* IV,
                 size_t KeyLength);
int qplaes256dec(const uint8_t* In, size_t Count, const uint8_t* Key, uint8_t* Out, const uint8_t* IV,
                 size_t KeyLength);

}  // namespace pdfengine
