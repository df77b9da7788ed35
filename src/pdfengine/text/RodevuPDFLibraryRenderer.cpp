#include "pdfengine/text/RodevuPDFLibraryRenderer.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "pdfengine/fonts/RodevuPDFLibraryFontRasterizer.h"
#include "pdfengine/reader/RodevuPDFLibraryExtra.h"
#include "pdfengine/reader/RodevuPDFLibraryLimits.h"
#include "pdfengine/reader/RodevuPDFLibrarySmartAccessReader.h"
#include "pdfengine/text/RodevuPDFLibraryRendererSupport.h"

namespace pdfengine {

namespace {

constexpr uint32_t kHandleBits = 0x58000000;
constexpr uint32_t kHandleIndexMask = 0x07FFFFFF;

// Leaves the nesting guards of one nested run as they were, also when the run raises.
class TNestedRunGuard {
 public:
  TNestedRunGuard(std::unordered_set<const TPDFStream*>& Running, int32_t& Depth, const TPDFStream* Stream)
      : FRunning(Running), FDepth(Depth), FStream(Stream) {
    FRunning.insert(FStream);
    ++FDepth;
  }
  ~TNestedRunGuard() {
    FRunning.erase(FStream);
    --FDepth;
  }
  TNestedRunGuard(const TNestedRunGuard&) = delete;
  TNestedRunGuard& operator=(const TNestedRunGuard&) = delete;

