// A test-side LZW encoder and code writer, mirroring the decoder's width changes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pdfengine::testing_support {

// Packs codes of the given widths, most significant bit first (or least).
class CodeWriter {
 public:
  explicit CodeWriter(bool msbFirst = true) : msbFirst_(msbFirst) {}
  void Put(uint32_t code, int width) {
    for (int i = 0; i < width; ++i) {
      const int bit = msbFirst_ ? (code >> (width - 1 - i)) & 1 : (code >> i) & 1;
      if (bits_ % 8 == 0) out_ += '\0';
      if (bit) {
        const int shift = msbFirst_ ? 7 - bits_ % 8 : bits_ % 8;
        out_.back() = static_cast<char>(static_cast<uint8_t>(out_.back()) | (1u << shift));
      }
      ++bits_;
    }
  }
  const std::string& Bytes() const { return out_; }

 private:
  bool msbFirst_;
  std::string out_;
  size_t bits_ = 0;
};

struct LZWOptions {
  bool earlyChange = true;
  bool msbFirst = true;
  bool clearWhenFull = true;  // false: the table stops growing and no clear code comes
  bool endCode = true;
};

inline std::string LZWEncode(const std::string& data, const LZWOptions& options = {}) {
  CodeWriter writer(options.msbFirst);
  std::map<std::pair<int, uint8_t>, int> table;
  int next = 258;  // the encoder's own next entry
  // The decoder adds its entry one code later; its width decides how codes are written.
  int decoderNext = 258, width = 9, change = 0;
  bool firstAfterClear = true;
  const auto resetDecoder = [&] {
    decoderNext = 258;
    width = 9;
    change = options.earlyChange ? 510 : 511;
    firstAfterClear = true;
  };
  const auto emit = [&](int code) {
    writer.Put(static_cast<uint32_t>(code), width);
    if (code == 256) {
      resetDecoder();
      return;
    }
    if (firstAfterClear) {
      firstAfterClear = false;
      return;
    }
    const int entry = decoderNext++;
    if (entry == change && width < 12) {
      ++width;
      change = (1 << width) - 1 - (options.earlyChange ? 1 : 0);
    }
  };
  resetDecoder();
  emit(256);
  int w = -1;
  for (const char ch : data) {
    const auto b = static_cast<uint8_t>(ch);
    if (w < 0) {
      w = b;
      continue;
    }
    const auto found = table.find({w, b});
    if (found != table.end()) {
      w = found->second;
      continue;
    }
    emit(w);
    if (next < 4096) table[{w, b}] = next++;
    if (next == 4096 && options.clearWhenFull) {
      emit(256);
      table.clear();
      next = 258;
    }
    w = b;
  }
  if (w >= 0) emit(w);
  if (options.endCode) emit(257);
  return writer.Bytes();
}

}  // namespace pdfengine::testing_support
