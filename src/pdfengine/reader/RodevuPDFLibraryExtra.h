// The PDF engine's shared small routines: exact number reading and writing, PDF date
// strings, byte-string and UTF-16 text helpers, tokens, files, random identifiers,
// page ranges and the UTF-8 wrappers of the strict Unicode converters.
//
// Byte strings (PDF data, names, number text) are std::string; texts are
// std::u16string. Positions given to and returned by these routines are 1-based where
// their names say Pos, Copy, Index or Tok. Nothing here raises except where noted
// (ZEVStrToInt, ZEVCreateFileStream).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdfengine/reader/RodevuPDFLibraryPlatform.h"

namespace pdfengine {

// ---- Characters of PDF syntax ----

// NUL, TAB, LF, FF, CR and space.
inline bool ZEVIsPDFWhite(char C) { return C == 0 || C == 9 || C == 10 || C == 12 || C == 13 || C == 32; }
// The white bytes that are no end of line: NUL, TAB, FF and space (what may stand between
// the stream keyword and its end of line).
inline bool ZEVIsPDFBlank(char C) { return C == 0 || C == 9 || C == 12 || C == 32; }
inline bool ZEVIsPDFDelimiter(char C) {
  switch (C) {
    case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}': case '/': case '%':
      return true;
    default:
      return false;
  }
}
inline bool ZEVIsDigit(char C) { return C >= '0' && C <= '9'; }
inline bool ZEVIsOctalDigit(char C) { return C >= '0' && C <= '7'; }
// 0 to 15 for a hexadecimal digit of either case, -1 for any other byte.
inline int ZEVHexDigitValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

// ---- Shared array types ----
using TZEVByteArray = std::vector<uint8_t>;
using TZEVWordArray = std::vector<uint16_t>;
using TZEVCardinalArray = std::vector<uint32_t>;
using TZEVSmallIntArray = std::vector<int16_t>;
using TVerorEDACodeList = std::vector<uint16_t>;  // 16-bit character codes
using TVerorEDAPageList = std::vector<int32_t>;   // page numbers

// ---- Numbers ----

// PDF number text to a double: blanks, any number of "-", digits, "." and fraction
// digits; reading stops at the first other byte (no exponent, no "+").
void PelmToFloatVar(std::string_view S, double& Value);
double PelmToFloat(std::string_view S);
// Whether S (trimmed) has the shape of a PDF number: only digits, "." and "-", one
// "." at most, a "-" only in front.
bool PelmIsFloat(const std::string& S);
// Mantissa, upper-case "E" and exponent; 0 without an "E".
double ExpToFloatVar(const std::string& S);

// The engine's number writer: fixed decimals, halves to even, trailing zeros and a
// trailing point removed, "0" for zero, never an exponent.
std::string ZEVDoubleToStr(double& Value, int32_t Decimals);
std::string ZEVDoubleToStrConst(double Value, int32_t Decimals);

// Rounds to the nearest integer, halves to even, independently of the processor's
// rounding mode. Values outside the 64-bit range saturate; NaN gives 0.
int64_t ZEVRound(long double Value);
// Checked forms for conversions of values read from files: false (Result untouched)
// for NaN, infinities and values whose result does not fit.
bool ZEVTryRound(long double Value, int64_t& Result);
bool ZEVTryRoundInt(long double Value, int32_t& Result);
bool ZEVTryTruncInt(long double Value, int32_t& Result);

// Rounding modes: 0 nearest, 1 down, 2 up, 3 toward zero; returns the previous mode.
int ZEVSetRoundMode(int Mode);
// Restores the thread's rounding mode when it goes out of scope.
class TZEVRoundModeGuard {
 public:
  explicit TZEVRoundModeGuard(int Mode) : FPrevious(ZEVSetRoundMode(Mode)) {}
  ~TZEVRoundModeGuard() { ZEVSetRoundMode(FPrevious); }
  TZEVRoundModeGuard(const TZEVRoundModeGuard&) = delete;
  TZEVRoundModeGuard& operator=(const TZEVRoundModeGuard&) = delete;

 private:
  int FPrevious;
};

bool ZEVSameValue(double A, double B);
std::string ZEVPaddedInt(int32_t Value, int32_t Width);
std::string ZEVPaddedDouble(double Value, int32_t Width, int32_t Decimals);
std::string ZEVIntToStr(int32_t Value);
std::string ZEVInt64ToStr(int64_t Value);
std::string ZEVIntToHex(int32_t Value, int32_t Digits);
// Blanks, a sign, then decimal digits or hexadecimal ones after "$", "x" or "0x";
// nothing may follow. ZEVStrToInt raises EConvertError for other text.
int32_t ZEVStrToInt(const std::string& S);
int32_t ZEVStrToIntDef(const std::string& S, int32_t Default);
int64_t ZEVStrToInt64Def(const std::string& S, int64_t Default);
// General float text, up to 15 significant digits, with the locale's separator.
std::string ZEVFloatToStr(long double Value);
// Pattern formatting of the "0" / "#" / "." kind (the engine uses "00").
std::string ZEVFormatFloat(const std::string& Format, long double Value);
uint32_t ZEVDivideWithRemainder(uint32_t Value, uint32_t Divisor, uint32_t& Remainder);
// Remainder of the 128-bit number Value[0] + Value[1]*2^32 + ... + Value[3]*2^96.
int32_t ZEVInt128Mod(const uint32_t (&Value)[4], int32_t Divisor);

