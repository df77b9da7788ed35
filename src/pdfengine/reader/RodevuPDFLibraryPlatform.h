// The few operating-system services the PDF engine needs, behind one small layer:
// byte streams (memory and file), the clock and the local UTC offset, the engine's
// pseudo-random generator, the 8-bit code page and the errors these raise. Tests fix
// the clock and the random seed here.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace pdfengine {

// ---- Errors raised where the engine's routines are documented to raise ----

class EZEVError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// Text that holds no number where one is required.
class EConvertError : public EZEVError {
 public:
  using EZEVError::EZEVError;
};
// A list index outside the list.
class EListError : public EZEVError {
 public:
  using EZEVError::EZEVError;
};
// A file that cannot be opened, or created.
class EFOpenError : public EZEVError {
 public:
  using EZEVError::EZEVError;
};
class EFCreateError : public EZEVError {
 public:
  using EZEVError::EZEVError;
};
// A division by zero that a routine checks for explicitly, where the data gives a zero
// divisor (a font's units per em, for instance).
class EZeroDivide : public EZEVError {
 public:
  using EZEVError::EZEVError;
};
// A stream that cannot be read, written or resized.
class EZEVStreamError : public EZEVError {
 public:
  using EZEVError::EZEVError;
};

// ---- Byte streams ----

enum class TZEVSeekOrigin { soBeginning, soCurrent, soEnd };

// A positioned byte stream. Reads past the end return fewer bytes; positions are
// 0-based 64-bit offsets and never negative.
class TZEVStream {
 public:
  virtual ~TZEVStream() = default;
  TZEVStream() = default;
  TZEVStream(const TZEVStream&) = delete;
  TZEVStream& operator=(const TZEVStream&) = delete;

  // Reads up to Count bytes into Buffer; returns how many were read.
  virtual int64_t Read(void* Buffer, int64_t Count) = 0;
  // Writes Count bytes; raises EZEVStreamError when they cannot all be written.
  virtual int64_t Write(const void* Buffer, int64_t Count) = 0;
  // Moves the position (clamped at 0) and returns it.
  virtual int64_t Seek(int64_t Offset, TZEVSeekOrigin Origin) = 0;
  virtual int64_t GetSize() = 0;
  virtual void SetSize(int64_t NewSize) = 0;

  int64_t GetPosition() { return Seek(0, TZEVSeekOrigin::soCurrent); }
  void SetPosition(int64_t Value) { Seek(Value, TZEVSeekOrigin::soBeginning); }
  // Up to Count bytes from the position as a byte string.
  std::string ReadString(int64_t Count);
  void WriteString(const std::string& Data);
};

// A stream over bytes held in memory.
class TZEVMemoryStream : public TZEVStream {
 public:
  TZEVMemoryStream() = default;
  explicit TZEVMemoryStream(std::string Data) : FData(std::move(Data)) {}

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TZEVSeekOrigin Origin) override;
  int64_t GetSize() override { return static_cast<int64_t>(FData.size()); }
  void SetSize(int64_t NewSize) override;

  const std::string& DataString() const { return FData; }
  std::string TakeDataString();

 private:
  std::string FData;
  int64_t FPosition = 0;
};

// File-stream modes as the engine passes them: the low two bits are the access
// (read, write, read and write), the next four the sharing, and fmCreate creates
// or truncates.
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmShareCompat = 0x0000;
constexpr uint16_t fmShareExclusive = 0x0010;
constexpr uint16_t fmShareDenyWrite = 0x0020;
constexpr uint16_t fmShareDenyRead = 0x0030;
constexpr uint16_t fmShareDenyNone = 0x0040;
constexpr uint16_t fmCreate = 0xFF00;

// A file opened by a UTF-16 name. Sharing is enforced with advisory locks:
// exclusive and deny-read take an exclusive lock, deny-write a shared one.
class TVerorEDAWideFileStream : public TZEVStream {
 public:
  // Raises EFOpenError (EFCreateError in create mode) when the file cannot be opened.
  TVerorEDAWideFileStream(const std::u16string& FileName, uint16_t Mode);
  ~TVerorEDAWideFileStream() override;

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TZEVSeekOrigin Origin) override;
  int64_t GetSize() override;
  void SetSize(int64_t NewSize) override;

 private:
  int FHandle = -1;
};

// Opens a descriptor the way the file stream does; -1 on failure. The caller closes it.
int ZEVOpenFileHandle(const std::u16string& FileName, uint16_t Mode);
void ZEVCloseFileHandle(int Handle);

// UTF-8 form of a file name for the operating system (unpaired surrogates become U+FFFD).
std::string ZEVFileNameToOS(const std::u16string& FileName);

// ---- Clock ----

// The current local date and time as a day number since 1899-12-30 with the time of
// day as the fraction (milliseconds resolution).
double ZEVNow();
// The local time zone's current offset from UTC in minutes, positive east of UTC.
int ZEVUTCOffsetMinutes();
// Tests fix the clock and the offset; ZEVResetClock returns to the system's.
void ZEVSetFixedClock(double Now, int UTCOffsetMinutes);
void ZEVResetClock();

// ---- Pseudo-random generator ----

// Seeded once per process from the clock on first use.
void ZEVRandomize();
// Tests fix the sequence.
void ZEVRandSeed(uint64_t Seed);
// A number in 0..Range-1 (0 for a Range of 0).
uint32_t ZEVRandom(uint32_t Range);
// Fills Guid with a new random identifier (version 4 layout) and returns 0.
int Ole32CoCreateGuid(uint8_t (&Guid)[16]);

// ---- The system's 8-bit code page ----
// The engine's 8-bit code page is Windows-1252 with its five unassigned bytes mapped
// to the C1 controls of the same value, so bytes go to text and back unchanged;
// characters it cannot hold become "?".
std::u16string ZEVCodePageToWide(const std::string& S);
std::string ZEVWideToCodePage(const std::u16string& W);

// The decimal separator of the user's locale for the engine's locale-dependent
// float texts; "." unless set.
char ZEVDecimalSeparator();
void ZEVSetDecimalSeparator(char Separator);

}  // namespace pdfengine
