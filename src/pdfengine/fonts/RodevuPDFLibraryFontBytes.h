// A big-endian reader over the bytes of a font program, shared by the sfnt and CFF
// readers, and the work budget that keeps one program's reading bounded. Reads past the
// end give zero bytes and leave the position at the end; a position outside the data
// makes every later read empty.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "pdfengine/reader/RodevuPDFLibraryLimits.h"
#include "pdfengine/reader/RodevuPDFLibraryPlatform.h"

namespace pdfengine {

// The stream's whole content, for a reader that keeps its own copy of a program; the
// stream's position is kept.
inline std::string ZEVReadWholeStream(TZEVStream& Stream) {
  const int64_t position = Stream.GetPosition();
  Stream.SetPosition(0);
  std::string data = Stream.ReadString(Stream.GetSize());
  Stream.SetPosition(position);
  return data;
}

class TZEVFontBytes {
 public:
  TZEVFontBytes() = default;
  explicit TZEVFontBytes(std::string_view Data) : FData(Data) {}

  void SetData(std::string_view Data) {
    FData = Data;
    FPos = 0;
  }
  std::string_view Data() const { return FData; }
  int64_t Size() const { return static_cast<int64_t>(FData.size()); }
  int64_t Position() const { return FPos; }
  // Any position is kept; one outside the data reads as the end.
  void Seek(int64_t Position) { FPos = Position; }
  void Skip(int64_t Count) { FPos = Count > 0 && FPos > INT64_MAX - Count ? INT64_MAX : FPos + Count; }
  int64_t Remaining() const { return FPos >= 0 && FPos < Size() ? Size() - FPos : 0; }
  bool AtEnd() const { return Remaining() == 0; }
  // A count read from the data, cut to the items of ItemSize bytes that remain.
  int64_t Held(int64_t Claimed, int64_t ItemSize) const { return std::min(Claimed, Remaining() / ItemSize); }

  uint8_t U8() {
    const uint8_t b = Remaining() > 0 ? static_cast<uint8_t>(FData[static_cast<size_t>(FPos)]) : 0;
    if (FPos >= 0 && FPos < Size()) ++FPos;
    return b;
  }
  int8_t S8() { return static_cast<int8_t>(U8()); }
  uint16_t U16() {
    const uint16_t hi = U8();
    return static_cast<uint16_t>((hi << 8) | U8());
  }
  int16_t S16() { return static_cast<int16_t>(U16()); }
  uint32_t U24() {
    const uint32_t hi = U16();
    return (hi << 8) | U8();
  }
  uint32_t U32() {
    const uint32_t hi = U16();
    return (hi << 16) | U16();
  }
  int32_t S32() { return static_cast<int32_t>(U32()); }
  // Big-endian unsigned of 1 to 4 bytes.
  uint32_t Card(int Size) {
    uint32_t v = 0;
    for (int i = 0; i < Size; ++i) v = (v << 8) | U8();
    return v;
  }
  double Fixed() { return S32() / 65536.0; }
  // The low 14 bits are the fraction, the top two a signed integer part.
  double F2Dot14() {
    const uint16_t w = U16();
    return (static_cast<int16_t>(w) >> 14) + (w & 0x3FFF) / 16384.0;
  }
  // Up to Count bytes (fewer at the end, none for a negative Count).
  std::string_view Bytes(int64_t Count) {
    const int64_t n = std::clamp<int64_t>(Count, 0, Remaining());
    std::string_view out = FData.substr(static_cast<size_t>(n ? FPos : 0), static_cast<size_t>(n));
    FPos += n;
    return out;
  }
  // The bytes at [Offset, Offset + Count) that lie inside the data.
  std::string_view Slice(int64_t Offset, int64_t Count) const {
    if (Offset < 0 || Offset >= Size() || Count <= 0) return {};
    return FData.substr(static_cast<size_t>(Offset), static_cast<size_t>(std::min(Count, Size() - Offset)));
  }

 private:
  std::string_view FData;
  int64_t FPos = 0;
};

// The work one program may still cost (kZEVFontWorkFactor); Take answers false, and
// takes nothing, once the request does not fit.
class TZEVFontWorkBudget {
 public:
  void Reset(int64_t ProgramSize) {
    FLeft = ProgramSize * kZEVFontWorkFactor + kZEVFontWorkFloor;
    FTaken = 0;
  }
  bool Take(int64_t Units) {
    if (Units < 0 || Units > FLeft) {
      FLeft = 0;
      return false;
    }
    FLeft -= Units;
    FTaken += Units;
    return true;
  }
  int64_t Left() const { return FLeft; }
  // The work done so far, for tests that show a cost is linear.
  int64_t Taken() const { return FTaken; }

 private:
  int64_t FLeft = kZEVFontWorkFloor;
  int64_t FTaken = 0;
};

}  // namespace pdfengine