// ---- PDF dates ----

// "D:yyyymmddhhmmss" and the zone ("Z" or +hh'mm').
std::string GetPDFDateTime();
std::string MakePDFDateTime(bool AddOffset, double DateTime);
// Date-time pattern formatting (yyyy, yy, m, mm, d, dd, h, hh, n, nn, s, ss, zzz; "m"
// after "h" means minutes); empty for a day number outside the years 1 to 9999.
std::string ZEVFormatDateTime(const std::string& Format, double DateTime);

// ---- Byte strings ----

int32_t ZEVPos(const std::string& SubStr, const std::string& S);
std::string ZEVCopy(const std::string& S, int64_t Index, int64_t Count);
std::string ZEVTrim(const std::string& S);
bool ZEVStartsWith(const std::string& S, const std::string& Prefix);
bool ZEVEndsWith(const std::string& S, const std::string& Suffix);
std::string SearchAndReplace(const std::string& S, const std::string& OldPattern,
                             const std::string& NewPattern);
// Flags are accepted and ignored: every occurrence, case-sensitive.
std::string ZEVStringReplace(const std::string& S, const std::string& OldPattern,
                             const std::string& NewPattern, uint32_t Flags = 1);
std::string ZEVUpperCase(const std::string& S);
std::string ZEVLowerCase(const std::string& S);
std::u16string ZEVAnsiToNative(const std::string& S);
std::u16string ZEVAnsiStringToWideString(const std::string& S);
std::string ZEVWideStringToAnsiString(const std::u16string& W);
int32_t GetTokCount(const std::string& S, char Sep);
std::string GetTok(const std::string& S, char Sep, int32_t N);

// ---- Texts ----

constexpr uint32_t rfReplaceAll = 1;
constexpr uint32_t rfIgnoreCase = 2;

std::u16string ZEVWideStringTrim(const std::u16string& W);
std::u16string ZEVWideStringReplace(const std::u16string& S, const std::u16string& OldPattern,
                                    const std::u16string& NewPattern, uint32_t Flags);
int32_t ZEVWideStringPos(const std::u16string& SubStr, const std::u16string& W);
void ZEVWideStringInsert(const std::u16string& Source, std::u16string& W, int32_t Index);
int32_t GetWideTokCount(const std::u16string& W, char16_t Sep);
std::u16string GetWideTok(const std::u16string& W, char16_t Sep, int32_t N);
// Upper case per code unit, keeping the length (Latin, Greek and Cyrillic letters).
std::u16string ZEVWideUpperCase(const std::u16string& W);
char16_t ZEVWideUpperChar(char16_t C);

// ---- Files (names are texts) ----

bool ZEVFileExists(const std::u16string& Name);
bool WideFileExists(const std::u16string& Name);
bool ZEVDirectoryExists(const std::u16string& Name);
bool ZEVDeleteFile(const std::u16string& Name);
// The part after the last "\" or ":".
std::u16string ZEVExtractFileName(const std::u16string& Name);
std::u16string ZEVExtractFileExt(const std::u16string& Name);
std::u16string ZEVChangeFileExt(const std::u16string& Name, const std::u16string& Ext);
// Absolute form against the current directory; empty when longer than 1024 units.
std::u16string ZEVExpandFileName(const std::u16string& Name);
std::u16string WideExpandFileName(const std::u16string& Name);
// Raises EFOpenError / EFCreateError when the file cannot be opened or created.
std::unique_ptr<TVerorEDAWideFileStream> ZEVCreateFileStream(const std::u16string& Name, uint16_t Mode);
bool ZEVCanCreateFileStream(const std::u16string& Name, uint16_t Mode);
int WideFileOpen(const std::u16string& Name, uint16_t Mode);
int WideFileCreate(const std::u16string& Name);
std::u16string ZEVGetTempFolder();

// ---- Other ----

// Eight lower-case hexadecimal digits, new on every call.
std::string ZEVRandomID();
void ZEVParsePageRangeList(const std::string& RangeList, int32_t MinPage, int32_t MaxPage,
                           bool FailOnOutOfRange, bool FailOnBadChar, bool FailOnDuplicate,
                           bool KeepDuplicates, bool SortPages, TVerorEDAPageList& Pages);
void ZEVStreamInsert(TZEVStream& Stream, const std::string& Data, int64_t Position);

// ---- UTF-8 wrappers of the strict converters ----

std::u16string ZEVUTF8Decode(const std::string& S);        // invalid -> U+FFFD, leading mark dropped
std::u16string ZEVUTF8DecodeIgnore(const std::string& S);  // invalid code points dropped
bool ZEVValidUTF8(const std::string& S);
std::string ZEVUTF8Encode(const std::u16string& W);  // after ZEVLengthAdjustment, no mark
std::u16string ZEVUnicodeParm(const std::string& S);  // UTF-16BE after FE FF, else UTF-8
std::u16string ZEVXMPToWideString(const std::string& S);
std::u16string ZEVLengthAdjustment(const std::u16string& W);

}  // namespace pdfengine
