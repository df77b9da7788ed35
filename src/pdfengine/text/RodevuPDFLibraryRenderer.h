// The content-stream interpreter in text mode. The direct-access document makes one per
// page on a font collection, gives it the page dictionary, an object lookup and the
// reading of stream bytes (decrypting those of protected files), and Render interprets
// the page's content streams, the form XObjects they invoke and the appearance streams
// of its annotations. Graphics and text state are followed operator by operator; every
// text-showing operator hands its positioned runs to the text funnel, where they are
// grouped into blocks. Nothing is painted: painting operators only move the state along.
//
// A failure inside a content stream ends that stream only: the runs handed over before
// stay in the funnel and ErrorDesc tells what happened and where. A failure to fetch the
// page's own content (a stream that cannot be decrypted) reaches the caller, and so does
// an object the reader can no longer keep (EPDFKeptValuesError): the page cannot be read
// whole, so nothing after it is interpreted.
//
// The module is split by concern: this file and RodevuPDFLibraryRenderer.cpp hold the
// interpreter's loop, state and operators; RodevuPDFLibraryRendererColor.cpp the colour
// operators and graphics-state resources; RodevuPDFLibraryRendererForms.cpp optional
// content, form XObjects and annotations; RodevuPDFLibraryRendererText.cpp font
// selection and text showing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "pdfengine/reader/RodevuPDFLibraryMatrix.h"
#include "pdfengine/reader/RodevuPDFLibraryStructure.h"
#include "pdfengine/reader/RodevuPDFLibraryTextColor.h"
#include "pdfengine/text/RodevuPDFLibraryColorManagement.h"
#include "pdfengine/text/RodevuPDFLibraryImageDecoder.h"
#include "pdfengine/text/RodevuPDFLibraryPicasso.h"
#include "pdfengine/text/RodevuPDFLibraryRendererTokenizer.h"
#include "pdfengine/text/RodevuPDFLibraryTextFunnel.h"

