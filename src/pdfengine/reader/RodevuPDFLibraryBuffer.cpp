/*
 * Reads bytes from one of four sources (a string, a byte array, a stream or a raw pointer) through
 * one position and one length that every read shares. Each Set*Source method clears the previous
 * source before taking the new one. Reads are clipped to the length and advance the position.
 * Multi-byte values are little-endian. The DistanceTo searches look ahead from the position and
 * then restore it.
 */
#include "pdfengine/reader/RodevuPDFLibraryBuffer.h"

#include <algorithm>
#include <cstring>

namespace pdfengine {

// Drops any owned stream and falls back to an empty byte-array source. Every Set*Source calls this
// first, so no length, position or data from an earlier source carries over.
void TZEVBuffer::Reset() {
  FOwnedStream.reset();
  FSourceType = TZEVBufferSource::bsByteArray;
  FBufferLength = 0;
  FPosition = 0;
  FAnsiStringSource.clear();
  FByteArraySource.clear();
  FStreamSource = nullptr;
  FPointerSource = nullptr;
  FPointerMax = 0;
  FFreeStream = false;
}

void TZEVBuffer::SetAnsiStringSource(const std::string& Source) {
  Reset();
  FSourceType = TZEVBufferSource::bsAnsiString;
  FAnsiStringSource = Source;
  FBufferLength = static_cast<int64_t>(Source.size());
}

void TZEVBuffer::SetByteArraySource(const TZEVByteArray& ByteArray) {
  Reset();
  FSourceType = TZEVBufferSource::bsByteArray;
  FByteArraySource = ByteArray;
  FBufferLength = static_cast<int64_t>(ByteArray.size());
}

void TZEVBuffer::SetStreamSource(TZEVStream* Stream) {
  Reset();
  FSourceType = TZEVBufferSource::bsStream;
  FStreamSource = Stream;
  FBufferLength = Stream ? Stream->GetSize() : 0;
}

// A null Data gives length 0, whatever Length says. FPointerMax keeps the original length, so
// SetBufferLength can shrink a pointer source but never reach past its memory.
void TZEVBuffer::SetPointerSource(const void* Data, uint32_t Length) {
  Reset();
  FSourceType = TZEVBufferSource::bsPointer;
  FPointerSource = static_cast<const uint8_t*>(Data);
  FBufferLength = Data ? Length : 0;
  FPointerMax = FBufferLength;
}

void TZEVBuffer::SetFileSource(const std::u16string& FileName) {
  Reset();
  auto stream = ZEVCreateFileStream(FileName, fmOpenRead | fmShareDenyWrite);  // raises; stays reset
  FSourceType = TZEVBufferSource::bsStream;
  FStreamSource = stream.get();
  FBufferLength = stream->GetSize();
  FOwnedStream = std::move(stream);
  FFreeStream = true;
}

// Only in-memory sources give direct bytes. A stream gives nullptr, which sends DistanceTo to its
// block-reading path.
const uint8_t* TZEVBuffer::Memory() const {
  switch (FSourceType) {
    case TZEVBufferSource::bsAnsiString:
      return reinterpret_cast<const uint8_t*>(FAnsiStringSource.data());
    case TZEVBufferSource::bsByteArray:
      return FByteArraySource.data();
    case TZEVBufferSource::bsPointer:
      return FPointerSource;
    case TZEVBufferSource::bsStream:
      break;
  }
  return nullptr;
}

// Count is clipped to what remains: at position 10 of a 12-byte source, a Count of 4 copies 2
// bytes and returns 2. The stream is moved to FPosition before every read, so anything else that
// moves the stream does not shift this reader.
int64_t TZEVBuffer::ReadInto(uint8_t* Out, int64_t Count) {
  int64_t n = Count;
  if (FPosition + Count > FBufferLength) n = FBufferLength - FPosition;
  if (n <= 0) return 0;
  if (FSourceType == TZEVBufferSource::bsStream) {
    std::memset(Out, 0, static_cast<size_t>(n));  // a short read leaves zeros
    if (FStreamSource) {
      FStreamSource->SetPosition(FPosition);
      FStreamSource->Read(Out, n);
    }
  } else {
    std::memcpy(Out, Memory() + FPosition, static_cast<size_t>(n));
  }
  FPosition += n;
  return n;
}

TZEVByteArray TZEVBuffer::ReadByteArray(int32_t ByteCount) {
  const int64_t n = std::min<int64_t>(ByteCount, FBufferLength - FPosition);
  if (n <= 0) return {};
  TZEVByteArray result(static_cast<size_t>(n));
  ReadInto(result.data(), n);
  return result;
}

std::string TZEVBuffer::ReadAnsiString(int32_t StringLength) {
  const int64_t n = std::min<int64_t>(std::max(StringLength, 0), FBufferLength - FPosition);
  if (n <= 0) return {};
  std::string result(static_cast<size_t>(n), '\0');
  ReadInto(reinterpret_cast<uint8_t*>(result.data()), n);
  return result;
}

uint8_t TZEVBuffer::ReadByte() {
  uint8_t b = 0;
  ReadInto(&b, 1);
  return b;
}

// 0x34 then 0x12 gives 0x1234. With fewer than two bytes left the answer is 0, yet the position
// still moves past the byte that was read.
uint16_t TZEVBuffer::ReadWord() {
  uint8_t b[2] = {0, 0};
  if (ReadInto(b, 2) < 2) return 0;
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

// Same rule as ReadWord over four bytes: a short read answers 0 but still consumes what remained.
uint32_t TZEVBuffer::ReadCardinal() {
  uint8_t b[4] = {0, 0, 0, 0};
  if (ReadInto(b, 4) < 4) return 0;
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
         (static_cast<uint32_t>(b[3]) << 24);
}

int32_t TZEVBuffer::ReadInteger() { return static_cast<int32_t>(ReadCardinal()); }

// Answers the offset from the position to the first byte that passes test, or -1 when none does.
// Both paths end by restoring the position. Memory sources are scanned in place. Streams are read
// in 1024-byte blocks, and a block shorter than that marks the end.
template <typename Test>
int64_t TZEVBuffer::DistanceTo(Test test) {
  const int64_t start = FPosition;
  int64_t result = -1;
  if (const uint8_t* memory = Memory(); memory && FPosition >= 0) {
    for (int64_t i = FPosition; i < FBufferLength; ++i)
      if (test(memory[i])) {
        result = i - start;
        break;
      }
  } else {
    uint8_t block[1024];
    int64_t offset = 0;
    for (;;) {
      const int64_t got = ReadInto(block, sizeof block);
      const auto hit = std::find_if(block, block + got, test);
      if (hit != block + got) {
        result = offset + (hit - block);
        break;
      }
      if (got < static_cast<int64_t>(sizeof block)) break;
      offset += got;
    }
  }
  FPosition = start;
  return result;
}

int64_t TZEVBuffer::DistanceToByte(uint8_t Value) {
  return DistanceTo([Value](uint8_t b) { return b == Value; });
}

int64_t TZEVBuffer::DistanceToOtherByte(uint8_t Value) {
  return DistanceTo([Value](uint8_t b) { return b != Value; });
}

int64_t TZEVBuffer::DistanceToAnyByte(const TZEVByteArray& Values) {
  bool in[256] = {};
  for (uint8_t v : Values) in[v] = true;
  return DistanceTo([&in](uint8_t b) { return in[b]; });
}

int64_t TZEVBuffer::DistanceToOtherBytes(const TZEVByteArray& Values) {
  bool in[256] = {};
  for (uint8_t v : Values) in[v] = true;
  return DistanceTo([&in](uint8_t b) { return !in[b]; });
}

// Values below 0 or past the length are ignored, leaving the position unchanged.
void TZEVBuffer::SetPosition(int64_t Value) {
  if (Value >= 0 && Value <= FBufferLength) FPosition = Value;
}

// String and array sources are resized, and a stream has its size set. A pointer source is held to
// FPointerMax: with FPointerMax 100, a Value of 150 gives length 100.
void TZEVBuffer::SetBufferLength(int64_t Value) {
  if (Value < 0) return;
  switch (FSourceType) {
    case TZEVBufferSource::bsAnsiString:
      FAnsiStringSource.resize(static_cast<size_t>(Value));
      FBufferLength = Value;
      break;
    case TZEVBufferSource::bsByteArray:
      FByteArraySource.resize(static_cast<size_t>(Value));
      FBufferLength = Value;
      break;
    case TZEVBufferSource::bsStream:
      if (FStreamSource) FStreamSource->SetSize(Value);
      FBufferLength = Value;
      break;
    case TZEVBufferSource::bsPointer:
      FBufferLength = std::min(Value, FPointerMax);
      break;
  }
}

}  // namespace pdfengine
