// Test-side encoders for the decoders: LZW (with a code writer that mirrors the
// decoder's width changes), ASCII85 and run-length.
#pragma once

#include <algorithm>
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

// Groups of four bytes as five digits, "z" for a zero group, a short last group as
// one digit more than its bytes, a line break every 75 characters, then "~>".
inline std::string EncodeAscii85(const std::string& data) {
  std::string out;
  size_t column = 0;
  const auto put = [&](const std::string& text) {
    for (char c : text) {
      out += c;
      if (++column == 75) {
        out += '\n';
        column = 0;
      }
    }
  };
  for (size_t i = 0; i < data.size(); i += 4) {
    const size_t n = std::min<size_t>(4, data.size() - i);
    uint32_t value = 0;
    for (size_t k = 0; k < 4; ++k)
      value = value << 8 | (k < n ? static_cast<uint8_t>(data[i + k]) : 0u);
    if (n == 4 && value == 0) {
      put("z");
      continue;
    }
    char digits[5];
    for (int k = 4; k >= 0; --k) {
      digits[k] = static_cast<char>('!' + value % 85);
      value /= 85;
    }
    put(std::string(digits, n + 1));
  }
  return out + "~>";
}

// Runs of 2 to 128 equal bytes, literals of up to 128, then the end byte.
inline std::string EncodeRunLength(const std::string& data) {
  std::string out;
  size_t i = 0;
  while (i < data.size()) {
    size_t run = 1;
    while (i + run < data.size() && run < 128 && data[i + run] == data[i]) ++run;
    if (run >= 2) {
      out += static_cast<char>(257 - run);
      out += data[i];
      i += run;
      continue;
    }
    size_t literal = 1;
    while (i + literal < data.size() && literal < 128 &&
           !(i + literal + 1 < data.size() && data[i + literal] == data[i + literal + 1]))
      ++literal;
    out += static_cast<char>(literal - 1);
    out.append(data, i, literal);
    i += literal;
  }
  return out + '\x80';
}

}  // namespace pdfengine::testing_support
