#include "pdfengine/reader/RodevuPDFLibraryFlate.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "pdfengine/reader/RodevuPDFLibraryLimits.h"

namespace pdfengine {

namespace {

constexpr size_t kChunk = 32768;

// One zlib inflation of a zlib-wrapped stream. Output is appended to the caller's
// string (which may be emptied between calls); all output together stays within the
// decoded-stream limit.
class Inflater {
 public:
  Inflater() : limit_(ZEVDecodedStreamLimit()) {
    ZEVZCompressCheck(inflateInit(&stream_));
    live_ = true;
  }
  ~Inflater() {
    if (live_) inflateEnd(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  bool Stopped() const { return stopped_; }

  // Inflates one input chunk without flushing, draining the output as it fills.
  void Feed(const uint8_t* data, size_t size, std::string& out) {
    stream_.next_in = const_cast<Bytef*>(data);
    stream_.avail_in = static_cast<uInt>(size);
    Pump(Z_NO_FLUSH, out);
  }

  // After the last chunk: whatever the finishing call still gives.
  void Finish(std::string& out) {
    if (stopped_) return;
    stream_.next_in = nullptr;
    stream_.avail_in = 0;
    Pump(Z_FINISH, out);
  }

  // Releases the inflation state; its code goes through the check.
  int End() {
    live_ = false;
    return ZEVZCompressCheck(inflateEnd(&stream_));
  }

 private:
  void Pump(int flush, std::string& out) {
    while (!stopped_) {
      // zlib copies the tail of every call's output into its window, so the output
      // space offered is all that the string already holds, not one chunk at a time.
      const size_t offered = std::max(kChunk, out.capacity() - out.size());
      const auto room = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(offered), limit_ - produced_));
      if (room == 0) {  // the cap: a data error that keeps the output
        stopped_ = true;
        return;
      }
      const size_t old = out.size();
      if (out.capacity() < old + room) {
        const auto most = old + static_cast<size_t>(limit_ - produced_);  // never more than the cap allows
        out.reserve(std::max(old + room, std::min(2 * out.capacity(), most)));
      }
      out.resize(old + room);
      stream_.next_out = reinterpret_cast<Bytef*>(out.data() + old);
      stream_.avail_out = static_cast<uInt>(room);
      const int code = inflate(&stream_, flush);
      const size_t got = room - stream_.avail_out;
      out.resize(old + got);
      produced_ += static_cast<int64_t>(got);
      if (code == Z_STREAM_END || code == Z_DATA_ERROR || code == Z_NEED_DICT) {
        stopped_ = true;
        return;
      }
      if (code == Z_BUF_ERROR) {  // needs input that is not there
        if (flush == Z_FINISH) stopped_ = true;
        return;
      }
      ZEVZCompressCheck(code);  // stream or memory errors raise
      if (stream_.avail_in == 0 && stream_.avail_out != 0) return;
    }
  }

  const int64_t limit_;
  int64_t produced_ = 0;
  z_stream stream_{};
  bool live_ = false;
  bool stopped_ = false;
};

}  // namespace

int ZEVZCompressCheck(int Code) {
  if (Code >= 0) return Code;
  const char* message = Code == Z_ERRNO           ? "file error"
                        : Code == Z_STREAM_ERROR  ? "stream error"
                        : Code == Z_DATA_ERROR    ? "data error"
                        : Code == Z_MEM_ERROR     ? "insufficient memory"
                        : Code == Z_BUF_ERROR     ? "buffer error"
                        : Code == Z_VERSION_ERROR ? "incompatible version"
                                                  : "unknown error";
  throw EZCompressionError(message);
}

int ZEVZCompressCheckIgnoreDataErrorOrBufferError(int Code) {
  if (Code == Z_DATA_ERROR || Code == Z_BUF_ERROR) return Code;
  return ZEVZCompressCheck(Code);
}

std::string InflateStr(const std::string& S) {
  if (S.empty()) return {};
  try {
    std::string out;
    // Room for a typical ratio up front saves most of the regrowth.
    out.reserve(static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(S.size()) * 4, ZEVDecodedStreamLimit())));
    Inflater inflater;
    // The whole input at once (in pieces zlib's counters can hold): each call's end
    // costs a window copy.
    constexpr size_t kPiece = size_t{1} << 30;
    const auto* data = reinterpret_cast<const uint8_t*>(S.data());
    for (size_t at = 0; at < S.size() && !inflater.Stopped(); at += kPiece)
      inflater.Feed(data + at, std::min(kPiece, S.size() - at), out);
    inflater.Finish(out);
    inflater.End();
    return out;
  } catch (const EZCompressionError&) {
    return {};
  }
}

int ZEVZDecompressStream(TZEVStream& InStream, TZEVStream& OutStream) {
  Inflater inflater;
  std::string out;
  uint8_t chunk[kChunk];
  while (!inflater.Stopped()) {
    const int64_t got = InStream.Read(chunk, sizeof chunk);
    if (got <= 0) break;
    inflater.Feed(chunk, static_cast<size_t>(got), out);
    OutStream.WriteString(out);
    out.clear();
  }
  inflater.Finish(out);
  OutStream.WriteString(out);
  return inflater.End();
}