 private:
  std::unordered_set<const TPDFStream*>& FRunning;
  int32_t& FDepth;
  const TPDFStream* FStream;
};

// Numbers, names, strings and dictionaries: no operator begins with these bytes, so
// they go onto the operand stack without a look at the operators.
bool IsOperandStart(char C) {
  return (C >= '0' && C <= '9') || C == '-' || C == '+' || C == '.' || C == '/' || C == '(' || C == '<';
}

}  // namespace

TPDFRenderer::TPDFRenderer(TPDFFontCollection* FontCollection)
    : FFontCol(FontCollection), FColorManager(std::make_unique<TPDFSimpleColorManager>()) {
  DefaultGDIPlusSettings(FRenderSettings);
}

TPDFRenderer::~TPDFRenderer() { ClearCachedResources(); }

void TPDFRenderer::ClearCachedResources() {
  FSeparationColors.clear();
  FLabColors.clear();
  FDeviceNColors.clear();
  FIndexedColors.clear();
  FPatterns.clear();
  FPatternByDict.clear();
  FColorSpaceByName.clear();
  // Handles of the spaces just freed must not find them.
  FIntCasts.clear();
  FIntCastIndex.clear();
}

// ---- Objects ----

TPDFObject* TPDFRenderer::GetInheritedValue(TPDFDictionary* Dict, std::string_view Key) const {
  if (FOnInheritedValue) return FOnInheritedValue(Dict, Key);
  // A chain of parents that loops ends once the walk comes back to a dictionary it has
  // marked; the mark moves on at doubling distances (Brent's test), so a loop of any
  // length is found without remembering every dictionary passed.
  const TPDFDictionary* mark = nullptr;
  int64_t power = 1;
  int64_t steps = 0;
  while (Dict) {
    if (TPDFObject* value = FindObject(Dict->FindValueByKeyName(Key, false))) return value;
    Dict = ToDictionary(FindObject(Dict->FindValueByKeyName("Parent", false)));
    if (Dict == mark) return nullptr;
    if (++steps == power) {
      mark = Dict;
      power *= 2;
      steps = 0;
    }
  }
  return nullptr;
}

std::string TPDFRenderer::StreamBytes(TPDFStream* Stream, TPDFIndRef* Ref) const {
  if (!Stream) return {};
  if (FOnStreamBytes) return FOnStreamBytes(Stream, Ref);
  if (FOnDecrypt && Ref) FOnDecrypt(Stream, Ref);
  std::string text;
  try {
    text = Stream->GetDecodedStreamWithLookup(FOnFindObject);
  } catch (...) {
    if (FOnEncrypt && Ref) FOnEncrypt(Stream, Ref);
    throw;
  }
  if (FOnEncrypt && Ref) FOnEncrypt(Stream, Ref);
  return text;
}

int32_t TPDFRenderer::IntCast(const void* Item, char Kind) {
  if (!Item) return 0;
  const auto known = FIntCastIndex.find(Item);
  size_t index;
  if (known != FIntCastIndex.end()) {
    index = static_cast<size_t>(known->second);
  } else {
    index = FIntCasts.size();
    FIntCasts.push_back({Item, Kind});
    FIntCastIndex.emplace(Item, static_cast<int32_t>(index));
  }
  return static_cast<int32_t>(kHandleBits + (static_cast<uint32_t>(index) & kHandleIndexMask));
}

const void* TPDFRenderer::IntUncast(int32_t Handle, char Kind) const {
  const auto bits = static_cast<uint32_t>(Handle);
  if ((bits & kHandleBits) != kHandleBits) return nullptr;
  const size_t index = bits & kHandleIndexMask;
  if (index >= FIntCasts.size()) return nullptr;
  // The handle comes from colour-space text, which a file can also spell as an ICC
  // profile's alternate name: only an object of the kind asked for is given back.
  return FIntCasts[index].Kind == Kind ? FIntCasts[index].Item : nullptr;
}

TPDFDoublePoint TPDFRenderer::Translate(double X, double Y) const {
  TPDFDoublePoint result;
  DoPDFXForm(CanvasMat, TPDFDoublePoint{X, Y}, result);
  return result;
}

void TPDFRenderer::SetTextFunnel(TPDFTextFunnel* Funnel) {
  if (Funnel && Funnel == FOwnFunnel.get()) return;
  FExternalFunnel = Funnel != nullptr;
  FOwnFunnel = FExternalFunnel ? nullptr : std::make_unique<TPDFTextFunnel>();
  FFunnel = FExternalFunnel ? Funnel : FOwnFunnel.get();
}

// ---- Render ----

void TPDFRenderer::Render() {
  FUseInitialState = false;
  FFontCol->FUsingTextFunnel = FDestination == rdTextFunnel;
  FColorManager->SetFixedGamma(FRenderSettings.UseGammaCorrection);
  if (FRenderSettings.DirectFonts) FFontCol->FDirectFonts = true;
  if (FDestination != rdTextFunnel) return;
  FFunnel->Clear();
  FDPI = 72.0;
  CanvasMat = TPDFXForm();
  StartMatrix = CanvasMat;
  FRunningStreams.clear();
  FNestingDepth = 0;
  FNestedRuns = 0;
  FNestedContentBytes = 0;
  FFontNames.clear();
  FFontIndexes.clear();
  if (FPageDict) SubRender(FPageDict, nullptr);
}

bool TPDFRenderer::MayNest(const TPDFStream* Stream) const {
  return FRunningStreams.count(Stream) == 0 && FNestingDepth < kPDFMaxFormNesting &&
         FNestedRuns < kPDFMaxNestedRunsPerPage &&
         FNestedContentBytes < kPDFNestedContentFactor * ZEVDecodedStreamLimit();
}

void TPDFRenderer::SubRender(TPDFObject* Source, TPDFIndRef* ContainerIR) {
  TPDFStream* stream = ToStream(Source);
  if (stream && !MayNest(stream)) {
    FUseInitialState = false;
    return;
  }
  std::optional<TNestedRunGuard> nested;
  if (stream) {
    nested.emplace(FRunningStreams, FNestingDepth, stream);
    ++FNestedRuns;
  }

  TPDFContentRun run;
  run.Source = Source;
  FErrorDesc.clear();
  run.Operands.reserve(100);
  TPDFDictionary* page = ToDictionary(Source);
  if (page) {
    run.Resources = ToDictionary(GetInheritedValue(page, "Resources"));
    RenderAnnotations(run, true);
  } else if (stream) {
    run.Resources = ToDictionary(GetInheritedValue(stream->FDictionary, "Resources"));
    if (!run.Resources) {
      const std::string type = stream->FDictionary ? stream->FDictionary->DictType() : std::string();
      if (type.empty() || type == "XObject") run.Resources = ParentResources;
    }
  }

  run.Content = GetContents(Source, ContainerIR);
  if (stream) FNestedContentBytes += static_cast<int64_t>(run.Content.size());

  run.GState = TPDFGraphicsState();
  if (FUseInitialState) {
    FUseInitialState = false;
    run.GState = FInitialState;
  }
  run.GState.TM = TPDFXForm();
  run.GState.TLM = TPDFXForm();
  run.GState.CTM = CanvasMat;

  if (!(FRenderSettings.RenderFormFieldsOnly && !FDrawingAnnot)) RunTokens(run);

  if (!run.States.empty()) {
    // Restoring selects the saved font again, which may fail as a Tf may: the failure
    // ends the run like any other.
    try {
      RestoreState(run);
    } catch (const EPDFKeptValuesError&) {
      throw;
    } catch (const std::exception& e) {
      FErrorDesc = "Rendering exception: " + std::string(e.what()) + "\r\nToken position " +
                   ZEVIntToStr(run.Position);
    }
  }
  if (FErrorDesc.empty() && page) RenderAnnotations(run, false);
}

std::string TPDFRenderer::GetContents(TPDFObject* Source, TPDFIndRef* ContainerIR) const {
  if (TPDFDictionary* page = ToDictionary(Source)) {
    TPDFObject* entry = page->FindValueByKeyName("Contents", false);
    TPDFObject* value = FindObject(entry);
    if (TPDFStream* stream = ToStream(value)) return StreamBytes(stream, ToIndRef(entry));
    TPDFArray* parts = ToArray(value);
    if (!parts) return {};
    // The joined content is held to the size one decoded stream may have: an array
    // naming the same large stream many times must not multiply it.
    const auto limit = static_cast<size_t>(ZEVDecodedStreamLimit());
    std::string result;
    for (TPDFObject* item : parts->Items) {
      if (result.size() >= limit) break;
      TPDFStream* part = ToStream(FindObject(item));
      if (!part) continue;
      const std::string data = StreamBytes(part, ToIndRef(item));
      result.append(data, 0, std::min(data.size(), limit - result.size()));
      // Each part ends with a space, so no token runs on into the next part.
      result += ' ';
    }
    return result;
  }
  if (TPDFStream* stream = ToStream(Source)) return ContainerIR ? StreamBytes(stream, ContainerIR) : std::string();
  if (TPDFString* text = ToPDFString(Source)) return text->AsString();
  return {};
}

void TPDFRenderer::RunTokens(TPDFContentRun& Run) {
  Run.MarkedStack.clear();
  try {
    for (;;) {
      const std::string_view token = NextToken(Run.Content, Run.Position);
      if (token.empty()) break;
      if (IsOperandStart(token[0]))
        AddOperand(Run, token);
      else
        Dispatch(Run, token);
    }
  } catch (const EPDFKeptValuesError&) {
    // The page fails for want of room whatever follows; going on would only meet the
    // failure again, once for every form or font that leads to it.
    throw;
  } catch (const std::exception& e) {
    FErrorDesc = "Rendering exception: " + std::string(e.what()) + "\r\nToken position " + ZEVIntToStr(Run.Position);
  }
}

// ---- Operands ----

// Inline (it is used in this file only): every number, name and string goes through it.
inline void TPDFRenderer::AddOperand(TPDFContentRun& Run, std::string_view Token) {
  if (Token.empty()) return;
  if (Run.Operands.size() >= static_cast<size_t>(kPDFMaxOperands))
    Run.Operands.erase(Run.Operands.begin(), Run.Operands.begin() + kPDFMaxOperands / 2);
  Run.Operands.push_back(Token);
}

double TPDFRenderer::PopDouble(TPDFContentRun& Run) {
  if (Run.Operands.empty()) return 0;
  double value;
  PelmToFloatVar(Run.Operands.back(), value);
  Run.Operands.pop_back();
  return value;
}

std::string_view TPDFRenderer::PopString(TPDFContentRun& Run) {
  if (Run.Operands.empty()) return {};
  const std::string_view value = Run.Operands.back();
  Run.Operands.pop_back();
  return value;
}

void TPDFRenderer::PopMatrix(TPDFContentRun& Run, TPDFXForm& M) {
  M.eDy = PopDouble(Run);
  M.eDx = PopDouble(Run);
  M.eM22 = PopDouble(Run);
  M.eM21 = PopDouble(Run);
  M.eM12 = PopDouble(Run);
  M.eM11 = PopDouble(Run);
}

void TPDFRenderer::ReadArray(TPDFContentRun& Run) {
  // Nested arrays are not recognised: an inner "[" is pushed like any element.
  Run.ArrayCount = 0;
  for (;;) {
    const std::string_view token = NextToken(Run.Content, Run.Position);
    if (token.empty() || token == "]") break;
    AddOperand(Run, token);
    ++Run.ArrayCount;
  }
}

// ---- Graphics state ----

void TPDFRenderer::SaveState(TPDFContentRun& Run) {
  if (Run.States.size() >= static_cast<size_t>(kPDFMaxSavedStates))
    Run.States.erase(Run.States.begin(), Run.States.begin() + kPDFMaxSavedStates / 2);
  Run.GState.ClipRegion = 0;
  Run.States.push_back(Run.GState);
}

void TPDFRenderer::RestoreState(TPDFContentRun& Run) {
  if (!Run.States.empty()) {
    Run.GState = std::move(Run.States.back());
    Run.States.pop_back();
  }
  // An unmatched Q keeps the state but still takes the matrix and font from it.
  CanvasMat = Run.GState.CTM;
  SelectFont(Run);
}

void TPDFRenderer::NextLine(TPDFContentRun& Run) {
  TPDFGraphicsState& gs = Run.GState;
  CombinePDFXForm(gs.TLM, Mat(1, 0, 0, 1, 0, -gs.TextLeading), gs.TLM);
  gs.TM = gs.TLM;
}

// ---- Operators ----

void TPDFRenderer::Dispatch(TPDFContentRun& Run, std::string_view Token) {
  TPDFGraphicsState& gs = Run.GState;
  const auto is = [&Token](const char* Operator) { return Token == Operator; };
  switch (Token[0]) {
    case 'B':
      if (is("BT")) {
        gs.TM = TPDFXForm();
        gs.TLM = TPDFXForm();
      } else if (is("BI")) {
        DecodeInlineImage(Run.Content, Run.Position, Run.InlineImage, Run.Resources, FOnFindObject);
      } else if (is("BMC")) {
        BeginMarkedContent(Run, PopString(Run), {});
      } else if (is("BDC")) {
        const std::string_view properties = PopString(Run);
        const std::string_view tag = PopString(Run);
        BeginMarkedContent(Run, tag, properties);
      } else if (is("B") || is("B*")) {
        Run.PathOpen = false;
      } else {
        AddOperand(Run, Token);
      }
      return;
    // The text operators are the ones met most often. Without the hint the compiler
    // takes their cases for rare ones and copies the text matrices with its slowest
    // (smallest) instructions.
    case 'T': [[likely]]
      if (Token.size() != 2) break;
      switch (Token[1]) {
        case 'f':
          gs.TextSize = PopDouble(Run);
          gs.TextFont = PopString(Run);
          SelectFont(Run);
          return;
        case 'm':
          PopMatrix(Run, gs.TM);
          gs.TLM = gs.TM;
          return;
        case 'd':
        case 'D': {
          const double ty = PopDouble(Run);
          const double tx = PopDouble(Run);
          CombinePDFXForm(gs.TLM, Mat(1, 0, 0, 1, tx, ty), gs.TLM);
          gs.TM = gs.TLM;
          if (Token[1] == 'D') gs.TextLeading = -ty;
          return;
        }
        case '*':
          NextLine(Run);
          return;
        case 'z':
          gs.TextScaling = PopDouble(Run);
          return;
        case 's':
          gs.TextRise = PopDouble(Run);
          return;
        case 'r':
          gs.TextRenderingMode = RoundToInt32(PopDouble(Run));
          return;
        case 'c':
          gs.CharSpacing = PopDouble(Run);
          return;
        case 'w':
          gs.WordSpacing = PopDouble(Run);
          return;
        case 'L':
          gs.TextLeading = PopDouble(Run);
          return;
        case 'j':
          Run.ArrayCount = 1;
          ExtractText(Run);
          return;
        case 'J':
          if (Run.ArrayCount > 0) ExtractText(Run);
          return;
        default:
          break;
      }
      break;
    case '\'':
      if (Token.size() != 1) break;
      NextLine(Run);
      Run.ArrayCount = 1;
      ExtractText(Run);
      return;
    case '"': {
      if (Token.size() != 1) break;
      NextLine(Run);
      const std::string_view shown = PopString(Run);
      gs.CharSpacing = PopDouble(Run);
      gs.WordSpacing = PopDouble(Run);
      AddOperand(Run, shown);
      Run.ArrayCount = 1;
      ExtractText(Run);
      return;
    }
    case '[':
      if (Token.size() != 1) break;
      ReadArray(Run);
      return;
    case 'q':
      if (Token.size() != 1) break;
      SaveState(Run);
      return;
    case 'Q':
      if (Token.size() != 1) break;
      RestoreState(Run);
      return;
    case 'c':
      if (is("cm")) {
        TPDFXForm m;
        PopMatrix(Run, m);
        CombinePDFXForm(CanvasMat, m, CanvasMat);
        gs.CTM = CanvasMat;
      } else if (is("cs")) {
        gs.FillColorSpace = FindColorSpace(Run, PopString(Run));
      } else if (is("c")) {
        const double y3 = PopDouble(Run);
        const double x3 = PopDouble(Run);
        for (int k = 0; k < 4; ++k) PopDouble(Run);
        MoveTo(gs, Translate(x3, y3));
      } else {
        break;
      }
      return;
    case 'g':
      if (is("g")) {
        gs.FillColorSpace = "DeviceGray";
        SetFillColor(Run);
      } else if (is("gs")) {
        FindGraphicsState(Run, PopString(Run));
      } else {
        break;
      }
      return;
    case 'G':
      if (Token.size() != 1) break;
      gs.StrokeColorSpace = "DeviceGray";
      SetStrokeColor(Run);
      return;
    case 'r':
      if (is("rg")) {
        gs.FillColorSpace = "DeviceRGB";
        SetFillColor(Run);
      } else if (is("re")) {
        for (int k = 0; k < 2; ++k) PopDouble(Run);
        const double y = PopDouble(Run);
        const double x = PopDouble(Run);
        Run.PathOpen = true;
        MoveTo(gs, Translate(x, y));
      } else if (is("ri")) {
        PopString(Run);
      } else {
        break;
      }
      return;
    case 'R':
      if (!is("RG")) break;
      gs.StrokeColorSpace = "DeviceRGB";
      SetStrokeColor(Run);
      return;
    case 'k':
      if (Token.size() != 1) break;
      gs.FillColorSpace = "DeviceCMYK";
      SetFillColor(Run);
      return;
    case 'K':
      if (Token.size() != 1) break;
      gs.StrokeColorSpace = "DeviceCMYK";
      SetStrokeColor(Run);
      return;
    case 'C':
      if (!is("CS")) break;
      gs.StrokeColorSpace = FindColorSpace(Run, PopString(Run));
      return;
    case 's':
      if (is("sc")) {
        SetFillColor(Run);
      } else if (is("scn")) {
        ChoosePattern(Run, gs.FillColorSpace);
        SetFillColor(Run);
      } else if (is("sh")) {
        gs.FillColorSpace = "Pattern:" + std::string(PopString(Run));
        SetFillColor(Run);
      } else if (is("s")) {
        Run.PathOpen = false;
      } else {
        break;
      }
      return;
    case 'S':
      if (is("SC")) {
        SetStrokeColor(Run);
      } else if (is("SCN")) {
        ChoosePattern(Run, gs.StrokeColorSpace);
        SetStrokeColor(Run);
      } else if (is("S")) {
        Run.PathOpen = false;
      } else {
        break;
      }
      return;
    case 'w':
      if (Token.size() != 1) break;
      gs.LineWidth = PopDouble(Run);
      if (gs.LineWidth == 0 || gs.LineWidth > 1000.0) gs.LineWidth = 1.0;
      return;
    case 'J':
      if (Token.size() != 1) break;
      gs.LineCap = RoundToInt32(PopDouble(Run));
      return;
    case 'j':
      if (Token.size() != 1) break;
      gs.LineJoin = RoundToInt32(PopDouble(Run));
      return;
    case 'M':
      if (Token.size() != 1) break;
      gs.MiterLimit = PopDouble(Run);
      return;
    case 'd':
      if (is("d")) {
        gs.DashPhase = PopDouble(Run);
        const auto count = static_cast<size_t>(std::clamp<int64_t>(Run.ArrayCount, 0, static_cast<int64_t>(Run.Operands.size())));
        gs.DashArray.assign(count, 0.0);
        for (size_t k = count; k-- > 0;) gs.DashArray[k] = PopDouble(Run);
        Run.ArrayCount = 0;
      } else if (is("d1")) {
        // A Type 3 glyph that sets its own colour: colour operators set none from here on.
        Run.ColorLocked = true;
      } else {
        break;
      }
      return;
    case 'm':
    case 'l':
    case 'v':
    case 'y': {
      if (Token.size() != 1) break;
      const int pops = Token[0] == 'm' || Token[0] == 'l' ? 0 : 2;
      const double y = PopDouble(Run);
      const double x = PopDouble(Run);
      for (int k = 0; k < pops; ++k) PopDouble(Run);
      if (Token[0] == 'm') Run.PathOpen = true;
      MoveTo(gs, Translate(x, y));
      return;
    }
    case 'h':
      if (Token.size() != 1) break;
      return;
    case 'f':
    case 'F':
    case 'b':
    case 'n':
      if (!(is("f") || is("F") || is("f*") || is("b") || is("b*") || is("n"))) break;
      Run.PathOpen = false;
      return;
    case 'W':
      if (!(is("W") || is("W*"))) break;
      return;
    case 'D':
      if (!is("Do")) break;
      DrawXObject(Run, PopString(Run));
      return;
    case 'E':
      if (!is("EMC")) break;
      EndMarkedContent(Run);
      return;
    default:
      break;
  }
  AddOperand(Run, Token);
}

}  // namespace pdfengine
