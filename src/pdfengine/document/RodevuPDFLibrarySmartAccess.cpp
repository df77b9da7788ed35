#include "pdfengine/document/RodevuPDFLibrarySmartAccess.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "pdfengine/crypt/RodevuPDFLibraryDigest.h"
#include "pdfengine/crypt/RodevuPDFLibrarySmartAccessInfo.h"
#include "pdfengine/fonts/RodevuPDFLibraryFontRasterizer.h"
#include "pdfengine/reader/RodevuPDFLibraryExtra.h"
#include "pdfengine/reader/RodevuPDFLibraryLimits.h"
#include "pdfengine/text/RodevuPDFLibraryRenderer.h"
#include "pdfengine/text/RodevuPDFLibraryTextFunnel.h"
#include "pdfengine/text/RodevuPDFLibraryTextList.h"

namespace pdfengine {

namespace {

// File-stream modes of the open: read while others may read; read and write while
// others may not write.
constexpr uint16_t kReadMode = fmOpenRead | fmShareDenyWrite;
constexpr uint16_t kReadWriteMode = fmOpenReadWrite | fmShareDenyWrite;

bool Has(const TPDFDictionary* Dict, std::string_view Key) { return Dict->FindIndexByKeyName(Key) >= 0; }

bool SameRef(const TPDFIndRef* A, const TPDFIndRef* B) {
  return A && B && A->ObjNum == B->ObjNum && A->GenNum == B->GenNum;
}

// Clears a pointer to a structure when the structure's scope ends.
class TTempStructGuard {
 public:
  TTempStructGuard(TPDFStructure*& Field, TPDFStructure* Value) : FField(Field) { FField = Value; }
  ~TTempStructGuard() { FField = nullptr; }
  TTempStructGuard(const TTempStructGuard&) = delete;
  TTempStructGuard& operator=(const TTempStructGuard&) = delete;