uint8_t PaethPredictor(uint8_t A, uint8_t B, uint8_t C) {
  const int p = A + B - C;
  const int pa = std::abs(p - A);
  const int pb = std::abs(p - B);
  const int pc = std::abs(p - C);
  if (pa <= pb && pa <= pc) return A;
  if (pb <= pc) return B;
  return C;
}

namespace {

void UndoPNGRow(uint8_t type, uint8_t* row, const uint8_t* above, size_t rowBytes, size_t bpp) {
  switch (type) {
    case 1:  // Sub
      for (size_t j = bpp; j < rowBytes; ++j) row[j] = static_cast<uint8_t>(row[j] + row[j - bpp]);
      break;
    case 2:  // Up
      if (above)
        for (size_t j = 0; j < rowBytes; ++j) row[j] = static_cast<uint8_t>(row[j] + above[j]);
      break;
    case 3:  // Average
      for (size_t j = 0; j < rowBytes; ++j) {
        const unsigned left = j >= bpp ? row[j - bpp] : 0;
        const unsigned up = above ? above[j] : 0;
        row[j] = static_cast<uint8_t>(row[j] + (left + up) / 2);
      }
      break;
    case 4:  // Paeth
      for (size_t j = 0; j < rowBytes; ++j) {
        const uint8_t left = j >= bpp ? row[j - bpp] : 0;
        const uint8_t up = above ? above[j] : 0;
        const uint8_t upperLeft = above && j >= bpp ? above[j - bpp] : 0;
        row[j] = static_cast<uint8_t>(row[j] + PaethPredictor(left, up, upperLeft));
      }
      break;
    default:  // None, and unknown types: the row stays as it is
      break;
  }
}

// Horizontal differencing: every sample adds the previous sample of its component.
void UndoTIFFRow(uint8_t* row, int32_t colors, int32_t bits, int32_t columns) {
  uint32_t running[kZEVMaxPredictorColors] = {};
  const int64_t samples = static_cast<int64_t>(columns) * colors;
  if (bits == 8 || bits == 16) {
    const int width = bits / 8;
    for (int64_t k = 0; k < samples; ++k) {
      uint8_t* at = row + k * width;
      uint32_t& sum = running[k % colors];
      const uint32_t stored = width == 1 ? at[0] : (static_cast<uint32_t>(at[0]) << 8) | at[1];
      sum = (sum + stored) & (width == 1 ? 0xFFu : 0xFFFFu);
      if (width == 1) {
        at[0] = static_cast<uint8_t>(sum);
      } else {
        at[0] = static_cast<uint8_t>(sum >> 8);
        at[1] = static_cast<uint8_t>(sum);
      }
    }
    return;
  }
  const uint32_t mask = (1u << bits) - 1;
  for (int64_t k = 0; k < samples; ++k) {
    const int64_t bit = k * bits;
    uint8_t& byte = row[bit / 8];
    const int shift = 8 - bits - static_cast<int>(bit % 8);
    uint32_t& sum = running[k % colors];
    sum = (sum + ((byte >> shift) & mask)) & mask;
    byte = static_cast<uint8_t>((byte & ~(mask << shift)) | (sum << shift));
  }
}

}  // namespace

bool ZEVUndoPredictor(const std::string& Data, int32_t Predictor, int32_t Colors, int32_t BitsPerComponent,
                      int32_t Columns, std::string& Result) {
  Result.clear();
  const int32_t bits = BitsPerComponent;
  if ((bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16) || Colors < 1 ||
      Colors > kZEVMaxPredictorColors || Columns < 1)
    return false;
  const int64_t pixelBits = static_cast<int64_t>(bits) * Colors;
  const int64_t rowBytes = (pixelBits * Columns + 7) / 8;  // at most 16 * 32 * 2^31: no overflow
  if (rowBytes > kZEVMaxPredictorRowBytes) return false;
  const int64_t bpp = std::max<int64_t>((pixelBits + 7) / 8, 1);
  const bool png = Predictor >= 10;
  const int64_t stride = rowBytes + (png ? 1 : 0);
  const auto n = static_cast<int64_t>(Data.size());
  int64_t rows = (n + stride - 1) / stride;
  rows = std::min(rows, ZEVDecodedStreamLimit() / rowBytes);  // whole rows within the cap

  Result.assign(static_cast<size_t>(rows * rowBytes), '\0');
  auto* out = reinterpret_cast<uint8_t*>(Result.data());
  const auto* in = reinterpret_cast<const uint8_t*>(Data.data());
  for (int64_t i = 0; i < rows; ++i) {
    const int64_t start = i * stride + (png ? 1 : 0);
    uint8_t* row = out + i * rowBytes;
    if (start < n) std::memcpy(row, in + start, static_cast<size_t>(std::min(rowBytes, n - start)));
    if (png)
      UndoPNGRow(in[i * stride], row, i > 0 ? row - rowBytes : nullptr, static_cast<size_t>(rowBytes),
                 static_cast<size_t>(bpp));
    else if (Predictor == 2)
      UndoTIFFRow(row, Colors, bits, Columns);
  }
  return true;
}

std::string InflateStrParms(const std::string& S, const TPDFFlateParms& Parms) {
  std::string result;
  ZEVUndoPredictor(InflateStr(S), Parms.Predictor, Parms.Colors, Parms.BitsPerComponent, Parms.Columns, result);
  return result;
}

}  // namespace pdfengine
