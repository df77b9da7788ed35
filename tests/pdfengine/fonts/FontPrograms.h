// Small font programs built byte by byte for the reader tests: sfnt tables, CFF font
// sets and Type 1 eexec portions, so that each test shows its case in a few lines.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fonttest {

inline std::string U8(uint32_t v) { return std::string(1, static_cast<char>(v & 0xFF)); }
inline std::string U16(uint32_t v) { return U8(v >> 8) + U8(v); }
inline std::string U32(uint32_t v) { return U16(v >> 16) + U16(v); }

inline std::string ReadFile(const std::filesystem::path& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::filesystem::path Fixture(const char* Name) {
  return std::filesystem::path(STAVRENE_TEST_DATA) / "pdfengine/fonts/fixtures" / Name;
}

// An sfnt program of the given tables (tag, bytes), their data after the directory in
// the order given; Version is the first four bytes.
inline std::string Sfnt(const std::vector<std::pair<std::string, std::string>>& Tables, uint32_t Version = 0x00010000) {
  std::string out = U32(Version) + U16(static_cast<uint32_t>(Tables.size())) + U16(0) + U16(0) + U16(0);
  uint32_t offset = static_cast<uint32_t>(12 + 16 * Tables.size());
  std::string data;
  for (const auto& [tag, bytes] : Tables) {
    out += tag + U32(0) + U32(offset + static_cast<uint32_t>(data.size())) + U32(static_cast<uint32_t>(bytes.size()));
    data += bytes;
  }
  return out + data;
}

// head with the units per em and loca format given; 54 bytes.
inline std::string Head(uint16_t UnitsPerEm, int16_t LocaFormat = 0) {
  return U32(0x00010000) + U32(0x00010000) + U32(0) + U32(0x5F0F3CF5) + U16(0) + U16(UnitsPerEm) + U32(0) + U32(0) +
         U32(0) + U32(0) + U16(0) + U16(static_cast<uint16_t>(-100)) + U16(1000) + U16(900) + U16(0) + U16(8) +
         U16(2) + U16(static_cast<uint16_t>(LocaFormat)) + U16(0);
}
inline std::string Maxp(uint16_t NumGlyphs) { return U32(0x00005000) + U16(NumGlyphs); }
inline std::string Hhea(uint16_t NumberOfHMetrics) {
  return U32(0x00010000) + U16(800) + U16(static_cast<uint16_t>(-200)) + U16(0) + U16(1000) + U16(0) + U16(0) +
         U16(0) + U16(1) + U16(0) + U16(0) + U16(0) + U16(0) + U16(0) + U16(0) + U16(0) + U16(NumberOfHMetrics);
}
// A cmap table of one (3,1) subtable.
inline std::string Cmap(const std::string& Subtable) { return U16(0) + U16(1) + U16(3) + U16(1) + U32(12) + Subtable; }

// ---- Type 1 ----

// Text encrypted as an eexec portion, four leading bytes included.
inline std::string Eexec(const std::string& Plain) {
  std::string out;
  uint16_t r = 55665;
  for (char p : std::string(4, 'x') + Plain) {
    const uint8_t c = static_cast<uint8_t>(static_cast<uint8_t>(p) ^ (r >> 8));
    r = static_cast<uint16_t>((c + r) * 52845u + 22719u);
    out.push_back(static_cast<char>(c));
  }
  return out;
}

// ---- CFF ----

// An INDEX of the items with the offset size given (the smallest that fits by default).
inline std::string Index(const std::vector<std::string>& Items, int OffSize = 0) {
  if (Items.empty()) return U16(0);
  uint32_t total = 1;
  for (const auto& i : Items) total += static_cast<uint32_t>(i.size());
  if (OffSize == 0) OffSize = total < 0x100 ? 1 : total < 0x10000 ? 2 : total < 0x1000000 ? 3 : 4;
  std::string out = U16(static_cast<uint32_t>(Items.size())) + U8(static_cast<uint32_t>(OffSize));
  auto offset = [&](uint32_t v) {
    for (int i = OffSize - 1; i >= 0; --i) out += U8(v >> (8 * i));
  };
  uint32_t at = 1;
  offset(at);
  for (const auto& i : Items) offset(at += static_cast<uint32_t>(i.size()));
  for (const auto& i : Items) out += i;
  return out;
}
// A DICT integer in its five-byte form (its size does not depend on the value).
inline std::string Int(int32_t V) { return U8(29) + U32(static_cast<uint32_t>(V)); }
inline std::string Op(int Code) { return Code >= 1200 ? U8(12) + U8(Code - 1200) : U8(Code); }

// A font set: header, Name INDEX, the Top DICTs (each made from the offsets of the
// blocks, relative to the set's start), String INDEX, an empty Global Subr INDEX, then
// the blocks in order.
struct CffSet {
  std::vector<std::string> Strings;
  std::vector<std::string> Blocks;
  std::vector<std::function<std::string(const std::vector<int32_t>&)>> TopDicts;

  std::string Build() const {
    auto prefix = [&](const std::vector<int32_t>& Offsets) {
      std::vector<std::string> names, dicts;
      for (const auto& make : TopDicts) {
        names.push_back("F");
        dicts.push_back(make(Offsets));
      }
      return U8(1) + U8(0) + U8(4) + U8(4) + Index(names) + Index(dicts) + Index(Strings) + U16(0);
    };
    std::vector<int32_t> offsets(Blocks.size(), 0);
    const std::string first = prefix(offsets);
    int32_t at = static_cast<int32_t>(first.size());
    for (size_t i = 0; i < Blocks.size(); ++i) {
      offsets[i] = at;
      at += static_cast<int32_t>(Blocks[i].size());
    }
    std::string out = prefix(offsets);
    for (const auto& b : Blocks) out += b;
    return out;
  }
};

}  // namespace fonttest
