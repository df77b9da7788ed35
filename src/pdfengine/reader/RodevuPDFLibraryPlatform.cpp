/*
 * Implements the engine's platform layer on POSIX. Streams read and write either a std::string in
 * memory or a file descriptor, and both report positions as 64-bit offsets clamped at zero. The
 * clock, the random engine and the decimal separator are process-wide function-local statics.
 * Tests can override the clock and the seed. Engine() seeds itself lazily, so a ZEVRandSeed call
 * made before first use fixes every later draw. The code page maps bytes one-to-one through a
 * 32-entry table for 0x80..0x9F.
 */
#include "pdfengine/reader/RodevuPDFLibraryPlatform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <random>

#include "pdfengine/reader/RodevuPDFLibraryUnicode.h"

namespace pdfengine {

// ---- TZEVStream ----

std::string TZEVStream::ReadString(int64_t Count) {
  if (Count <= 0) return {};
  const int64_t left = GetSize() - GetPosition();
  // The result is capped at the bytes left. With 4 bytes left, ReadString(10) allocates 4 bytes
  // and returns at most 4.
  if (left <= 0) return {};
  std::string result(static_cast<size_t>(std::min(Count, left)), '\0');
  const int64_t got = Read(result.data(), static_cast<int64_t>(result.size()));
  // The string shrinks to what Read actually delivered, and to empty when Read returns a negative
  // count.
  result.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
  return result;
}

void TZEVStream::WriteString(const std::string& Data) {
  if (!Data.empty()) Write(Data.data(), static_cast<int64_t>(Data.size()));
}

// ---- TZEVMemoryStream ----

int64_t TZEVMemoryStream::Read(void* Buffer, int64_t Count) {
  const int64_t size = GetSize();
  // The position can lie past the end after a Seek, so reading there yields 0 bytes.
  if (Count <= 0 || FPosition >= size) return 0;
  const int64_t n = std::min(Count, size - FPosition);
  std::memcpy(Buffer, FData.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TZEVMemoryStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  const int64_t end = FPosition + Count;
  // Writing past the end grows the buffer, and resize zero-fills any gap. With size 3 and position
  // 5, a 2-byte write leaves size 7 with bytes 3 and 4 set to zero.
  if (end > GetSize()) FData.resize(static_cast<size_t>(end));
  std::memcpy(FData.data() + FPosition, Buffer, static_cast<size_t>(Count));
  FPosition = end;
  return Count;
}

int64_t TZEVMemoryStream::Seek(int64_t Offset, TZEVSeekOrigin Origin) {
  int64_t base = 0;
  if (Origin == TZEVSeekOrigin::soCurrent) base = FPosition;
  if (Origin == TZEVSeekOrigin::soEnd) base = GetSize();
  // A result below 0 clamps to 0 and a sum past INT64_MAX saturates. Seek(-10, soCurrent) from
  // position 4 gives 0.
  if (Offset < 0 && base + Offset < 0)
    FPosition = 0;
  else if (Offset > 0 && base > std::numeric_limits<int64_t>::max() - Offset)
    FPosition = std::numeric_limits<int64_t>::max();
  else
    FPosition = base + Offset;
  return FPosition;
}

void TZEVMemoryStream::SetSize(int64_t NewSize) {
  if (NewSize < 0) NewSize = 0;
  FData.resize(static_cast<size_t>(NewSize));
  // A position beyond the new end is pulled back to it.
  FPosition = std::min(FPosition, NewSize);
}

std::string TZEVMemoryStream::TakeDataString() {
  // The buffer is moved out rather than copied, and the position is rewound.
  FPosition = 0;
  return std::move(FData);
}

// ---- Files ----

std::string ZEVFileNameToOS(const std::u16string& FileName) {
  std::string result;
  ZEVUnicodeConvert16To8(FileName, result, 1, 0, 0, 3);
  return result;
}

int ZEVOpenFileHandle(const std::u16string& FileName, uint16_t Mode) {
  const std::string name = ZEVFileNameToOS(FileName);
  // A name that converts to nothing cannot be opened, so the call fails with -1.
  if (name.empty()) return -1;
  int lock = 0;
  int fd;
  // fmCreate sets all eight high bits, so all eight must be present. Creating truncates the file
  // and always takes an exclusive lock.
  if ((Mode & fmCreate) == fmCreate) {
    fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    lock = LOCK_EX;
  } else {
    const int access = Mode & 3;
    const int share = Mode & 0xF0;
    // Access 3 is undefined, and share values above fmShareDenyNone are rejected. For example,
    // Mode 0x0022 opens O_RDWR and takes a shared lock.
    if (access == 3 || share > fmShareDenyNone) return -1;
    const int flags = access == fmOpenRead ? O_RDONLY : access == fmOpenWrite ? O_WRONLY : O_RDWR;
    fd = ::open(name.c_str(), flags | O_CLOEXEC);
    // fmShareCompat and fmShareDenyNone take no lock.
    if (share == fmShareExclusive || share == fmShareDenyRead) lock = LOCK_EX;
    if (share == fmShareDenyWrite) lock = LOCK_SH;
  }
  if (fd < 0) return -1;
  struct stat st {};
  // A directory is refused even when open() succeeded on it. LOCK_NB makes a file already locked
  // elsewhere fail at once instead of blocking.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (lock && ::flock(fd, lock | LOCK_NB) != 0)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void ZEVCloseFileHandle(int Handle) {
  if (Handle >= 0) ::close(Handle);
}

TVerorEDAWideFileStream::TVerorEDAWideFileStream(const std::u16string& FileName, uint16_t Mode)
    : FHandle(ZEVOpenFileHandle(FileName, Mode)) {
  if (FHandle >= 0) return;
  const std::string what = "Cannot " + std::string((Mode & fmCreate) == fmCreate ? "create" : "open") +
                           " file \"" + ZEVFileNameToOS(FileName) + "\". " + std::strerror(errno);
  // The message names the file and the system error text. Create mode raises EFCreateError; every
  // other failure raises EFOpenError.
  if ((Mode & fmCreate) == fmCreate) throw EFCreateError(what);
  throw EFOpenError(what);
}

TVerorEDAWideFileStream::~TVerorEDAWideFileStream() { ZEVCloseFileHandle(FHandle); }

int64_t TVerorEDAWideFileStream::Read(void* Buffer, int64_t Count) {
  int64_t done = 0;
  auto* out = static_cast<char*>(Buffer);
  while (done < Count) {
    // Reads go in chunks of at most 1 GiB and are retried on EINTR. End of file or an error ends
    // the loop, so the caller sees a short count.
    const ssize_t got = ::read(FHandle, out + done, static_cast<size_t>(std::min<int64_t>(Count - done, 1 << 30)));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += got;
  }
  return done;
}

int64_t TVerorEDAWideFileStream::Write(const void* Buffer, int64_t Count) {
  int64_t done = 0;
  const auto* in = static_cast<const char*>(Buffer);
  while (done < Count) {
    const ssize_t put = ::write(FHandle, in + done, static_cast<size_t>(std::min<int64_t>(Count - done, 1 << 30)));
    if (put < 0 && errno == EINTR) continue;
    // A zero-byte or failed write raises, so Write either writes everything or throws.
    if (put <= 0) throw EZEVStreamError(std::string("Stream write error: ") + std::strerror(errno));
    done += put;
  }
  return done;
}

int64_t TVerorEDAWideFileStream::Seek(int64_t Offset, TZEVSeekOrigin Origin) {
  const int whence = Origin == TZEVSeekOrigin::soBeginning ? SEEK_SET
                     : Origin == TZEVSeekOrigin::soCurrent ? SEEK_CUR
                                                           : SEEK_END;
  off_t pos = ::lseek(FHandle, static_cast<off_t>(Offset), whence);
  // When lseek fails, for instance on a negative target, the position falls back: to 0 for a
  // negative Offset, otherwise to where it was. Seek(-5, soBeginning) therefore returns 0.
  if (pos < 0) pos = ::lseek(FHandle, 0, Offset < 0 ? SEEK_SET : SEEK_CUR);
  // The result is 0 if even the fallback lseek fails.
  return pos < 0 ? 0 : static_cast<int64_t>(pos);
}

int64_t TVerorEDAWideFileStream::GetSize() {
  struct stat st {};
  // The size reads as 0 when fstat fails.
  return ::fstat(FHandle, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

void TVerorEDAWideFileStream::SetSize(int64_t NewSize) {
  if (NewSize < 0 || ::ftruncate(FHandle, static_cast<off_t>(NewSize)) != 0)
    throw EZEVStreamError(std::string("Stream size error: ") + std::strerror(errno));
  // Like the memory stream, a position past the new end is moved to it.
  if (GetPosition() > NewSize) SetPosition(NewSize);
}

// ---- Clock ----

namespace {

struct ClockState {
  // An empty optional means the system value is used.
  std::optional<double> fixedNow;
  std::optional<int> fixedOffset;
};

ClockState& Clock() {
  static ClockState state;
  return state;
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Counting from March makes the leap day the last day of the year. Tracing 1970-01-01: y becomes
  // 1969, era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

}  // namespace

double ZEVNow() {
  if (Clock().fixedNow) return *Clock().fixedNow;
  const auto now = std::chrono::system_clock::now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  const std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  localtime_r(&secs, &local);
  // Subtracting the day number of 1899-12-30, which is -25569, rebases the count. Local 1970-01-01
  // becomes 25569.
  const int64_t days = DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                                     static_cast<unsigned>(local.tm_mday)) -
                       DaysFromCivil(1899, 12, 30);
  // The time of day in milliseconds becomes the fraction, so local noon adds 0.5.
  const int64_t dayMs = ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000LL + ms % 1000;
  return static_cast<double>(days) + static_cast<double>(dayMs) / 86400000.0;
}

int ZEVUTCOffsetMinutes() {
  if (Clock().fixedOffset) return *Clock().fixedOffset;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_gmtoff is in seconds east of UTC, so dividing by 60 gives minutes.
  return static_cast<int>(local.tm_gmtoff / 60);
}

void ZEVSetFixedClock(double Now, int UTCOffsetMinutes) {
  Clock().fixedNow = Now;
  Clock().fixedOffset = UTCOffsetMinutes;
}

// Both overrides are cleared together.
void ZEVResetClock() { Clock() = ClockState{}; }

// ---- Pseudo-random generator ----

namespace {

struct RandomState {
  std::mt19937_64 engine;
  bool seeded = false;
};

RandomState& Random() {
  static RandomState state;
  return state;
}

std::mt19937_64& Engine() {
  RandomState& state = Random();
  // Without an earlier ZEVRandSeed or ZEVRandomize, the first draw seeds from the clock and
  // entropy.
  if (!state.seeded) ZEVRandomize();
  return state.engine;
}

}  // namespace

void ZEVRandomize() {
  // The clock alone repeats across processes started in the same tick; the system's
  // entropy source keeps file identifiers of two such runs apart.
  const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  std::random_device device;
  // Two 32-bit draws from the entropy source are combined into one 64-bit value.
  const uint64_t entropy = (static_cast<uint64_t>(device()) << 32) ^ device();
  Random().engine.seed(static_cast<uint64_t>(ticks) ^ entropy);
  Random().seeded = true;
}

void ZEVRandSeed(uint64_t Seed) {
  Random().engine.seed(Seed);
  Random().seeded = true;
}

uint32_t ZEVRandom(uint32_t Range) {
  if (Range == 0) return 0;
  // The distribution's bounds are inclusive, hence Range - 1. A Range of 1 always yields 0.
  return std::uniform_int_distribution<uint32_t>(0, Range - 1)(Engine());
}

int Ole32CoCreateGuid(uint8_t (&Guid)[16]) {
  for (int i = 0; i < 16; i += 8) {
    // Two 64-bit draws fill the 16 bytes in host byte order.
    const uint64_t word = Engine()();
    std::memcpy(Guid + i, &word, 8);
  }
  // The high nibble of byte 6 becomes 4 (the version) and the top two bits of byte 8 become 10
  // (the variant).
  Guid[6] = static_cast<uint8_t>((Guid[6] & 0x0F) | 0x40);
  Guid[8] = static_cast<uint8_t>((Guid[8] & 0x3F) | 0x80);
  return 0;
}

// ---- Code page ----

namespace {

// Windows-1252 bytes 0x80..0x9F; the unassigned five map to the C1 control of the
// same value, which keeps every byte round-trippable.
constexpr char16_t kHighC1[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char ByteOf(char16_t c) {
  // ASCII and U+00A0..U+00FF map to the byte of the same value.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i)
    if (kHighC1[i] == c) return static_cast<char>(0x80 + i);
  return '?';
}

}  // namespace

std::u16string ZEVCodePageToWide(const std::string& S) {
  // Every byte yields exactly one UTF-16 unit, so lengths match in both directions.
  std::u16string result(S.size(), u'\0');
  for (size_t i = 0; i < S.size(); ++i) {
    const auto b = static_cast<unsigned char>(S[i]);
    result[i] = (b >= 0x80 && b < 0xA0) ? kHighC1[b - 0x80] : static_cast<char16_t>(b);
  }
  return result;
}

std::string ZEVWideToCodePage(const std::u16string& W) {
  std::string result(W.size(), '\0');
  for (size_t i = 0; i < W.size(); ++i) result[i] = ByteOf(W[i]);
  return result;
}

namespace {
char& DecimalSeparator() {
  // One separator is shared by the whole process and stays '.' until it is set.
  static char separator = '.';
  return separator;
}
}  // namespace

char ZEVDecimalSeparator() { return DecimalSeparator(); }
void ZEVSetDecimalSeparator(char Separator) { DecimalSeparator() = Separator; }

}  // namespace pdfengine
