// A forward reader over one byte source (byte string, memory block, byte array,
// stream or file) with a 64-bit position. Reads at the end give empty results or 0
// and never raise; only SetFileSource raises, when the file cannot be opened.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pdfengine/reader/RodevuPDFLibraryExtra.h"

namespace pdfengine {

enum class TZEVBufferSource { bsAnsiString, bsPointer, bsByteArray, bsStream };

class TZEVBuffer {
 public:
  TZEVBuffer() { Reset(); }
  ~TZEVBuffer() { Reset(); }
  TZEVBuffer(const TZEVBuffer&) = delete;
  TZEVBuffer& operator=(const TZEVBuffer&) = delete;

  void Reset();
  void SetAnsiStringSource(const std::string& Source);
  void SetByteArraySource(const TZEVByteArray& ByteArray);
  // The stream stays the caller's and must outlive the buffer's use of it.
  void SetStreamSource(TZEVStream* Stream);
  // The memory block stays the caller's.
  void SetPointerSource(const void* Data, uint32_t Length);
  // Opens the file for reading (others may read too); the buffer owns it.
  void SetFileSource(const std::u16string& FileName);

  TZEVByteArray ReadByteArray(int32_t ByteCount);
  std::string ReadAnsiString(int32_t StringLength);
  uint8_t ReadByte();
  uint16_t ReadWord();
  uint32_t ReadCardinal();
  int32_t ReadInteger();

  // Offsets from the position to the next byte of the kind asked; -1 when none
  // follows. The position does not move.
  int64_t DistanceToByte(uint8_t Value);
  int64_t DistanceToOtherByte(uint8_t Value);
  int64_t DistanceToAnyByte(const TZEVByteArray& Values);
  int64_t DistanceToOtherBytes(const TZEVByteArray& Values);

  int64_t Position() const { return FPosition; }
  void SetPosition(int64_t Value);
  int64_t BufferLength() const { return FBufferLength; }
  void SetBufferLength(int64_t Value);
  TZEVBufferSource SourceType() const { return FSourceType; }

  int64_t FPosition = 0;
  int64_t FBufferLength = 0;
  TZEVBufferSource FSourceType = TZEVBufferSource::bsByteArray;
  std::string FAnsiStringSource;
  TZEVByteArray FByteArraySource;
  TZEVStream* FStreamSource = nullptr;
  const uint8_t* FPointerSource = nullptr;
  int64_t FPointerMax = 0;
  bool FFreeStream = false;

 private:
  // The source's bytes when they are in memory; null for a stream.
  const uint8_t* Memory() const;
  // Copies up to Count bytes from the position into Out and advances past them.
  int64_t ReadInto(uint8_t* Out, int64_t Count);
  template <typename Test>
  int64_t DistanceTo(Test test);

  std::unique_ptr<TZEVStream> FOwnedStream;
};

}  // namespace pdfengine
