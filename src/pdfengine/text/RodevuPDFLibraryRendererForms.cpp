// Optional and marked content, form XObjects and the appearance streams of annotations:
// the content that reaches the page through nested runs of the interpreter, and the
// visibility switches that keep some of it out.
#include <algorithm>

#include "pdfengine/text/RodevuPDFLibraryRenderer.h"
#include "pdfengine/text/RodevuPDFLibraryRendererSupport.h"

namespace pdfengine {

namespace {

// Annotation flags.
constexpr int32_t kAnnotHidden = 2;
// Tested as single bits of the F entry, so one value can carry several flags; for example, F = 6
// sets both this bit and the hidden bit, and the printer test in RenderAnnotations then lets the
// hidden bit win.
constexpr int32_t kAnnotPrint = 4;
constexpr int32_t kAnnotNoView = 32;

// The array of Key when it holds exactly Count numbers.
TPDFArray* NumbersFor(TPDFDictionary* Dict, std::string_view Key, int32_t Count, const TPDFFindObjectEvent& Lookup) {
  // Returns null for a null Dict, a missing key, a wrong count or any non-numeric item, so callers
  // can read items 0 to Count - 1 through NumberAt without further checks.
  TPDFArray* array = Dict ? Dict->GetArrayFor(Key, Lookup) : nullptr;
  return array && array->GetCount() == Count && array->AllItemsNumeric() ? array : nullptr;
}

// Assumes the item is numeric, which holds for arrays that NumbersFor returned.
double NumberAt(const TPDFArray* Array, int32_t Index) { return ToNumeric(Array->GetItem(Index))->AsDouble(); }

// The six items go to Mat in array order, as A to F.
TPDFXForm MatrixOf(const TPDFArray* Array) {
  return Mat(NumberAt(Array, 0), NumberAt(Array, 1), NumberAt(Array, 2), NumberAt(Array, 3), NumberAt(Array, 4),
             NumberAt(Array, 5));
}

// Restores the transformation and the annotation flag after an appearance stream, also
// when its run raises.
class TAppearanceGuard {
 public:
  // FSaved takes a copy of the canvas here, and the destructor writes that copy back. Both members
  // refer to the caller's objects, so the guard must not outlive them. Copying is deleted, so the
  // restore happens exactly once.
  TAppearanceGuard(TPDFXForm& Canvas, bool& DrawingAnnot) : FCanvas(Canvas), FSaved(Canvas), FDrawingAnnot(DrawingAnnot) {
    FDrawingAnnot = true;
  }
  ~TAppearanceGuard() {
    FDrawingAnnot = false;
    FCanvas = FSaved;
  }
  TAppearanceGuard(const TAppearanceGuard&) = delete;
  TAppearanceGuard& operator=(const TAppearanceGuard&) = delete;