namespace pdfengine {

class TPDFFontCollection;

// Where the interpreter sends what it meets. Only rdTextFunnel belongs to this program;
// every other destination paints, and Render does nothing for them.
enum TPDFRenderDest : int32_t {
  rdBitmap,
  rdWMF,
  rdEMF,
  rdEPS,
  rdPrinter,
  rdTextFunnel,
  rdImageList,
  rdEMFPlus,
  rdDeviceContext,
  rdHTML5,
};

enum TPDFBlendMode : uint8_t {
  bmNormal,
  bmMultiply,
  bmScreen,
  bmOverlay,
  bmDarken,
  bmLighten,
  bmColorDodge,
  bmColorBurn,
  bmHardLight,
  bmSoftLight,
  bmDifference,
  bmExclusion,
  bmHue,
  bmSaturation,
  bmColor,
  bmLuminosity,
};

// A pattern or shading resource met by a colour operator. Nothing is painted, so the
// interpreter keeps no more of it than which dictionary it came from.
struct TZEVPattern {
  TPDFDictionary* SourceDict = nullptr;
  TPDFStream* Stream = nullptr;
  TPDFIndRef* StreamRef = nullptr;
};

// The switch of one optional content group. On the text road the list stays empty and
// every group counts as on.
struct TZEVOCGState {
  TPDFIndRef* OCGIndRef = nullptr;
  bool Show = true;
};
using TZEVOCGStateList = std::vector<TZEVOCGState>;

// The graphics and text state that q saves and Q restores.
struct TPDFGraphicsState {
  // The current point of the path, in device space.
  double XPos = 110.0;
  double YPos = 700.0;
  // Fill and stroke colours as 0x00BBGGRR.
  uint32_t FillColor = 0;
  // The last CMYK fill colour; read only while the fill space (or its alternate) is CMYK.
  TPDFCMYKColor FillColorCMYK;
  const TZEVPattern* FillPattern = nullptr;
  uint32_t StrokeColor = 0;
  // Colour spaces in the interpreter's text form: "DeviceGray", "DeviceRGB",
  // "DeviceCMYK", "Separation" / "DeviceN" / "Indexed" / "Lab" followed by the space's
  // handle in decimal, "Pattern" (with "[base]" for an uncoloured pattern, and ":" and
  // the pattern operand once one is chosen), or the alternate name of an ICC profile.
  std::string FillColorSpace = "DeviceGray";
  std::string StrokeColorSpace = "DeviceGray";
  const TZEVPattern* StrokePattern = nullptr;
  // The alternate space of a Separation fill colour.
  std::string AlternateFillCS;
  double LineWidth = 1.0;
  int32_t LineCap = 0;
  int32_t LineJoin = 0;
  double MiterLimit = 10.0;
  // The renderer's CanvasMat when the state was made current, so that Q restores it.
  TPDFXForm CTM;
  TPDFXForm TM;
  TPDFXForm TLM;
  double TextScaling = 100.0;
  double TextSize = 12.0;
  // The font operand as written: a resource name with its slash, or reference text
  // ending in " R" (from a graphics-state resource).
  std::string TextFont;
  double TextLeading = 0;
  double CharSpacing = 0;
  double WordSpacing = 0;
  double TextRise = 0;
  // Kept; text in every rendering mode is extracted.
  int32_t TextRenderingMode = 0;
  double StrokeAlpha = 1.0;
  double FillAlpha = 1.0;
  TPDFBlendMode BlendMode = bmNormal;
  int32_t ClipRegion = 0;
  double DashPhase = 0;
  std::vector<double> DashArray;
  bool Knockout = false;
};

// The state of one content-stream run. Every run, nested ones included, has its own.
struct TPDFContentRun {
  // The object interpreted: the page dictionary, a form XObject or appearance stream.
  TPDFObject* Source = nullptr;
  // The decoded content; the operands are views into it.
  std::string Content;
  // 1-based position of the tokenizer in Content.
  int32_t Position = 1;
  // Resource dictionary for names; may be nullptr.
  TPDFDictionary* Resources = nullptr;
  std::vector<std::string_view> Operands;
  // Elements pushed by the last array; 1 after Tj, ' and the double quote.
  int32_t ArrayCount = 0;
  TPDFGraphicsState GState;
  std::vector<TPDFGraphicsState> States;
  bool PathOpen = false;
  // Optional content is visible.
  bool Visible = true;
  // Set by d1: colour operators no longer set colours.
  bool ColorLocked = false;
  // One entry per open marked-content sequence: whether content was visible when it began.
  std::vector<bool> MarkedStack;
  TPDFInlineImage InlineImage;
};

class TPDFRenderer {
 public:
  // The font collection stays the caller's and must outlive the renderer.
  explicit TPDFRenderer(TPDFFontCollection* FontCollection);
  ~TPDFRenderer();
  TPDFRenderer(const TPDFRenderer&) = delete;
  TPDFRenderer& operator=(const TPDFRenderer&) = delete;

  // Empties the funnel and interprets FPageDict for FDestination (text mode only).
  void Render();
  // Frees the colour spaces and patterns made while rendering.
  void ClearCachedResources();

  // The funnel that receives the text runs: the renderer's own, or the caller's.
  TPDFTextFunnel* Funnel() const { return FFunnel; }
  // Installs a funnel the caller owns and keeps beyond the renderer (to collect one page
  // after another into it, say); the renderer's own funnel is freed. nullptr gives the
  // renderer a new funnel of its own.
  void SetTextFunnel(TPDFTextFunnel* Funnel);
  TPDFFontCollection* FontCollection() const { return FFontCol; }
  // Set by a content-stream run that failed: "Rendering exception: ", the message, CR LF,
  // "Token position " and the position. Every run clears it when it starts.
  const std::string& ErrorDesc() const { return FErrorDesc; }

  // Colour spaces made so far (each resource name once per resource dictionary).
  size_t ColorSpaceCount() const {
    return FSeparationColors.size() + FLabColors.size() + FDeviceNColors.size() + FIndexedColors.size();
  }
  // Nested content runs (form XObjects, appearance streams) of the last Render.
  int64_t NestedRuns() const { return FNestedRuns; }
  // Font names compared with others or entered into an index to find the fonts that
  // text selects, since the renderer was made.
  int64_t FontNamesCompared() const { return FFontNamesCompared; }

