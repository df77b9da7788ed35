// Font selection and text showing: Tf (and Q, and a font from a graphics-state
// resource) makes a font of the collection current; Tj, TJ, ' and the double quote turn
// the shown strings into positioned runs for the text funnel and move the text matrix
// past them.
#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "pdfengine/fonts/RodevuPDFLibraryFontRasterizer.h"
#include "pdfengine/reader/RodevuPDFLibraryEncoding.h"
#include "pdfengine/text/RodevuPDFLibraryRenderer.h"
#include "pdfengine/text/RodevuPDFLibraryRendererSupport.h"

namespace pdfengine {

namespace {

bool EndsWith(std::string_view S, std::string_view Suffix) {
  return S.size() >= Suffix.size() && S.substr(S.size() - Suffix.size()) == Suffix;
}

// The division by a Type 3 font's horizontal scale, checked: a font matrix that
// flattens the glyphs ends the content stream like any failed division.
double DivideByScale(double Value, double Scale) {
  if (Scale == 0) throw std::runtime_error("Division by zero");
  return Value / Scale;
}

// Space characters of other widths read as a plain space in composite fonts.
bool IsOtherSpace(std::u16string_view T) {
  // Every one of them lies at or above U+00A0: most text is done with one comparison.
  if (T.empty() || T[0] < 0xA0) return false;
  if (T == u"\u00A0" || T == u"\u1680" || T == u"\u202F" || T == u"\u205F" || T == u"\u3000") return true;
  // Compared as strings, as the clean-up always did: a text that begins with one of
  // U+2000..U+2009 counts as well.
  return T >= u"\u2000" && T <= u"\u200A";
}

}  // namespace

void TPDFRenderer::SelectFont(TPDFContentRun& Run) {
  const std::string& font = Run.GState.TextFont;
  if (EndsWith(font, " R")) {
    // A font set by a graphics-state resource, named by its reference's text.
    if (TPDFIndRef* ref = ToIndRef(FScratch.Decode(font))) FFontCol->GetFontData(ref);
    FScratch.Clear();
  }
  if (!Run.Resources || font.empty() || font[0] != '/') return;
  TPDFObject* value = nullptr;
  const auto known = std::find_if(FFontNames.begin(), FFontNames.end(), [&](const TFontName& Known) {
    ++FFontNamesCompared;
    return Known.Resources == Run.Resources && Known.Name == font;
  });
  if (known != FFontNames.end()) {
    value = known->Value;
  } else {
    if (TPDFDictionary* fonts = Run.Resources->GetDictFor("Font", FOnFindObject)) {
      std::string key = font.substr(1);
      if (key.find('#') != std::string::npos) key = ZEVStringReplace(key, "#20", " ");
      value = FontValue(*fonts, key);
    }
    if (FFontNames.size() < kMaxFontNames) FFontNames.push_back({Run.Resources, font, value});
  }
  if (TPDFIndRef* ref = ToIndRef(value)) {
    FFontCol->GetFontData(ref);
  } else if (TPDFDictionary* dict = ToDictionary(value)) {
    FFontCol->GetFontDataFromDict(dict);
  }
}

TPDFObject* TPDFRenderer::FontValue(const TPDFDictionary& Fonts, std::string_view Key) {
  if (Fonts.Entries.size() <= kMaxFontNames) {
    const int32_t at = Fonts.FindIndexByKeyName(Key);
    FFontNamesCompared += at < 0 ? static_cast<int64_t>(Fonts.Entries.size()) : at + 1;
    return at < 0 ? nullptr : Fonts.Entries[static_cast<size_t>(at)].Value;
  }
  // A dictionary the collection keeps may serve every page: its index is kept with it.
  auto& indexes = FFontCol->Keeps(&Fonts) ? FFontCol->FKeptFontIndexes : FFontIndexes;
  const auto [index, made] = indexes.try_emplace(&Fonts);
  if (made) {
    // A name given twice is the first entry's, as a search from the start finds it.
    for (const TPDFEntry& entry : Fonts.Entries)
      if (entry.Key) index->second.emplace(entry.Key->FValue, entry.Value);
    FFontNamesCompared += static_cast<int64_t>(Fonts.Entries.size());
  }
  ++FFontNamesCompared;
  const auto found = index->second.find(Key);
  return found == index->second.end() ? nullptr : found->second;
}

// ---- Text showing ----

namespace {

// What one call of the text-showing routine works with.
struct TTextShow {
  TPDFXForm RunMat;
  double U = 1000;
  double Ascent = 0;
  double Descent = 0;
  double EmSize = 0;
  double X = 0;
  double Y = 0;
  double X0 = 0;
  double G = 0;
};

}  // namespace

void TPDFRenderer::ExtractText(TPDFContentRun& Run) {
  TPDFFontCollectionData* font = FFontCol->FoundFontData();
  TPDFGraphicsState& gs = Run.GState;
  if (!font || gs.TextSize == 0) return;

  const double tfs = gs.TextSize;
  const double th = gs.TextScaling;
  const double tc = gs.CharSpacing;
  const double tw = gs.WordSpacing;
  TPDFType3Rasterizer* type3 = font->Rasterizer ? font->Rasterizer->AsType3() : nullptr;
  const bool vertical = EndsWith(font->CIDEncoding, "-V");
  if (font->Rasterizer) font->Rasterizer->RenderingMode = gs.TextRenderingMode;

  TTextShow show;
  // The run matrix: the text matrix and the font size (and a Type 3 font's matrix) on
  // top of the current transformation. The rise is no part of it; it lifts each box.
  CombinePDFXForm(show.RunMat, gs.TM, CanvasMat);
  if (type3) {
    show.U = 1;
    CombinePDFXForm(show.RunMat, type3->FontMatrix, show.RunMat);
    type3->SetFillColor(gs.FillColor);
  }
  const double u = show.U;
  CombinePDFXForm(show.RunMat, Mat(tfs * th / 100 / u, 0, 0, tfs / u, 0, 0), show.RunMat);
  const double scale = type3 ? type3->FontMatrix.eM11 : 1;

  // The box of every run, from ascent to descent.
  double a = font->Ascent;
  double d = -std::fabs(font->Descent);
  if (a == 0 && d == 0) {
    a = font->Bound.Top;
    d = -std::fabs(static_cast<double>(font->Bound.Bottom));
    if (type3) {
      a = a * scale;
      d = d * scale;
    }
    if (a == 0 && d == 0) {
      a = 2.5 * tfs;
      d = -std::fabs(tfs / 2);
    }
  }
  if (a - d > 1500) {
    const double f = 1000 / (a - d);
    a = a * f;
    d = d * f;
  }
  if (!(a > 20)) {
    const double m = show.RunMat.eM11;
    a = font->Bound.Top * tfs * m / 1.5;
    d = -std::fabs(font->Bound.Bottom * tfs * m) / 2;
  }
  if (FFunnel->IgnoreDescenders()) d = 0;
  show.Ascent = a;
  show.Descent = d;
  const double h = type3 ? a - d : u;
  show.EmSize = std::hypot(show.RunMat.eM21 * h, show.RunMat.eM22 * h);

  const bool splitWords = FFunnel->SplitWords();
  const bool splitOnDoubleSpace = FFunnel->SplitOnDoubleSpace();
  const double boxY = gs.TextRise * u / std::fabs(tfs) + d;
  auto handOver = [&](const std::u16string& Text, double X, double Width, const std::vector<double>& Offsets) {
    const TPDFTextColor& color = GetHexColor(Run);
    FFunnel->AddText(show.RunMat, Text, color, font->FontName, show.EmSize, X, boxY, Width, a - d, Offsets);
  };
  // The run, its offsets and the other buffers are the renderer's, kept from one call
  // to the next, so that showing a string allocates nothing once they have grown.
  std::u16string& run = FShowRun;
  std::vector<double>& offsets = FShowOffsets;
  auto handOverRun = [&](double Width) { handOver(run, show.X0, Width, offsets); };
  auto clearRun = [&] {
    run.clear();
    offsets.clear();
  };
  clearRun();
  auto appendUnits = [&](std::u16string_view T, double W) {
    for (size_t k = 0; k < T.size(); ++k) {
      run.push_back(T[k]);
      offsets.push_back(show.X + static_cast<double>(k) * W / static_cast<double>(T.size()));
    }
  };
  auto append = [&](std::u16string_view T, double W) {
    if (T.size() != 1) {
      appendUnits(T, W);
      return;
    }
    // The common single unit: the division by one that the general case makes is
    // exact, and is left out.
    run.push_back(T[0]);
    offsets.push_back(show.X + 0.0 * W);
  };
  auto alone = [&](std::u16string_view T, double Width) {
    FShowAlone.assign(T);
    FShowAloneOffsets.assign(T.size(), show.X);
    handOver(FShowAlone, show.X, Width, FShowAloneOffsets);
  };
  // The spacing terms of a font other than Type 3, the same for every code.
  const double charSpacing = tc * u / tfs;
  const double wordSpacing = tw * u / tfs;

  // The text of one code: a view into the font's tables, into made (for text made for
  // the code) or into unitText (a ToUnicode value or a single unit).
  std::u16string_view t;
  std::u16string& made = FShowText;
  std::array<uint16_t, 4> units{};
  std::array<char16_t, 4> unitText{};
  const auto fromUnits = [&](int32_t N) {
    const auto n = static_cast<size_t>(std::min(N, 4));
    std::copy_n(units.begin(), n, unitText.begin());
    return std::u16string_view(unitText.data(), n);
  };
  std::string& bytes = FShowBytes;
  TVerorEDACodeList& codes = FShowCodes;
  const size_t count = std::min(static_cast<size_t>(std::max(Run.ArrayCount, 0)), Run.Operands.size());
  for (size_t k = Run.Operands.size() - count; k < Run.Operands.size(); ++k) {
    const std::string_view operand = Run.Operands[k];
    if (operand.empty()) continue;  // a double quote that found no string
    if (operand[0] != '(' && operand[0] != '<') {
      // A number of a TJ array ends the pending run and moves the pen back by it, in
      // thousandths of the font size; the horizontal scaling is applied once, when the
      // pen goes back into text space at the end.
      if (!run.empty()) {
        handOverRun(show.X - show.X0 - show.G);
        clearRun();
        FFunnel->SetNextMatch(true);
      }
      double n;
      PelmToFloatVar(operand, n);
      const double move = type3 ? DivideByScale(n * u / 1000, scale) : n * u / 1000;
      if (vertical)
        show.Y = show.Y - move;
      else
        show.X = show.X - move;
      show.X0 = show.X;
      continue;
    }
    if (operand[0] == '(')
      FScratch.DecodeString(operand, bytes);
    else
      bytes = FScratch.DecodeHex(operand);
    if (operand[0] == '<' && bytes.size() >= 3 && static_cast<uint8_t>(bytes[0]) == 0xFE &&
        static_cast<uint8_t>(bytes[1]) == 0xFF) {
      // A text string in a hexadecimal operand shows the codes of its text in the
      // engine's 8-bit code page (Windows-1252).
      bytes = ZEVWideToCodePage(ZEVDecodeTextString(bytes));
    }
    // Room for a unit and an offset per byte shown (a code gives one or a few), grown
    // as a vector grows, so that the run is not copied again at every doubling.
    const size_t wanted = run.size() + bytes.size();
    if (run.capacity() < wanted) run.reserve(std::max(wanted, 2 * run.capacity()));
    if (offsets.capacity() < wanted) offsets.reserve(std::max(wanted, 2 * offsets.capacity()));

    if (font->IsComposite) {
      FFontCol->GetCodeList(bytes, codes);
      for (const uint16_t c0 : codes) {
        int32_t c = c0;
        t = FFontCol->GetCompositeText(c0, c, made);

        double w = u;
        show.G = 0;
        if (font->CIDWidths) {
          const int32_t entry = FFontCol->CompositeWidthIndex(c);
          if (entry >= 0) {
            show.G = charSpacing;
            if (c0 == 32 && font->SingleByteCMap) show.G = show.G + wordSpacing;
            w = font->CIDWidths->Width(entry) + show.G;
          }
        }

        if (IsOtherSpace(t) || t.empty() || (t < u" " && !FFunnel->OutputNonAscii())) t = u" ";

        const bool space = t == u" ";
        if (splitOnDoubleSpace && space && !run.empty() && run.back() == u' ') {
          if (run != u" ") handOverRun(show.X - show.X0);
          clearRun();
          FFunnel->SetNextMatch(false);
          show.X0 = show.X + w;
        } else if (space && !run.empty() && splitWords) {
          handOverRun(show.X - show.X0);
          clearRun();
          FFunnel->SetNextMatch(false);
          show.X0 = show.X + w;
        } else if (space && run.empty() && splitWords) {
          FFunnel->SetNextMatch(false);
          show.X0 = show.X + w;
        } else if (std::fabs(tc) > 1 || (tw > 1 && space)) {
          if (!run.empty()) {
            handOverRun(show.X - show.X0);
            clearRun();
          }
          FFunnel->SetNextMatch(space ? !splitWords : true);
          alone(t, w - show.G);
          FFunnel->SetNextMatch(!splitWords);
          show.X0 = show.X + w;
        } else {
          append(t, w);
        }

        if (vertical)
          show.Y = show.Y + font->DW2_w1 + show.G;
        else
          show.X = show.X + w;
      }
      continue;
    }

    for (const char byte : bytes) {
      const auto c = static_cast<uint8_t>(byte);
      const double w = font->Widths[c];
      if (type3) {
        show.G = DivideByScale(tc / tfs, scale);
        if (c == 32) show.G = show.G + DivideByScale(tw / tfs, scale);
      } else {
        show.G = charSpacing;
        if (c == 32) show.G = show.G + wordSpacing;
      }
      t = {};
      if (font->ToUnicodeMap) {
        const int32_t n = font->ToUnicodeMap->GetValue(c, units);
        if (n > 0) t = fromUnits(n);
      }
      if (t.empty()) t = FFontCol->GetWideMap(c, made);
      const bool space = t == u" ";
      if (space && c != 32) show.G = show.G + tw * u / std::fabs(tfs);

      if (splitOnDoubleSpace && space && !run.empty() && run.back() == u' ') {
        if (run != u" ") handOverRun(show.X - show.X0);
        clearRun();
        FFunnel->SetNextMatch(false);
        show.X0 = show.X + w + show.G;
      } else if ((tw > 1 || tc > 1) && space) {
        if (!run.empty()) {
          handOverRun(show.X - show.X0);
          clearRun();
          FFunnel->SetNextMatch(true);
        } else {
          FFunnel->SetNextMatch(false);
        }
        show.X0 = show.X + w + show.G;
      } else if (space && !run.empty() && splitWords) {
        handOverRun(show.X - show.X0);
        clearRun();
        FFunnel->SetNextMatch(false);
        show.X0 = show.X + w + show.G;
      } else if (space && run.empty() && splitWords) {
        FFunnel->SetNextMatch(false);
        show.X0 = show.X + w + show.G;
      } else if (std::fabs(tc) > 1) {
        alone(t, w);
        clearRun();
        show.X0 = show.X + w + show.G;
        FFunnel->SetNextMatch(true);
      } else {
        append(t, w);
      }
      show.X = show.X + w + show.G;
    }
  }

  if (!run.empty() && !(run == u" " && splitWords)) handOverRun(show.X - show.X0 - show.G);
  clearRun();
  // Back from run units to text space.
  const double toText = type3 ? tfs * th / 100 * scale : tfs / u * th / 100;
  CombinePDFXForm(gs.TM, Mat(1, 0, 0, 1, show.X * toText, show.Y * toText), gs.TM);
  Run.ArrayCount = 0;
}

}  // namespace pdfengine
