// Prints the code-to-glyph map the engine's font-program readers find in a font file,
// one line per mapped code: CODE<TAB>GLYPHNAME, CODE in decimal, in code order.
//   Type 1 (PFB or PFA) and CFF (bare or OpenType): the built-in encoding, codes whose
//   name is .notdef or empty left out; nothing for a CID-keyed CFF font.
//   TrueType (sfnt, or the first font of a collection): the Unicode cmap (3,1, else the
//   last platform 0 subtable), codes on glyph 0 left out; a glyph without a post name
//   is written glyphNNNNN (its index, five digits at least).
// A script compares the lines with what fontTools reads from the same file.
//
// Usage: pdf_fontfile FILE. Exit status 1 for an unreadable file or one of no known kind.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "pdfengine/fonts/RodevuPDFLibraryTrueTypeParser.h"
#include "pdfengine/fonts/RodevuPDFLibraryType1.h"
#include "pdfengine/reader/RodevuPDFLibraryExtra.h"

using namespace pdfengine;

namespace {

using TCodeMap = std::map<uint32_t, std::string>;

bool StartsWith(const std::string& S, const char* Prefix) { return S.rfind(Prefix, 0) == 0; }

// A PFA program, or the program of a PDF FontFile stream: the clear text up to and with
// the end of line after "eexec", and the eexec portion after it, as bytes when it is
// written in hexadecimal.
void SplitPFA(const std::string& Text, TPDFType1Decoder& Decoder) {
  size_t at = Text.find("eexec");
  if (at == std::string::npos) {
    Decoder.FClearTextPortion = Text;
    return;
  }
  at += 5;
  while (at < Text.size() && (Text[at] == '\r' || Text[at] == '\n' || Text[at] == ' ' || Text[at] == '\t')) ++at;
  Decoder.FClearTextPortion = Text.substr(0, at);
  bool hex = at + 4 <= Text.size();
  for (size_t i = at; hex && i < at + 4; ++i) hex = ZEVHexDigitValue(Text[i]) >= 0;
  if (!hex) {
    Decoder.FEncryptedPortion = Text.substr(at);
    return;
  }
  std::string bytes;
  int high = -1;
  for (size_t i = at; i < Text.size(); ++i) {
    const int v = ZEVHexDigitValue(Text[i]);
    if (v < 0) {
      if (ZEVIsPDFWhite(Text[i])) continue;
      break;
    }
    if (high < 0) {
      high = v;
    } else {
      bytes.push_back(static_cast<char>(high * 16 + v));
      high = -1;
    }
  }
  Decoder.FEncryptedPortion = bytes;
}

void BuiltInEncoding(const TPDFType1Decoder& Decoder, TCodeMap& Codes) {
  if (Decoder.FIsCIDFont) return;
  const TPDFCharsetNames encoding = Decoder.GetEncoding();
  for (uint32_t code = 0; code < 256; ++code)
    if (!encoding[code].empty() && encoding[code] != ".notdef") Codes[code] = encoding[code];
}

void UnicodeCmap(const TPDFTrueTypeParser& Parser, TCodeMap& Codes) {
  int32_t index = Parser.Findcmap(3, 1);
  if (index < 0) index = Parser.FindUnicodecmap();
  if (index < 0) return;
  const TPDFTTEncodingRecord r = Parser.Getcmap(index);
  auto name = [&](uint32_t Glyph) {
    if (Glyph < Parser.FpostTable.GlyphNames.size() && !Parser.FpostTable.GlyphNames[Glyph].empty())
      return Parser.FpostTable.GlyphNames[Glyph];
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "glyph%05u", Glyph);
    return std::string(buffer);
  };
  auto add = [&](uint32_t Code, uint32_t Glyph) {
    if (Glyph != 0) Codes.emplace(Code, name(Glyph));
  };
  for (size_t i = 0; i < r.Codes.size() && i < r.GlyfID.size(); ++i) add(r.Codes[i], r.GlyfID[i]);
  for (const auto& g : r.Format12Records)
    for (uint64_t code = g.startCharCode; code <= g.endCharCode && code < 0x110000; ++code)
      add(static_cast<uint32_t>(code), static_cast<uint32_t>(g.startGlyphID + (code - g.startCharCode)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pdf_fontfile FILE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "pdf_fontfile: cannot open %s\n", argv[1]);
    return 1;
  }
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TCodeMap codes;
  try {
    if (StartsWith(data, "\x80\x01") || StartsWith(data, "%!")) {
      TPDFType1Decoder decoder;
      if (data[0] == '%')
        SplitPFA(data, decoder);
      else
        decoder.LoadPFBFromString(data);
      if (!decoder.DecodeFontDict()) {
        std::fprintf(stderr, "pdf_fontfile: no font dictionary in %s\n", argv[1]);
        return 1;
      }
      BuiltInEncoding(decoder, codes);
    } else if (StartsWith(data, "OTTO") || (!data.empty() && data[0] == 1)) {
      TPDFType1Decoder decoder;
      if (!decoder.LoadCFFFromString(data)) {
        std::fprintf(stderr, "pdf_fontfile: no CFF data in %s\n", argv[1]);
        return 1;
      }
      BuiltInEncoding(decoder, codes);
    } else if (StartsWith(data, "ttcf") || StartsWith(data, "true") || data.compare(0, 4, std::string("\0\1\0\0", 4)) == 0) {
      TPDFTrueTypeParser parser;
      parser.LoadFromString(data);
      UnicodeCmap(parser, codes);
    } else {
      std::fprintf(stderr, "pdf_fontfile: %s is no font program of a known kind\n", argv[1]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pdf_fontfile: %s: %s\n", argv[1], e.what());
    return 1;
  }
  for (const auto& [code, name] : codes) std::printf("%u\t%s\n", code, name.c_str());
  return 0;
}