  // The page to interpret (not owned).
  TPDFDictionary* FPageDict = nullptr;
  TPDFRenderDest FDestination = rdTextFunnel;
  double FDPI = 72.0;
  // Painting only: the page box of the painted page.
  int32_t FCropType = 2;
  // Every indirect reference met while interpreting is resolved through this.
  TPDFFindObjectEvent FOnFindObject;
  // When set, GetInheritedValue's answer: the value of the dictionary or of its nearest
  // ancestor whose value resolves, as the walk up the parents through FOnFindObject
  // finds it, from a document that keeps what its walks found.
  std::function<TPDFObject*(TPDFDictionary* Dict, std::string_view Key)> FOnInheritedValue;
  // The decoded bytes of every stream read while interpreting (content streams, form
  // XObjects, function and lookup streams), decrypted in a copy for protected files.
  // Unassigned: the stream decoded by itself, between FOnDecrypt and FOnEncrypt.
  TPDFStreamBytesEvent FOnStreamBytes;
  // Set for protected files only: decrypt a stream in place and encrypt it back.
  TPDFCryptStreamEvent FOnDecrypt;
  TPDFCryptStreamEvent FOnEncrypt;
  TGDIPlusSettings FRenderSettings;
  // Switched-off optional content groups; empty on the text road.
  TZEVOCGStateList FOCGStateList;

 private:
  // ---- Objects ----
  TPDFObject* FindObject(TPDFObject* Value) const { return ResolveObject(Value, FOnFindObject); }
  // Key of Dict, or of the nearest dictionary up its "Parent" chain that has it.
  TPDFObject* GetInheritedValue(TPDFDictionary* Dict, std::string_view Key) const;
  // The decoded bytes of a stream reached through Ref (nullptr for a direct one).
  std::string StreamBytes(TPDFStream* Stream, TPDFIndRef* Ref) const;
  // Colour spaces are named in colour-space text by a handle: 0x58000000 + their index
  // in FIntCasts. Kind is the first letter of the space's family.
  int32_t IntCast(const void* Item, char Kind);
  const void* IntUncast(int32_t Handle, char Kind) const;

  // ---- The run ----
  void SubRender(TPDFObject* Source, TPDFIndRef* ContainerIR);
  std::string GetContents(TPDFObject* Source, TPDFIndRef* ContainerIR) const;
  void RunTokens(TPDFContentRun& Run);
  void Dispatch(TPDFContentRun& Run, std::string_view Token);
  void AddOperand(TPDFContentRun& Run, std::string_view Token);
  double PopDouble(TPDFContentRun& Run);
  std::string_view PopString(TPDFContentRun& Run);
  void PopMatrix(TPDFContentRun& Run, TPDFXForm& M);
  void ReadArray(TPDFContentRun& Run);
  void SaveState(TPDFContentRun& Run);
  void RestoreState(TPDFContentRun& Run);
  void NextLine(TPDFContentRun& Run);
  TPDFDoublePoint Translate(double X, double Y) const;

  // ---- Colour and graphics-state resources ----
  std::string FindColorSpace(TPDFContentRun& Run, std::string_view Name);
  std::string MakeColorSpace(TPDFArray* Entry, std::string_view Name);
  // scn and SCN: a pattern space takes the pattern operand in place of the last one.
  void ChoosePattern(TPDFContentRun& Run, std::string& Space);
  void SetFillColor(TPDFContentRun& Run);
  void SetStrokeColor(TPDFContentRun& Run);
  // Pops the components of Space and gives its colour; false when nothing changes.
  bool PopColor(TPDFContentRun& Run, const std::string& Space, uint32_t& Color, TPDFCMYKColor* CMYK,
                std::string* Alternate);
  const TZEVPattern* GetPattern(TPDFContentRun& Run, std::string_view Name);
  void FindGraphicsState(TPDFContentRun& Run, std::string_view Name);
  // The colour of a text run; valid until the next call.
  const TPDFTextColor& GetHexColor(const TPDFContentRun& Run);

  // ---- Optional and marked content ----
  void BeginMarkedContent(TPDFContentRun& Run, std::string_view Tag, std::string_view Properties);
  void EndMarkedContent(TPDFContentRun& Run);
  bool ProcessOCGMembershipDict(TPDFDictionary* Dict) const;
  // Whether the state list switches the group Ref names off.
  bool GroupIsOff(const TPDFIndRef* Ref) const;

  // ---- Forms and annotations ----
  void DrawXObject(TPDFContentRun& Run, std::string_view Name);
  void RenderAnnotations(TPDFContentRun& Run, bool BeforeContent);
  void DrawAnnot(TPDFContentRun& Run, TPDFDictionary* Annot);
  // Whether a nested run of Stream may start: not while it runs already, not deeper
  // than the nesting limit, not beyond the page's budget of nested runs.
  bool MayNest(const TPDFStream* Stream) const;