 private:
  TPDFXForm& FCanvas;
  TPDFXForm FSaved;
  bool& FDrawingAnnot;
};

}  // namespace

// ---- Optional content ----

bool TPDFRenderer::GroupIsOff(const TPDFIndRef* Ref) const {
  // Only a group listed with Show false counts as off. A null reference, an empty list or an
  // unlisted group all count as on. References are matched by their Output() text.
  if (!Ref || FOCGStateList.empty()) return false;
  const std::string key = Ref->Output();
  return std::any_of(FOCGStateList.begin(), FOCGStateList.end(), [&](const TZEVOCGState& State) {
    return !State.Show && State.OCGIndRef && State.OCGIndRef->Output() == key;
  });
}

// OCGs may be one dictionary or an array; array items that do not resolve to dictionaries are
// dropped. The policy defaults to AnyOn. For three groups with one off: AllOn false, AnyOn true,
// AllOff false, AnyOff true. With no groups: AllOn and AllOff true, AnyOn and AnyOff false. An
// unknown policy gives false.
bool TPDFRenderer::ProcessOCGMembershipDict(TPDFDictionary* Dict) const {
  TPDFObject* raw = Dict->FindValueByKeyName("OCGs", false);
  TPDFObject* value = FindObject(raw);
  // The reference of each group, nullptr for a group given directly.
  std::vector<const TPDFIndRef*> groups;
  if (ToDictionary(value)) {
    groups.push_back(ToIndRef(raw));
  } else if (const TPDFArray* array = ToArray(value)) {
    for (TPDFObject* item : array->Items)
      if (ToDictionary(FindObject(item))) groups.push_back(ToIndRef(item));
  }
  const TPDFName* policyName = Dict->GetNameFor("P", FOnFindObject);
  const std::string policy = policyName ? policyName->FValue : "AnyOn";
  const auto on = static_cast<size_t>(
      std::count_if(groups.begin(), groups.end(), [this](const TPDFIndRef* Ref) { return !GroupIsOff(Ref); }));
  const size_t off = groups.size() - on;
  if (policy == "AllOn") return on == groups.size();
  if (policy == "AnyOn") return on > 0;
  if (policy == "AllOff") return off == groups.size();
  if (policy == "AnyOff") return off > 0;
  return false;
}

void TPDFRenderer::BeginMarkedContent(TPDFContentRun& Run, std::string_view Tag, std::string_view Properties) {
  // Pushed for every tag, not just /OC, so each end-of-marked-content operator pops the state that
  // its own begin saved.
  Run.MarkedStack.push_back(Run.Visible);
  if (Tag != "/OC" || !Run.Resources) return;
  TPDFDictionary* properties = Run.Resources->GetDictFor("Properties", FOnFindObject);
  if (!properties) return;
  // Only a group named through a reference counts; a direct dictionary is passed over.
  TPDFIndRef* ref = ToIndRef(properties->FindValueByKeyName(WithoutFirst(Properties), false));
  TPDFDictionary* group = ToDictionary(FindObject(ref));
  if (!group) return;
  const std::string type = group->DictType();
  if (type == "OCG") {
    // A group can only hide: content inside hidden content stays hidden.
    if (GroupIsOff(ref)) Run.Visible = false;
  } else if (type == "OCMD") {
    // Unlike an OCG, a membership dictionary sets visibility outright, so it can also turn it back
    // on.
    Run.Visible = ProcessOCGMembershipDict(group);
  }
}

void TPDFRenderer::EndMarkedContent(TPDFContentRun& Run) {
  // An end with nothing to pop resets to visible instead of reading an empty stack.
  if (Run.MarkedStack.empty()) {
    Run.Visible = true;
    return;
  }
  Run.Visible = Run.MarkedStack.back();
  Run.MarkedStack.pop_back();
}

// ---- Form XObjects ----

void TPDFRenderer::DrawXObject(TPDFContentRun& Run, std::string_view Name) {
  if (!Run.Visible || !Run.Resources) return;
  std::string name(Name);
  // '#' escapes are decoded through the scratch parser and the slash is put back. The scratch is
  // cleared whether or not decoding gave a name.
  if (name.find('#') != std::string::npos) {
    // Escaped characters of the name resolved.
    if (const TPDFName* decoded = ToName(FScratch.Decode(name))) name = "/" + decoded->FValue;
    FScratch.Clear();
  }
  TPDFDictionary* xobjects = Run.Resources->GetDictFor("XObject", FOnFindObject);
  if (!xobjects || name.empty() || name[0] != '/') return;
  TPDFObject* raw = xobjects->FindValueByKeyName(std::string_view(name).substr(1), false);
  // Null when the XObject is given directly; it is handed on to SubRender.
  TPDFIndRef* ref = ToIndRef(raw);
  TPDFStream* stream = ToStream(FindObject(raw));
  if (!stream || !stream->FDictionary) return;
  TPDFDictionary* dict = stream->FDictionary;

  bool visible = true;
  // Only an OC entry given by reference is checked. Every matching state is applied in turn, so
  // the last one wins: states [off, on] for the same group leave the form visible. An unlisted
  // group stays visible.
  if (TPDFIndRef* ocRef = ToIndRef(dict->FindValueByKeyName("OC", false))) {
    if (TPDFDictionary* oc = ToDictionary(FindObject(ocRef))) {
      const std::string type = oc->DictType();
      if (type == "OCG") {
        const std::string key = ocRef->Output();
        for (const TZEVOCGState& state : FOCGStateList)
          if (state.OCGIndRef && state.OCGIndRef->Output() == key) visible = state.Show;
      } else if (type == "OCMD") {
        visible = ProcessOCGMembershipDict(oc);
      }
    }
  }
  if (!visible) return;
  // Images never reach the text funnel; forms are run in place.
  const TPDFName* subtype = dict->GetNameFor("Subtype", FOnFindObject);
  if (!subtype || subtype->FValue != "Form" || !MayNest(stream)) return;

  // The form's Matrix is put in front of the current canvas transformation before the nested run.
  if (const TPDFArray* matrix = NumbersFor(dict, "Matrix", 6, FOnFindObject))
    CombinePDFXForm(CanvasMat, MatrixOf(matrix), CanvasMat);
  ParentResources = Run.Resources;
  SaveState(Run);
  // The nested run starts from the caller's graphics state rather than a fresh one; SaveState and
  // RestoreState bracket it.
  FUseInitialState = true;
  FInitialState = Run.GState;
  SubRender(stream, ref);
  RestoreState(Run);
}

// ---- Annotations ----

void TPDFRenderer::RenderAnnotations(TPDFContentRun& Run, bool BeforeContent) {
  // Nothing is drawn unless the run's source is a page dictionary with an Annots array.
  TPDFDictionary* page = ToDictionary(Run.Source);
  TPDFArray* annots = page ? page->GetArrayFor("Annots", FOnFindObject) : nullptr;
  if (!annots) return;
  for (size_t k = 0; k < annots->Items.size(); ++k) {
    TPDFIndRef* ref = ToIndRef(annots->Items[k]);
    TPDFDictionary* annot = ToDictionary(FindObject(ref));
    if (!annot) continue;
    const TPDFNumeric* flagValue = annot->GetNumericFor("F", FOnFindObject);
    const int32_t flags = flagValue ? flagValue->AsInteger() : 0;
    const TPDFName* subtype = annot->GetNameFor("Subtype", FOnFindObject);
    const bool highlight = subtype && subtype->FValue == "Highlight";
    const bool field = annot->FindValueByKeyName("FT", false) != nullptr;
    // Fields need RenderFormFields, other annotations need RenderAnnotations, and
    // RenderFormFieldsOnly drops non-fields. Highlight annotations are drawn only in the pass
    // before the content, and all others only in the pass after it.
    if (!(FRenderSettings.RenderFormFields || !field) || !(FRenderSettings.RenderAnnotations || field) ||
        !(!FRenderSettings.RenderFormFieldsOnly || field) || highlight != BeforeContent)
      continue;
    // Reset before and after each annotation, so none inherits another's transformation.
    CanvasMat = StartMatrix;
    // Printer: Print set and Hidden clear. Screen: neither Hidden nor NoView set. So F = 4 shows
    // on both, F = 0 on screen only, and F = 36 on the printer only.
    const bool shown = FDestination == rdPrinter ? (flags & kAnnotPrint) != 0 && (flags & kAnnotHidden) == 0
                                                 : (flags & (kAnnotHidden | kAnnotNoView)) == 0;
    if (shown) DrawAnnot(Run, annot);
    CanvasMat = StartMatrix;
  }
}

void TPDFRenderer::DrawAnnot(TPDFContentRun& Run, TPDFDictionary* Annot) {
  const TPDFArray* rect = NumbersFor(Annot, "Rect", 4, FOnFindObject);
  if (!rect) return;
  // Without an appearance dictionary only link borders and the built-in stamps are
  // drawn: painting without text.
  TPDFDictionary* appearances = Annot->GetDictFor("AP", FOnFindObject);
  if (!appearances) return;

  TPDFObject* rawNormal = appearances->FindValueByKeyName("N", false);
  TPDFObject* normal = FindObject(rawNormal);
  TPDFStream* stream = nullptr;
  TPDFIndRef* ref = nullptr;
  // A state dictionary is indexed by AS, and there is no appearance without AS. Otherwise N must
  // be a reference to a stream.
  if (TPDFDictionary* states = ToDictionary(normal)) {
    const TPDFName* state = Annot->GetNameFor("AS", FOnFindObject);
    if (!state) return;
    ref = ToIndRef(states->FindValueByKeyName(state->FValue, false));
    stream = ToStream(FindObject(ref));
  } else if (ToIndRef(rawNormal)) {
    ref = ToIndRef(rawNormal);
    stream = ToStream(normal);
  }
  if (!stream || !stream->FDictionary) return;
  const TPDFArray* box = NumbersFor(stream->FDictionary, "BBox", 4, FOnFindObject);
  if (!box) return;

  // Normalised so the Rect corners may come in any order.
  const double left = std::min(NumberAt(rect, 0), NumberAt(rect, 2));
  const double right = std::max(NumberAt(rect, 0), NumberAt(rect, 2));
  const double bottom = std::min(NumberAt(rect, 1), NumberAt(rect, 3));
  const double top = std::max(NumberAt(rect, 1), NumberAt(rect, 3));
  const TPDFArray* matrixArray = NumbersFor(stream->FDictionary, "Matrix", 6, FOnFindObject);
  const TPDFXForm matrix = matrixArray ? MatrixOf(matrixArray) : TPDFXForm();
  TPDFDoublePoint a, b;
  // The two BBox corners are transformed by the stream's matrix, and x1 to y2 are the bounds of
  // the results.
  DoPDFXForm(matrix, TPDFDoublePoint{NumberAt(box, 0), NumberAt(box, 1)}, a);
  DoPDFXForm(matrix, TPDFDoublePoint{NumberAt(box, 2), NumberAt(box, 3)}, b);
  const double x1 = std::min(a.X, b.X);
  const double x2 = std::max(a.X, b.X);
  const double y1 = std::min(a.Y, b.Y);
  const double y2 = std::max(a.Y, b.Y);
  // Also false for NaN: the box is fitted only when it has an extent to divide by.
  if (!(x2 - x1 > 0) || !(y2 - y1 > 0)) return;
  if (!MayNest(stream)) return;
  // The translation maps (x1, y2) to (left, top) and (x2, y1) to (right, bottom). For Rect [100
  // 200 300 250] and BBox [0 0 100 25]: sx = 2, sy = 2 and the shift is (100, 200).
  const double sx = (right - left) / (x2 - x1);
  const double sy = (top - bottom) / (y2 - y1);
  TPDFXForm appearance;
  CombinePDFXForm(appearance, matrix, Mat(sx, 0, 0, sy, left - x1 * sx, top - y2 * sy));

  SaveState(Run);
  {
    const TAppearanceGuard guard(CanvasMat, FDrawingAnnot);
    CombinePDFXForm(CanvasMat, appearance, CanvasMat);
    ParentResources = Run.Resources;
    SubRender(stream, ref);
  }
  RestoreState(Run);
}

}  // namespace pdfengine
