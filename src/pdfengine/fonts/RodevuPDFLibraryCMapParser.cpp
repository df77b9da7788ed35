// The CMap program reader: tokens, the section state machine and the entries.
#include <algorithm>

#include "pdfengine/fonts/RodevuPDFLibraryCMap.h"

namespace pdfengine {

namespace {

bool IsHexToken(const std::string& Token) {
  return Token.size() >= 2 && Token.front() == '<' && Token.back() == '>';
}

}  // namespace

TRodevuPDFLibraryCMapParser::TRodevuPDFLibraryCMapParser()
    : FEndOfLine{0x0A, 0x0D},
      FAllWhitespace{0x00, 0x09, 0x0C, 0x20, 0x0A, 0x0D},
      FNonCharacter{0x00, 0x09, 0x0C, 0x20, 0x0A, 0x0D, '%', '[', ']'},
      FArray{'[', ']'} {}

// When only whitespace remains the position stays on it, and the next token is empty.
void TRodevuPDFLibraryCMapParser::SkipWhitespace() {
  const int64_t distance = FBuffer->DistanceToOtherBytes(FAllWhitespace);
  if (distance > 0) FBuffer->SetPosition(FBuffer->FPosition + distance);
}

std::string TRodevuPDFLibraryCMapParser::NextToken() {
  SkipWhitespace();
  const int64_t start = FBuffer->FPosition;
  if (start >= FBuffer->FBufferLength) return {};
  const auto take = [&](int64_t Count) { return FBuffer->ReadAnsiString(static_cast<int32_t>(Count)); };
  const char first = static_cast<char>(FBuffer->ReadByte());
  FBuffer->SetPosition(start);
  if (first == '%') {
    const int64_t end = FBuffer->DistanceToAnyByte(FEndOfLine);
    return end < 0 ? std::string() : take(end);
  }
  if (first == '[' || first == ']') return take(1);
  if (first == '<') {
    // The next ">" is looked for once from each place: a run of "<" without any ">"
    // after it costs one scan, not one per "<".
    int64_t close = -1;
    if (FCloseKnown && (FClosePosition < 0 || FClosePosition >= start)) {
      close = FClosePosition;
    } else {
      const int64_t distance = FBuffer->DistanceToByte('>');
      close = distance < 0 ? -1 : start + distance;
      FCloseKnown = true;
      FClosePosition = close;
    }
    FBuffer->SetPosition(start + 1);
    const bool dictionary = start + 1 < FBuffer->FBufferLength && FBuffer->ReadByte() == '<';
    FBuffer->SetPosition(start);
    if (close < 0) return take(1);
    // "<<" runs through the first ">" and one byte more.
    return take(close - start + 1 + (dictionary ? 1 : 0));
  }
  const int64_t end = FBuffer->DistanceToAnyByte(FNonCharacter);
  return end <= 0 ? std::string() : take(end);
}

void TRodevuPDFLibraryCMapParser::PushToken(std::string Token) {
  std::move_backward(FTokenStack.begin(), FTokenStack.end() - 1, FTokenStack.end());
  FTokenStack[0] = std::move(Token);
}

bool TRodevuPDFLibraryCMapParser::HexToCardinal(const std::string& Token, uint32_t& Value) {
  if (IsHexToken(Token)) {
    const int64_t value = ZEVStrToInt64Def("$" + Token.substr(1, Token.size() - 2), -1);
    if (value < 0) return false;
    Value = static_cast<uint32_t>(value);
    return true;
  }
  const int32_t value = ZEVStrToInt(Token);
  if (value < 0) return false;
  Value = static_cast<uint32_t>(value);
  return true;
}

void TRodevuPDFLibraryCMapParser::NoteSingleByte(const std::string& Start) {
  if (!FCMap->FSingleByteCMap && Start.size() == 4 && Start.front() == '<' && Start.back() == '>')
    FCMap->FSingleByteCMap = true;
}

void TRodevuPDFLibraryCMapParser::AddCodespaceRange(const std::string& Start, const std::string& End) {
  uint32_t start, end;
  if (!HexToCardinal(Start, start) || !HexToCardinal(End, end)) return;
  const int64_t size = (static_cast<int64_t>(Start.size()) - 2) / 2;
  FCMap->AddCodespaceRange(start, end, static_cast<uint32_t>(std::max<int64_t>(size, 0)));
}

// The tests stop at the first that fails, so a destination is converted (and may raise)
// only for an entry whose codes are sound.
void TRodevuPDFLibraryCMapParser::AddBFRange(const std::string& Start, const std::string& End,
                                             const std::string& Destination) {
  NoteSingleByte(Start);
  uint32_t start, end;
  if (Start.size() != End.size() || !HexToCardinal(Start, start) || !HexToCardinal(End, end)) return;
  std::u16string units;
  if (IsHexToken(Destination)) {
    // Groups of four digits; fewer than four digits give no units, and digits beyond
    // the last full group are ignored.
    const size_t groups = (Destination.size() - 2) / 4;
    for (size_t k = 0; k < groups; ++k) {
      const int32_t unit = ZEVStrToIntDef("$" + Destination.substr(1 + k * 4, 4), -1);
      if (unit < 0) return;
      units.push_back(static_cast<char16_t>(unit));
    }
  } else {
    uint32_t value;
    if (!HexToCardinal(Destination, value)) return;
    units.push_back(static_cast<char16_t>(value & 0xFFFF));
  }
  FCMap->AddBFRange(start, end, units);
}

void TRodevuPDFLibraryCMapParser::AddCIDRange(const std::string& Start, const std::string& End,
                                              const std::string& CID) {
  NoteSingleByte(Start);
  uint32_t start, end, cid;
  if (Start.size() != End.size() || !HexToCardinal(Start, start) || !HexToCardinal(End, end) ||
      !HexToCardinal(CID, cid))
    return;
  FCMap->AddCIDRange(start, end, cid);
}

// A bfrange entry with an array destination: one element per code of the range. The
// walk ends with the data and never goes past kCMapMaxRangeWalk codes, so a range up to
// 0xFFFFFFFF costs no more than the data it reads.
void TRodevuPDFLibraryCMapParser::ReadArrayDestination() {
  uint32_t start, end;
  const bool known = HexToCardinal(FTokenStack[1], start) && HexToCardinal(FTokenStack[0], end);
  std::string token = "[";
  if (known && end >= start) {
    const int64_t last = std::min<int64_t>(end, int64_t{start} + kCMapMaxRangeWalk - 1);
    for (int64_t code = start; code <= last; ++code) {
      token = NextToken();
      if (token.empty()) return;
      // An array shorter than its range maps the codes it has; the rest keep their
      // glyphs' text instead of the closing bracket ending the whole CMap.
      if (token == "]") return;
      const std::string hex = "<" + ZEVIntToHex(static_cast<int32_t>(code), 4) + ">";
      AddBFRange(hex, hex, token);
    }
  }
  while (token != "]") {
    token = NextToken();
    if (token.empty()) return;
  }
}

void TRodevuPDFLibraryCMapParser::ParseEntryToken(TSection Section, const std::string& Token, int64_t& Count,
                                                  int64_t& Counter) {
  ++Counter;
  const auto done = [&] {
    Counter = 0;
    --Count;
  };
  switch (Section) {
    case TSection::Codespace:
      if (Counter == 2) {
        AddCodespaceRange(FTokenStack[0], Token);
        done();
      }
      break;
    case TSection::BFChar:
      if (Counter == 2) {
        AddBFRange(FTokenStack[0], FTokenStack[0], Token);
        done();
      }
      break;
    case TSection::CIDChar:
      if (Counter == 2) {
        AddCIDRange(FTokenStack[0], FTokenStack[0], Token);
        done();
      }
      break;
    case TSection::BFRange:
      if (Counter == 3) {
        if (Token == "[")
          ReadArrayDestination();
        else
          AddBFRange(FTokenStack[1], FTokenStack[0], Token);
        done();
      }
      break;
    case TSection::CIDRange:
      if (Counter == 3) {
        if (Token == "[") {
          // Array destinations of cidrange are not read: this entry and the rest of
          // the section are passed over.
          Counter = 100;
        } else {
          AddCIDRange(FTokenStack[1], FTokenStack[0], Token);
          done();
        }
      }
      break;
    case TSection::None:
      break;
  }
}

void TRodevuPDFLibraryCMapParser::ParseBuffer() {
  struct TKeyword {
    const char* Begin;
    const char* End;
    TSection Section;
  };
  static constexpr TKeyword kSections[] = {
      {"begincodespacerange", "endcodespacerange", TSection::Codespace},
      {"beginbfchar", "endbfchar", TSection::BFChar},
      {"beginbfrange", "endbfrange", TSection::BFRange},
      {"begincidchar", "endcidchar", TSection::CIDChar},
      {"begincidrange", "endcidrange", TSection::CIDRange},
  };
  // Outside "begincmap" nothing is read; inside it a section keyword opens a section,
  // whose entries are read until its end keyword.
  bool inCMap = false;
  TSection section = TSection::None;
  const char* sectionEnd = "";
  int64_t count = 0;
  int64_t counter = 0;
  std::string previous;
  for (;;) {
    std::string token = NextToken();
    if (token == "/CMapType") {
      token = NextToken();
      if (token == "0" || token == "1")
        FCMap->FCMapType = cmapGIDToCID;
      else if (token == "2")
        FCMap->FCMapType = cmapToUnicode;
    }
    // The end of the data: a program cut short ends with its last complete token.
    if (token.empty()) break;
    if (token == "usecmap") FUseCMapName = previous.empty() ? std::string() : previous.substr(1);
    const bool last = token == "endcmap";
    if (token == "begincmap") {
      inCMap = true;
      section = TSection::None;
    }
    const TKeyword* opened = nullptr;
    if (inCMap && section == TSection::None) {
      for (const auto& k : kSections) {
        if (token == k.Begin) opened = &k;
      }
    }
    if (opened) {
      section = opened->Section;
      sectionEnd = opened->End;
      count = ZEVStrToIntDef(previous, 0);
      counter = 0;
    } else if (section != TSection::None) {
      if (token == sectionEnd) {
        section = TSection::None;
        count = 0;
      } else if (count > 0) {
        ParseEntryToken(section, token, count, counter);
      }
    }
    if (last) break;
    previous = token;
    PushToken(std::move(token));
  }
}

std::unique_ptr<TRodevuPDFLibraryCMap> TRodevuPDFLibraryCMapParser::ParseCMap(TZEVBuffer* Buffer) {
  auto cmap = std::make_unique<TRodevuPDFLibraryCMap>();
  FBuffer = Buffer;
  FCMap = cmap.get();
  FCloseKnown = false;
  FUseCMapName.clear();
  ParseBuffer();
  cmap->FUseCMapName = FUseCMapName;
  FCMap = nullptr;
  return cmap;
}

}  // namespace pdfengine