  // ---- Text ----
  void SelectFont(TPDFContentRun& Run);
  // The value of Key in a font dictionary (the first entry of that name); nullptr when
  // there is none.
  TPDFObject* FontValue(const TPDFDictionary& Fonts, std::string_view Key);
  void ExtractText(TPDFContentRun& Run);

  TPDFFontCollection* FFontCol;
  std::unique_ptr<TPDFTextFunnel> FOwnFunnel = std::make_unique<TPDFTextFunnel>();
  TPDFTextFunnel* FFunnel = FOwnFunnel.get();
  // FFunnel is the caller's (SetTextFunnel), not FOwnFunnel.
  bool FExternalFunnel = false;
  std::unique_ptr<TPDFColorManager> FColorManager;
  std::vector<std::unique_ptr<TPDFSeparationColorSpace>> FSeparationColors;
  std::vector<std::unique_ptr<TPDFLabColorSpace>> FLabColors;
  std::vector<std::unique_ptr<TPDFDeviceNColorSpace>> FDeviceNColors;
  std::vector<std::unique_ptr<TPDFIndexedColorSpace>> FIndexedColors;
  std::vector<std::unique_ptr<TZEVPattern>> FPatterns;
  // The pattern made for each pattern dictionary.
  std::unordered_map<const TPDFDictionary*, const TZEVPattern*> FPatternByDict;
  // The colour-space text found for each (resource dictionary, name operand): a space
  // is made once, not at every cs that names it.
  std::map<std::pair<const TPDFDictionary*, std::string>, std::string, std::less<>> FColorSpaceByName;
  // The text colour last made and what it was made from: runs of one colour follow
  // each other, and the key is not formatted again for each of them.
  struct TTextColorSource {
    bool CMYK = false;
    uint32_t RGB = 0;
    std::array<uint64_t, 4> CMYKBits{};  // the components' bit patterns
    bool operator==(const TTextColorSource&) const = default;
  };
  bool FHasTextColor = false;
  TTextColorSource FTextColorSource;
  TPDFTextColor FTextColor;
  struct TIntCast {
    const void* Item;
    char Kind;
  };
  std::vector<TIntCast> FIntCasts;
  std::unordered_map<const void*, int32_t> FIntCastIndex;
  // The value each font name operand has in the font dictionary of each resource
  // dictionary, found once a page: a page selects its few fonts again and again. Kept
  // for the first kMaxFontNames names, so that a page of many finds no slower than
  // without it.
  struct TFontName {
    const TPDFDictionary* Resources;
    std::string Name;
    TPDFObject* Value;
  };
  static constexpr size_t kMaxFontNames = 32;
  std::vector<TFontName> FFontNames;
  // The entries of each font dictionary of more than kMaxFontNames entries by name, made
  // at its first search, for the page: a page of thousands of fonts selects each by a
  // name of its own, and a search of the dictionary for each would cost the square of
  // their number. The index of a dictionary the font collection keeps is the
  // collection's, made once for all the pages that share the dictionary.
  std::unordered_map<const TPDFDictionary*, std::unordered_map<std::string_view, TPDFObject*>> FFontIndexes;
  int64_t FFontNamesCompared = 0;
  // What the text-showing routine keeps from one call to the next, for the storage:
  // the pending run and its offsets, a run of one character, the text made for a code,
  // the bytes of a shown string and a composite font's codes.
  std::u16string FShowRun;
  std::vector<double> FShowOffsets;
  std::u16string FShowAlone;
  std::vector<double> FShowAloneOffsets;
  std::u16string FShowText;
  std::string FShowBytes;
  std::vector<uint16_t> FShowCodes;
  // Objects parsed from operand text (a font reference, an escaped name) live here only
  // while they are used.
  TPDFStructure FScratch;

  // Shared by nested runs.
  TPDFXForm CanvasMat;
  TPDFXForm StartMatrix;
  TPDFDictionary* ParentResources = nullptr;
  std::string FErrorDesc;
  TPDFGraphicsState FInitialState;
  bool FUseInitialState = false;
  bool FDrawingAnnot = false;

  // Nesting guards of one Render.
  std::unordered_set<const TPDFStream*> FRunningStreams;
  int32_t FNestingDepth = 0;
  int64_t FNestedRuns = 0;
  int64_t FNestedContentBytes = 0;
};

}  // namespace pdfengine