 private:
  TPDFStructure*& FField;
};

}  // namespace

// ---- The document ----

TRevuzIZODocument::TRevuzIZODocument(TRevuzIZOReader* Reader) : FReader(Reader) { GetRootInfoPages(); }

TRevuzIZODocument::~TRevuzIZODocument() = default;

TPDFFontCollection& TRevuzIZODocument::Fonts() {
  if (!FFontCol) {
    FFontCol = std::make_unique<TPDFFontCollection>();
    FFontCol->FInstallFonts = true;
    FFontCol->FUsingTextFunnel = true;
    FFontCol->FOnFindObject = [this](TPDFIndRef* Ref) { return DirectFindObject(Ref); };
    FFontCol->FOnStreamBytes = [this](TPDFStream* Stream, TPDFIndRef* Ref) {
      return GetDecodedStreamBytes(Stream, Ref);
    };
    // The reader's cached objects and the document's own stay, unchanged, as long as the
    // collection (a replaced object drops it): a font dictionary written into one of them,
    // in a form drawn on every page or in resources the pages inherit, is written out as
    // a key once, not once a page. A page's own objects go with the page.
    FFontCol->KeepAddressesOf(FReader->FStructure.get());
    FFontCol->KeepAddressesOf(FLocalStructure.get());
  }
  return *FFontCol;
}

void TRevuzIZODocument::GetRootInfoPages() {
  if (!FReader->FTrailerDict) return;
  FRootRef = FReader->FindDictRef("Root");
  FRootDict = FReader->FindDict("Root");
  FInfoRef = FReader->FindDictRef("Info");
  FInfoDict = FReader->FindDict("Info");
  if (!FRootDict) return;
  FPagesRef = ToIndRef(FRootDict->FindValueByKeyName("Pages", false));
  if (FPagesRef) FPagesDict = ToDictionary(GetObject(FPagesRef->ObjNum, nullptr));
}

bool TRevuzIZODocument::IsEncrypted() const {
  return FSmartInfo && FSmartInfo->Crypt()->FEncrypted == spEncrypted;
}

// ---- Objects ----

int32_t TRevuzIZODocument::ReplacementIndex(int32_t ObjNum) const {
  const auto found = FNewObjIndex.find(ObjNum);
  return found == FNewObjIndex.end() ? -1 : found->second;
}

TPDFObject* TRevuzIZODocument::GetObject(int32_t ObjectNumber, TPDFStructure* Structure) {
  const int32_t replaced = ReplacementIndex(ObjectNumber);
  if (replaced >= 0) {
    TPDFObject* replacement = FNewObjects[static_cast<size_t>(replaced)];
    if (!Structure || !replacement || ToStream(replacement)) return replacement;
    return Structure->Decode(replacement->Output());
  }
  return Structure ? FReader->GetObject(ObjectNumber, Structure) : FReader->GetCachedObject(ObjectNumber);
}

void TRevuzIZODocument::ChangeObject(int32_t ObjNum, TPDFObject* Obj) {
  // The fonts were analysed, the pages counted, and the kids' positions, counts and
  // inherited values noted, from the objects as they stood.
  FFontCol.reset();
  FReachablePages = -1;
  FPageTreeCounts.reset();
  FInheritedFromNodes.clear();
  const int32_t replaced = ReplacementIndex(ObjNum);
  if (replaced >= 0) {
    FNewObjects[static_cast<size_t>(replaced)] = Obj;
    return;
  }
  FNewObjIndex.emplace(ObjNum, static_cast<int32_t>(FNewObjects.size()));
  FNewObjects.push_back(Obj);
  FNewObjNums.Add(ObjNum);
}

int32_t TRevuzIZODocument::ObjectCount() const {
  int32_t count = FReader->GetObjectCount();
  for (const auto& [number, index] : FNewObjIndex) count = std::max(count, number);
  return count;
}

TPDFIndRef* TRevuzIZODocument::NewObject(TPDFObject* Obj) {
  const int32_t count = ObjectCount();
  if (count == std::numeric_limits<int32_t>::max()) return nullptr;
  TPDFIndRef* ref = FLocalStructure->NewIndirectRef(count + 1, 0);
  ChangeObject(count + 1, Obj);
  return ref;
}

bool TRevuzIZODocument::IsCompact(int32_t ObjectNumber) const {
  return ReplacementIndex(ObjectNumber) < 0 && FReader->IsCompact(ObjectNumber);
}

TPDFObject* TRevuzIZODocument::DirectFindObject(TPDFIndRef* Ref) {
  return Ref ? GetObject(Ref->ObjNum, nullptr) : nullptr;
}

TPDFObject* TRevuzIZODocument::KeptOrParsed(int32_t ObjectNumber, TPDFStructure& Scratch) {
  return ReplacementIndex(ObjectNumber) >= 0 ? GetObject(ObjectNumber, nullptr)
                                             : FReader->GetKeptOrParsed(ObjectNumber, Scratch);
}

TPDFFindObjectEvent TRevuzIZODocument::LookupIn(TPDFStructure* Structure) {
  return [this, Structure](TPDFIndRef* Ref) { return Ref ? GetObject(Ref->ObjNum, Structure) : nullptr; };
}

TPDFObject* TRevuzIZODocument::FindObject(TPDFIndRef* Ref) {
  return Ref ? FReader->GetCachedObject(Ref->ObjNum) : nullptr;
}

std::string TRevuzIZODocument::GetDecodedStreamBytes(TPDFStream* Stream, TPDFIndRef* Ref) {
  if (!Stream) return {};
  const TPDFFindObjectEvent lookup = LookupIn(nullptr);
  if (!IsEncrypted()) return Stream->GetDecodedStreamWithLookup(lookup);
  if (!Ref) return {};
  if (IsCompact(Ref->ObjNum)) return Stream->GetDecodedStreamWithLookup(lookup);
  const TRevuzIZOCrypt* crypt = FSmartInfo->Crypt();
  return Stream->DecodeBytesWithLookup(crypt->DecryptStreamData(crypt->MakeKey(Ref->ObjNum, Ref->GenNum), Stream),
                                       lookup);
}

void TRevuzIZODocument::RendererDecrypt(TPDFStream* Source, TPDFIndRef* Ref) {
  if (!Source || !Ref || !FSmartInfo || IsCompact(Ref->ObjNum)) return;
  const TRevuzIZOCrypt* crypt = FSmartInfo->Crypt();
  crypt->DecryptObject(crypt->MakeKey(Ref->ObjNum, Ref->GenNum), Source);
}

void TRevuzIZODocument::RendererEncrypt(TPDFStream* Source, TPDFIndRef* Ref) {
  if (!Source || !Ref || !FSmartInfo || IsCompact(Ref->ObjNum)) return;
  const TRevuzIZOCrypt* crypt = FSmartInfo->Crypt();
  crypt->EncryptObject(crypt->MakeKey(Ref->ObjNum, Ref->GenNum), Source);
}

void TRevuzIZODocument::PartialDecrypt() {
  const int32_t count = FReader->GetObjectCount();
  for (int32_t n = 1; n <= count; ++n) {
    TPDFObject* object = FReader->GetCachedObject(n);
    if (!object) continue;
    // The decrypted objects stand in for the file's from now on (GetObject and the
    // page contents take them first): the file then reads as unprotected.
    if (FSmartInfo) FSmartInfo->DecryptObject(object, n, FReader->GetGenNum(n));
    ChangeObject(n, object);
  }
  if (FReader->FTrailerDict) FReader->FTrailerDict->DeleteEntryByKeyName("Encrypt");
}

void TRevuzIZODocument::SetFileID() {
  if (!FReader->FTrailerDict) return;
  TPDFStructure& s = *FReader->FStructure;
  TPDFString* first = s.NewString(MD5DigestToString(MD5String(ZEVRandomID())), TPDFStringMode::smHex);
  TPDFString* second = s.NewString(MD5DigestToString(MD5String(ZEVRandomID())), TPDFStringMode::smHex);
  FReader->FTrailerDict->Add("ID", s.NewArray({first, second}));
}

// ---- Pages ----

int32_t TRevuzIZODocument::PageCount() {
  if (!FPagesDict) return 1;
  const TPDFNumeric* count = FPagesDict->GetNumericFor("Count", LookupIn(nullptr));
  // Every page is an object of its own: a /Count beyond the objects there are is false,
  // and taking it would have callers ask for billions of pages. A root without a usable
  // /Count (none, none above 0, or too many) has the pages its tree reaches.
  if (count) {
    const int32_t value = count->AsInteger();
    if (value >= 1 && value <= ObjectCount()) return value;
  }
  if (FReachablePages < 0) FReachablePages = ReachablePageCount();
  return FReachablePages;
}

int32_t TRevuzIZODocument::ReachablePageCount() {
  // A page, a node (its kids are counted in turn), or neither; each object is read once
  // however often the tree names it, and each node is entered once, so neither a node
  // that leads back into the tree nor a page named a million times costs more than its
  // entry. No tree holds more pages than there are object numbers.
  enum class TKind { None, Page, Node };
  std::unordered_map<int32_t, TKind> kinds;
  const auto kindOf = [&](int32_t Number) {
    const auto known = kinds.find(Number);
    if (known != kinds.end()) return known->second;
    TPDFStructure scratch;
    TPDFDictionary* dict = ToDictionary(GetObject(Number, &scratch));
    TKind kind = TKind::None;
    if (dict) {
      const std::string type = dict->DictType();
      if (type == "Page")
        kind = TKind::Page;
      else if (type == "Pages" || Has(dict, "Kids"))
        kind = TKind::Node;
      else if (Has(dict, "Contents"))
        kind = TKind::Page;
    }
    return kinds.emplace(Number, kind).first->second;
  };

  if (!FPagesDict) return 0;
  if (!Has(FPagesDict, "Kids")) return Has(FPagesDict, "Contents") ? 1 : 0;
  std::unordered_set<int32_t> entered;
  std::vector<int32_t> nodes;  // to be entered; 0 stands for the root
  if (FPagesRef) entered.insert(FPagesRef->ObjNum);
  nodes.push_back(0);
  int64_t pages = 0;
  int64_t kidsSeen = 0;
  while (!nodes.empty() && kidsSeen < kZEVMaxObjectNumber) {
    const int32_t number = nodes.back();
    nodes.pop_back();
    TPDFStructure scratch;
    TPDFDictionary* node = number == 0 ? FPagesDict : ToDictionary(GetObject(number, &scratch));
    TPDFArray* kids = node ? ResolvedArray(node->FindValueByKeyName("Kids", false), &scratch) : nullptr;
    for (int32_t i = 0; kids && i < kids->GetCount() && kidsSeen < kZEVMaxObjectNumber; ++i, ++kidsSeen) {
      const TPDFIndRef* kid = ToIndRef(kids->GetItem(i));
      if (!kid) continue;
      switch (kindOf(kid->ObjNum)) {
        case TKind::Page:
          ++pages;
          break;
        case TKind::Node:
          if (entered.insert(kid->ObjNum).second) nodes.push_back(kid->ObjNum);
          break;
        case TKind::None:
          break;
      }
    }
  }
  return static_cast<int32_t>(std::min<int64_t>(pages, kZEVMaxObjectNumber));
}

TPDFIndRef* TRevuzIZODocument::FindPage(int32_t Page) {
  TPDFIndRef* result = static_cast<int64_t>(Page) == static_cast<int64_t>(LastPage) + 1
                           ? GetNextPageRef(Page, LastPageRef)
                           : FindPageRef(Page);
  LastPage = Page;
  LastPageRef = result;
  return result;
}

TPDFIndRef* TRevuzIZODocument::HandOut(const TPDFIndRef* Ref) {
  TPDFIndRef* copy = FLocalStructure->NewIndirectRef(Ref->ObjNum, Ref->GenNum);
  FHandedOutPages.insert(copy);
  return copy;
}

TPDFArray* TRevuzIZODocument::ResolvedArray(TPDFObject* Value, TPDFStructure* Structure) {
  return ToArray(ResolveObject(Value, LookupIn(Structure)));
}

TPDFIndRef* TRevuzIZODocument::GetNextPageRef(int32_t Page, [[maybe_unused]] TPDFIndRef* PrevRef) {
  // The walk goes on from the node the page before was found in, at the kid after the
  // one it was found at (FindPageRef). Neither the page's /Parent nor a search for it
  // among the kids says where that is: a page may name a node it is no kid of, and a
  // node may name one page twice.
  return FindPageRef(Page);
}

TPDFIndRef* TRevuzIZODocument::RepairPagesPointingAtPage() {
  TPDFIndRef* page = FPagesRef;
  TPDFStructure& local = *FLocalStructure;
  TPDFDictionary* node = local.NewDictionary();
  node->Add("Type", local.NewName("Pages"));
  node->Add("Kids", local.NewArray({local.NewIndirectRef(page->ObjNum, page->GenNum)}));
  node->Add("Count", local.NewNumeric(1));
  TPDFIndRef* nodeRef = NewObject(node);
  if (!nodeRef) return page;
  FPagesDict = node;
  FPagesRef = nodeRef;
  // The catalogue names the new node; its reference is made where the catalogue lives.
  FRootDict->Add("Pages", FRootDict->FOwner->NewIndirectRef(nodeRef->ObjNum, nodeRef->GenNum));
  if (FRootRef) ChangeObject(FRootRef->ObjNum, FRootDict);
  return page;
}

int64_t TRevuzIZODocument::KidPageCount(TPDFObject* Object, TPDFStructure& Temp, bool& KidIsPage) {
  KidIsPage = false;
  TPDFDictionary* dict = ToDictionary(Object);
  if (!dict) return 0;
  const auto count = [&]() -> int64_t {
    const TPDFNumeric* value = dict->GetNumericFor("Count", LookupIn(&Temp));
    return value ? value->AsInteger() : 0;
  };
  const std::string type = dict->DictType();
  if (type == "Pages") return count();
  if (type == "Page") {
    KidIsPage = true;
    return 1;
  }
  if (Has(dict, "Count")) return count();
  if (Has(dict, "Contents")) {
    KidIsPage = true;
    return 1;
  }
  return 0;
}

TPageTreeCounts& TRevuzIZODocument::PageTreeCounts() {
  if (!FPageTreeCounts) FPageTreeCounts = std::make_unique<TPageTreeCounts>();
  return *FPageTreeCounts;
}

TPDFIndRef* TRevuzIZODocument::FindPageRef(int32_t Page) {
  TPDFStructure temp;
  FLastPageNode = FPagesDict;
  FLastPageNodeRef = FPagesRef;
  TPDFIndRef* result = nullptr;
  TPDFDictionary* node = FPagesDict;
  if (node && !Has(node, "Kids") && Has(node, "Contents")) {
    // The catalogue's /Pages names a page: the tree is mended into a node over it. It
    // is the one page there is, so it is the answer for page 1 only.
    TPDFIndRef* page = RepairPagesPointingAtPage();
    result = Page == 1 ? page : nullptr;
    node = nullptr;
  }

  TPageTreeCounts& counts = PageTreeCounts();
  // Each kid is parsed only to be counted: nothing of it stays after its count, not
  // even the room its values took, but for a page, which is the one found more often
  // than not: its object is the next one PageObject is asked for.
  const TPageTreeCounts::TKidCounter countKid = [this](TPDFObject* Kid, bool& KidIsPage) {
    const TPDFIndRef* ref = ToIndRef(Kid);
    auto scratch = std::make_unique<TPDFStructure>();
    TPDFObject* object = ref ? GetObject(ref->ObjNum, scratch.get()) : nullptr;
    const int64_t count = KidPageCount(object, *scratch, KidIsPage);
    if (KidIsPage) {
      FCountedPage = std::move(scratch);
      FCountedPageNum = ref->ObjNum;
      FCountedPageObject = object;
    }
    return count;
  };
  // The walk goes on from the deepest node of the last walk that a walk from the root
  // for this page comes to; the nodes above it are the path's, and a kid that is one of
  // them leads back up: following it would not end.
  int64_t a = 0;  // pages before the current node; /Count values may add up beyond 32 bits
  TPageTreeCounts::TWalkPath& path = counts.Path();
  if (node) {
    const TPageTreeCounts::TWalkPath::TStep& resumed = path.ResumeFor(node, FPagesRef, Page, FKidsVisited);
    node = resumed.Node;
    FLastPageNode = node;
    FLastPageNodeRef = resumed.Ref;
    a = resumed.Before;
  }
  // A node or /Kids array the reader can no longer keep is read without being kept, and
  // the walk keeps a copy of its kids alone (PageTreeCounts' Copy) in a share of the
  // reader's budget. Past that share the walk fails as the reader does: reading such a
  // node again for every page would cost the square of its kids.
  const int64_t room = std::max(ZEVKeptValuesLimit() / kZEVPageWalkCopiesShare, kZEVMinPageWalkCopies);
  const auto read = [&](int32_t ObjNum, bool Node) -> TPDFObject* {
    if (TPDFObject* copy = counts.Copied(ObjNum)) return copy;
    TPDFStructure scratch;
    TPDFObject* object = KeptOrParsed(ObjNum, scratch);
    if (!object || object->FOwner != &scratch) return object;
    TPDFObject* kids = object;
    if (Node) {
      TPDFDictionary* dict = ToDictionary(object);
      kids = dict ? dict->FindValueByKeyName("Kids", false) : nullptr;
      if (const TPDFIndRef* ref = ToIndRef(kids)) kids = KeptOrParsed(ref->ObjNum, scratch);
    }
    // Without kids it leads to no page, kept or not.
    const TPDFArray* array = ToArray(kids);
    if (!array) return nullptr;
    TPDFObject* copy = counts.Copy(ObjNum, Node, *array, room);
    if (!copy)
      throw EPDFKeptValuesError("the page tree needs more than " + std::to_string(room) +
                                " kids copied from nodes the reader cannot keep");
    return copy;
  };
  while (node) {
    TPDFObject* kidsValue = node->FindValueByKeyName("Kids", false);
    if (const TPDFIndRef* ref = ToIndRef(kidsValue)) kidsValue = read(ref->ObjNum, false);
    TPDFArray* kids = ToArray(kidsValue);
    TPageTreeCounts::TReached reached;
    if (!kids || !counts.FirstReaching(*kids, Page - a, countKid, reached, FKidsVisited)) break;
    TPDFIndRef* kidRef = ToIndRef(kids->GetItem(reached.Kid));
    if (reached.Count == 1 && reached.IsPage) {
      result = kidRef;
      // A page with kids of its own stands for the first of them.
      TPDFDictionary* found = kidRef ? ToDictionary(PageObject(kidRef->ObjNum)) : nullptr;
      if (found && (found->DictType() == "Pages" || Has(found, "Contents"))) {
        TPDFArray* inner = ResolvedArray(found->FindValueByKeyName("Kids", false), &temp);
        if (TPDFIndRef* first = inner ? ToIndRef(inner->GetItem(0)) : nullptr) result = first;
      }
      break;
    }
    // The page lies inside the kid.
    if (!kidRef || SameRef(kidRef, FLastPageNodeRef)) break;
    node = ToDictionary(read(kidRef->ObjNum, true));
    if (!node || !path.Enter(node, *kidRef, reached)) break;
    a += reached.Before;
    FLastPageNodeRef = kidRef;
    FLastPageNode = node;
  }

  // The nodes are named only while the walk runs.
  FLastPageNode = nullptr;
  FLastPageNodeRef = nullptr;
  return result ? HandOut(result) : nullptr;
}

bool TRevuzIZODocument::IsPage(TPDFIndRef* Ref) {
  TPDFDictionary* dict = Ref ? ToDictionary(PageObject(Ref->ObjNum)) : nullptr;
  return dict && (dict->DictType() == "Page" || Has(dict, "Contents"));
}

TPDFDictionary* TRevuzIZODocument::PageDictFromRef(TPDFIndRef* Ref) {
  return Ref ? ToDictionary(PageObject(Ref->ObjNum)) : nullptr;
}

TPDFObject* TRevuzIZODocument::PageObject(int32_t ObjectNumber) {
  if (ReplacementIndex(ObjectNumber) >= 0) return GetObject(ObjectNumber, nullptr);
  if (FPageStructure && FPageObjNum == ObjectNumber) return FPageObject;
  LetPageObjectGo();
  FPageObjNum = ObjectNumber;
  if (FCountedPage && FCountedPageNum == ObjectNumber) {
    FPageStructure = std::move(FCountedPage);
    FPageObject = FCountedPageObject;
    return FPageObject;
  }
  FPageStructure = std::make_unique<TPDFStructure>();
  FPageObject = GetObject(ObjectNumber, FPageStructure.get());
  return FPageObject;
}

void TRevuzIZODocument::LetPageObjectGo() {
  if (!FPageStructure) return;
  // The font collection knows the fonts given as dictionaries in the page's own
  // resources by their entries; their addresses go with the page.
  if (FFontCol) FFontCol->ForgetDictionaryAddresses();
  FPageStructure.reset();
  FPageObjNum = 0;
  FPageObject = nullptr;
  FPageUnkept.reset();
  FPageUnkeptByNumber.clear();
}

TPDFObject* TRevuzIZODocument::GetPageInheritedValue(TPDFIndRef* PageRef, std::string_view Name) {
  return InheritedValue(PageDictFromRef(PageRef), Name, false);
}

TPDFObject* TRevuzIZODocument::InheritedValue(TPDFDictionary* From, std::string_view Name, bool PastUnresolved) {
  if (!From) return nullptr;
  const TPDFFindObjectEvent lookup = [this](TPDFIndRef* Ref) { return Ref ? HeldForPage(Ref->ObjNum) : nullptr; };
  // The value of a dictionary that has Name, resolved; whether it is the answer.
  const auto valueOf = [&](TPDFDictionary* Dict, TPDFObject*& Value) {
    TPDFObject* stored = Dict->FindValueByKeyName(Name, false);
    Value = stored ? ResolveObject(stored, lookup) : nullptr;
    return PastUnresolved ? Value != nullptr : stored != nullptr;
  };
  TPDFObject* found = nullptr;
  if (valueOf(From, found)) return found;
  // The walk goes up the parents until one has the value or a dictionary comes again.
  // What it finds from a node is the first of the dictionaries above the node that has
  // the value, whichever dictionary it started from, so the answer from every node
  // passed is kept: the pages of a tree as deep as it has pages would otherwise each
  // walk to the root. Kept only for the document's own objects: a parent written into
  // the dictionary goes with it, and so do the objects held for the page only.
  const bool keep = ToIndRef(From->FindValueByKeyName("Parent", false)) != nullptr;
  const auto held = [this](const TPDFObject* Object) {
    return FPageUnkept && Object->FOwner == FPageUnkept.get();
  };
  auto& known = FInheritedFromNodes[{std::string(Name), PastUnresolved}];
  std::vector<const TPDFDictionary*> passed;
  std::unordered_set<const TPDFDictionary*> visited{From};
  found = nullptr;
  for (TPDFDictionary* dict = From->GetDictFor("Parent", lookup); dict && visited.insert(dict).second;
       dict = dict->GetDictFor("Parent", lookup)) {
    ++FParentsVisited;
    if (const auto answer = keep ? known.find(dict) : known.end(); answer != known.end()) {
      found = answer->second;
      break;
    }
    if (!held(dict)) passed.push_back(dict);
    if (valueOf(dict, found)) break;
    found = nullptr;
  }
  if (keep && !(found && held(found)))
    for (const TPDFDictionary* dict : passed) known.emplace(dict, found);
  return found;
}

TPDFObject* TRevuzIZODocument::HeldForPage(int32_t ObjectNumber) {
  if (ReplacementIndex(ObjectNumber) >= 0) return GetObject(ObjectNumber, nullptr);
  if (!FPageUnkept) FPageUnkept = std::make_unique<TPDFStructure>();
  // Once the page holds too much, every answer about it is the error, not a part of it.
  const auto overfull = [this] {
    if (FPageUnkept->GetObjectCount() <= kZEVMaxUnkeptPageValues) return;
    ++FPageHoldingsRefused;
    throw EPDFKeptValuesError("the page needs more than " + std::to_string(kZEVMaxUnkeptPageValues) +
                              " values the reader cannot keep");
  };
  overfull();
  if (const auto known = FPageUnkeptByNumber.find(ObjectNumber); known != FPageUnkeptByNumber.end())
    return known->second;
  const int32_t before = FPageUnkept->GetObjectCount();
  TPDFObject* object = FReader->GetKeptOrParsed(ObjectNumber, *FPageUnkept);
  if (FPageUnkept->GetObjectCount() == before) return object;
  FPageUnkeptByNumber.emplace(ObjectNumber, object);
  overfull();
  return object;
}

TPDFObject* TRevuzIZODocument::ReadInheritedValue(TPDFDictionary* Dict, std::string_view Key) {
  std::unordered_set<const TPDFDictionary*> visited;
  for (TPDFDictionary* dict = Dict; dict && visited.insert(dict).second;) {
    if (TPDFObject* value = dict->FindValueByKeyName(Key, false)) return value;
    TPDFIndRef* parent = ToIndRef(dict->FindValueByKeyName("Parent", false));
    dict = parent ? ToDictionary(GetObject(parent->ObjNum, nullptr)) : nullptr;
  }
  return nullptr;
}

double TRevuzIZODocument::GetPageWidth(TPDFIndRef* PageRef) {
  TPDFArray* box = ToArray(GetPageInheritedValue(PageRef, "MediaBox"));
  return box ? TPDFRectangle(box).GetWidth() : 0;
}

double TRevuzIZODocument::GetPageHeight(TPDFIndRef* PageRef) {
  TPDFArray* box = ToArray(GetPageInheritedValue(PageRef, "MediaBox"));
  return box ? TPDFRectangle(box).GetHeight() : 0;
}

struct TRevuzIZODocument::TPageContent {
  struct TDecoded {
    int32_t ObjNum = 0;
    int32_t GenNum = 0;
    std::string Bytes;
  };
  std::unordered_map<const TPDFIndRef*, TPDFObject*> Objects;
  std::unordered_map<const TPDFStream*, TDecoded> Decoded;
};

std::string TRevuzIZODocument::GetPageContents(TPDFIndRef* PageRef, TPDFStructure* Structure) {
  return ReadPageContents(PageRef, Structure, nullptr);
}

std::string TRevuzIZODocument::ReadPageContents(TPDFIndRef* PageRef, TPDFStructure* Structure,
                                                TPageContent* Content) {
  TPDFStructure* s = Structure ? Structure : FLocalStructure.get();
  TPDFDictionary* page = PageDictFromRef(PageRef);
  if (!page) return {};
  TPDFObject* contents = page->FindValueByKeyName("Contents", false);
  TPDFObject* resolved = contents;
  // Replacement objects count: those of a file decrypted in advance are the decrypted ones.
  if (TPDFIndRef* ref = ToIndRef(contents)) {
    resolved = GetObject(ref->ObjNum, s);
    if (Content) Content->Objects.emplace(ref, resolved);
  }
  if (!resolved) return {};
  std::vector<TPDFIndRef*> streams;
  if (TPDFIndRef* ref = ToIndRef(resolved)) {
    streams.push_back(ref);
  } else if (ToStream(resolved) && ToIndRef(contents)) {
    streams.push_back(ToIndRef(contents));
  } else if (const TPDFArray* array = ToArray(resolved)) {
    for (TPDFObject* item : array->Items)
      if (TPDFIndRef* ref = ToIndRef(item)) streams.push_back(ref);
  }

  // The joined content is held to the size one decoded stream may have: a content
  // array naming the same large stream many times must not multiply it.
  const auto limit = static_cast<size_t>(ZEVDecodedStreamLimit());
  std::string result;
  for (TPDFIndRef* ref : streams) {
    if (result.size() >= limit) break;
    // The stream /Contents names was parsed into the structure just now.
    TPDFStream* stream = ref == contents ? ToStream(resolved) : ToStream(GetObject(ref->ObjNum, s));
    if (!stream) continue;
    std::string data = GetDecodedStreamBytes(stream, ref);
    result.append(data, 0, std::min(data.size(), limit - result.size()));
    if (Content) {
      Content->Objects.emplace(ref, stream);
      Content->Decoded.emplace(stream, TPageContent::TDecoded{ref->ObjNum, ref->GenNum, std::move(data)});
    }
  }
  return result;
}

bool TRevuzIZODocument::RenderPage(TPDFIndRef* PageRef, const TZEVExtractionOptions& ExtractOptions,
                                   const std::function<void(TPDFTextFunnel&)>& Configure,
                                   const std::function<void(TPDFTextFunnel&)>& Output) {
  TPDFStructure temp;
  TPageContent content;
  TPDFDictionary* page = PageDictFromRef(PageRef);
  if (!page || ReadPageContents(PageRef, &temp, &content).empty()) return false;

  // The references that named the page's content give what the check above parsed, and
  // its streams the bytes it decoded (once: a stream named again decodes again).
  const TPDFFindObjectEvent lookup = [this, &content](TPDFIndRef* Ref) {
    const auto own = content.Objects.find(Ref);
    return own != content.Objects.end() ? own->second : DirectFindObject(Ref);
  };
  const TPDFStreamBytesEvent streamBytes = [this, &content](TPDFStream* Stream, TPDFIndRef* Ref) {
    const auto decoded = content.Decoded.find(Stream);
    if (decoded != content.Decoded.end() && Ref && decoded->second.ObjNum == Ref->ObjNum &&
        decoded->second.GenNum == Ref->GenNum) {
      std::string bytes = std::move(decoded->second.Bytes);
      content.Decoded.erase(decoded);
      return bytes;
    }
    return GetDecodedStreamBytes(Stream, Ref);
  };
  // The fonts' records are the document's: made at a font's first use on any page and
  // reused on every later one. The objects they were read from are the document's own
  // (the page's temporary structure holds only its content).
  TPDFFontCollection& fonts = Fonts();
  fonts.ClearSelection();
  // Dictionaries of the pages read before may be gone, and their addresses reused.
  fonts.ForgetDictionaryAddresses();
  TPDFRenderer renderer(&fonts);
  const TTempStructGuard during(FTempStruct, &temp);
  renderer.FOnFindObject = lookup;
  renderer.FOnStreamBytes = streamBytes;
  if (IsEncrypted()) {
    renderer.FOnDecrypt = [this](TPDFStream* Source, TPDFIndRef* Ref) { RendererDecrypt(Source, Ref); };
    renderer.FOnEncrypt = [this](TPDFStream* Source, TPDFIndRef* Ref) { RendererEncrypt(Source, Ref); };
  }
  renderer.FDestination = rdTextFunnel;
  renderer.FPageDict = page;
  renderer.FOnInheritedValue = [this](TPDFDictionary* Dict, std::string_view Key) {
    return InheritedValue(Dict, Key, true);
  };

  TPDFTextFunnel& funnel = *renderer.Funnel();
  if (FSpareFunnel) FSpareFunnel->MoveStorageTo(funnel);
  funnel.SetPageWidth(GetPageWidth(PageRef));
  funnel.SetPageHeight(GetPageHeight(PageRef));
  const TZEVExtractionOptions& o = ExtractOptions;
  funnel.SetWordGap(o.WordGap);
  funnel.SetIgnoreFont(o.IgnoreFont);
  funnel.SetIgnoreColor(o.IgnoreColor);
  funnel.SetIgnoreBlocks(o.IgnoreBlocks);
  funnel.SetSortBlocks(o.SortBlocks);
  funnel.SetSplitOnDoubleSpace(o.SplitOnDoubleSpace);
  funnel.SetTrimCharsOutsideArea(o.TrimCharsOutsideArea);
  funnel.SetSpecialMatch(o.SpecialMatch);
  funnel.SetIgnoreRotated(o.IgnoreRotated);
  funnel.SetTrimWhitespace(o.TrimWhitespace);
  funnel.SetOutputNonAscii(o.OutputNonAscii);
  funnel.SetOutputCMYK(o.OutputCMYK);
  funnel.SetIgnoreDescenders(o.IgnoreDescenders);
  funnel.SetIgnoreOverlaps(o.IgnoreOverlaps);
  funnel.SetIgnoreDuplicates(o.IgnoreDuplicates);
  funnel.SetHorzScaleFactor(o.HorzScaleFactor);
  funnel.SetVertScaleFactor(o.VertScaleFactor);
  if (o.HasArea) funnel.SetArea(o.AreaLeft, o.AreaTop, o.AreaWidth, o.AreaHeight);
  Configure(funnel);

  const auto refusals = [this] { return FReader->RefusedObjects() + FPageHoldingsRefused; };
  const int64_t refused = refusals();
  renderer.Render();
  FFontNamesCompared += renderer.FontNamesCompared();
  // The renderer lets a refusal through rather than go on past it, but one taken
  // anywhere for an error in the page's content must not leave the page read short
  // either.
  if (refusals() != refused)
    throw EPDFKeptValuesError("the page needs objects the reader can no longer keep");
  Output(funnel);
  if (!FSpareFunnel) FSpareFunnel = std::make_unique<TPDFTextFunnel>();
  funnel.MoveStorageTo(*FSpareFunnel);
  return true;
}

std::unique_ptr<TPDFTextList> TRevuzIZODocument::GetPageTextList(TPDFIndRef* PageRef, int32_t Options,
                                                                 const TZEVExtractionOptions& ExtractOptions,
                                                                 TPDFTextList* Spare) {
  if (Options != ptTextBlocks && Options != ptWords) return nullptr;
  std::unique_ptr<TPDFTextList> list;
  RenderPage(
      PageRef, ExtractOptions, [&](TPDFTextFunnel& funnel) { funnel.SetSplitWords(Options == ptWords); },
      [&](TPDFTextFunnel& funnel) { list = funnel.GetTextList(Spare); });
  return list;
}

void TRevuzIZODocument::SetUpPageText(TPDFTextFunnel& Funnel, int32_t Options) {
  Funnel.SetSplitWords(Options == ptWords || Options == ptWordsWithWidths);
  Funnel.SetOutputWidths(Options == ptTextBlocksWithWidths || Options == ptWordsWithWidths);
  if (Options == ptTextLines) {
    // A laid-out line is made of whatever stands on it.
    Funnel.SetIgnoreFont(true);
    Funnel.SetIgnoreColor(true);
    Funnel.SetIgnoreBlocks(true);
    Funnel.SetIgnoreDescenders(true);
  }
}

std::u16string TRevuzIZODocument::PageText(TPDFTextFunnel& Funnel, int32_t Options) {
  switch (Options) {
    case ptTextBlocks:
    case ptWords:
    case ptTextBlocksWithWidths:
    case ptWordsWithWidths:
      return Funnel.GetCSV();
    case ptTextLines:
      Funnel.SetTokenAdjacency();
      return Funnel.CreateTextLines();
    case ptRawText:
      return Funnel.GetRawText();
    default:
      return {};
  }
}

std::u16string TRevuzIZODocument::ExtractPageText(TPDFIndRef* PageRef, int32_t Options,
                                                  const TZEVExtractionOptions& ExtractOptions) {
  if (Options == 1) Options = 2;
  // Other options are the engine's older plain-text extraction, which nothing here asks
  // for.
  if (Options < ptTextBlocks || Options > ptRawText) return {};
  std::u16string text;
  RenderPage(
      PageRef, ExtractOptions, [&](TPDFTextFunnel& funnel) { SetUpPageText(funnel, Options); },
      [&](TPDFTextFunnel& funnel) { text = PageText(funnel, Options); });
  return text;
}

// ---- The opened file ----

TRevuzIZOLink::TRevuzIZOLink(TZEVStream& InputStream, const std::u16string& Password) { Open(InputStream, Password); }

TRevuzIZOLink::TRevuzIZOLink(const std::u16string& InputFile, const std::u16string& Password, bool ReadOnly) {
  if (!ZEVFileExists(InputFile)) {
    FOpenProblem = opFileNotFound;
    return;
  }
  try {
    if (!ReadOnly && ZEVCanCreateFileStream(InputFile, kReadWriteMode)) {
      FInputStream = ZEVCreateFileStream(InputFile, kReadWriteMode);
    } else if (ZEVCanCreateFileStream(InputFile, kReadMode)) {
      FInputStream = ZEVCreateFileStream(InputFile, kReadMode);
      FReadOnlyAccess = !ReadOnly;
    }
  } catch (const std::exception&) {
    FInputStream.reset();
    FReadOnlyAccess = false;
  }
  if (!FInputStream) {
    FOpenProblem = opCouldNotOpen;
    return;
  }
  Open(*FInputStream, Password);
}

TRevuzIZOLink::~TRevuzIZOLink() {
  FDoc.reset();
  FInfo.reset();
  FReader.reset();
  FInputStream.reset();
}

void TRevuzIZOLink::Open(TZEVStream& Stream, const std::u16string& Password) {
  try {
    OpenStream(Stream, Password);
  } catch (const EPDFKeptValuesError&) {
    FOkay = false;
    FOpenProblem = opTooLarge;
  } catch (const std::exception&) {
    FOkay = false;
  }
  if (!FOkay) {
    FDoc.reset();
    FInfo.reset();
    FReader.reset();
  }
}

void TRevuzIZOLink::OpenStream(TZEVStream& Stream, const std::u16string& Password) {
  FReader = std::make_unique<TRevuzIZOReader>(Stream);
  if (FReader->FErrorCode != TRevuzIZOErrorCode::ecNone) {
    FOpenProblem = opBadStructure;
    return;
  }
  FInfo = std::make_unique<TRevuzIZOInfo>(FReader.get(), Password, false);
  bool okay = false;
  if (FInfo->FEncrypted == spEncrypted) {
    // A file whose pages need no key opens without a password; a password given is
    // checked as for any protected file.
    okay = (Password.empty() && FInfo->NeedsNoKey()) || FInfo->CheckPassword(Password);
    if (!okay) FOpenProblem = opBadPassword;
  } else if (FInfo->FEncrypted == spDecrypted) {
    okay = true;
  }
  if (!okay) return;
  FInfo->SetPassword(Password);
  FDoc = std::make_unique<TRevuzIZODocument>(FReader.get());
  FDoc->FSmartInfo = FInfo.get();
  if (FInfo->FEncrypted == spEncrypted && FInfo->GetFileID().empty()) {
    // Keys depend on the identifier: the objects are decrypted with the old (empty)
    // one before the file gets one, and the new handler sees an unprotected file.
    FDoc->PartialDecrypt();
    FDoc->SetFileID();
    FInfo = std::make_unique<TRevuzIZOInfo>(FReader.get(), Password, false);
    FDoc->FSmartInfo = FInfo.get();
  }
  FOkay = true;
}

}  // namespace pdfengine
