// The document side of the engine's direct-access road: the opened file (TRevuzIZOLink),
// which ties the file stream, the file-structure reader, the security handler and the
// document together, and the document view (TRevuzIZODocument): catalogue, page tree,
// page lookup with repairs of broken trees, inherited page attributes, page sizes and
// contents, and the set-up of the interpreter that turns a page into text blocks.
//
// Objects are identified by number alone. Objects the document makes itself (repair
// nodes, page references handed to callers) live in its local structure; the page-tree
// nodes the walk by /Count entered stay with what it counted of them until an object is
// replaced; other objects parsed for one page lookup or one extraction live in a
// temporary structure freed afterwards. Once the reader keeps no more values, the page
// walk and the walk up for inherited values read what it did not keep without keeping
// it: the former keeps copies of the kids of such nodes, the latter holds what it read
// for the page asked for last.
// Nothing here raises on bad input: broken trees give no page, missing values 0 or
// nothing. What the reader can no longer keep but would have to (a font, a resource)
// raises EPDFKeptValuesError, so a page is never read short for want of room.
#pragma once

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

#include "pdfengine/document/RodevuPDFLibraryPageTreeCounts.h"
#include "pdfengine/reader/RodevuPDFLibraryExtraLists.h"
#include "pdfengine/reader/RodevuPDFLibraryPlatform.h"
#include "pdfengine/reader/RodevuPDFLibrarySmartAccessReader.h"
#include "pdfengine/reader/RodevuPDFLibraryStructure.h"

namespace pdfengine {

class TRevuzIZOInfo;
class TPDFFontCollection;
class TPDFTextList;
class TPDFTextFunnel;

// The text-extraction settings the facade keeps and hands to the text funnel.
struct TZEVExtractionOptions {
  double WordGap = 0;
  bool IgnoreFont = false;
  bool IgnoreColor = false;
  bool IgnoreBlocks = false;
  bool SortBlocks = false;
  bool SplitOnDoubleSpace = false;
  bool TrimCharsOutsideArea = false;
  bool SpecialMatch = false;
  bool IgnoreRotated = false;
  bool TrimWhitespace = false;
  bool OutputNonAscii = false;
  bool RemoveUnderscoreLines = false;
  bool HasArea = false;
  double AreaLeft = 0;
  double AreaTop = 0;
  double AreaWidth = 0;
  double AreaHeight = 0;
  bool OutputCMYK = false;
  bool IgnoreDescenders = false;
  bool IgnoreOverlaps = false;
  bool IgnoreDuplicates = false;
  double HorzScaleFactor = 0;
  double VertScaleFactor = 0;
};

// What a page's text is made into, by the option number the facade passes on.
enum TPageTextOutput : int32_t {
  ptTextBlocks = 3,            // blocks with their corners
  ptWords = 4,                 // the same, split into words
  ptTextBlocksWithWidths = 5,  // blocks with their character widths
  ptWordsWithWidths = 6,
  ptTextLines = 7,             // laid-out lines
  ptRawText = 8,
};

// Why a file did not open.
enum TRevuzIZOOpenProblem : uint8_t {
  opNone = 0,  // opened, or a protection the engine does not read
  opFileNotFound,
  opCouldNotOpen,
  opBadStructure,
  opBadPassword,
  opTooLarge,  // the file needs more values kept than the reader keeps
};

class TRevuzIZODocument {
 public:
  explicit TRevuzIZODocument(TRevuzIZOReader* Reader);
  ~TRevuzIZODocument();
  TRevuzIZODocument(const TRevuzIZODocument&) = delete;
  TRevuzIZODocument& operator=(const TRevuzIZODocument&) = delete;

  // ---- Pages (numbers from 1) ----

  // The root's /Count when it is at least 1 and at most the number of objects (every
  // page is an object of its own); otherwise the pages the tree reaches. 1 without a
  // page tree.
  int32_t PageCount();
  // A reference to the page, made in the local structure; nullptr when there is none.
  // The page after the one found last is the next step of the walk that found it.
  TPDFIndRef* FindPage(int32_t Page);
  // The page after PrevRef, found last: the walk goes on from where it found PrevRef,
  // so the answer is FindPageRef's.
  TPDFIndRef* GetNextPageRef(int32_t Page, TPDFIndRef* PrevRef);
  // The walk of the page tree by its /Count values. It goes on from the deepest node of
  // the last walk that holds the page, trying the kid after the one found there last
  // before a search among the kids counted.
  TPDFIndRef* FindPageRef(int32_t Page);
  // Kids of page-tree nodes looked at by the page lookups so far: counted, or compared
  // in a search among the kids counted before.
  int64_t KidsVisited() const { return FKidsVisited; }
  // Parents of pages and nodes looked at by GetPageInheritedValue so far.
  int64_t ParentsVisited() const { return FParentsVisited; }
  bool IsPage(TPDFIndRef* Ref);
  // Whether Ref is a page reference FindPage returned (so it is alive).
  bool HandedOutPage(const TPDFIndRef* Ref) const { return FHandedOutPages.count(Ref) != 0; }
  // The page's value of Name, or its nearest ancestor's; one reference resolved.
  TPDFObject* GetPageInheritedValue(TPDFIndRef* PageRef, std::string_view Name);
  // The value of Name in From or its nearest ancestor that has it, one reference
  // resolved; with PastUnresolved, a value that resolves to nothing is passed over as
  // the renderer passes it.
  TPDFObject* InheritedValue(TPDFDictionary* From, std::string_view Name, bool PastUnresolved);
  // The same walk from Dict, the value as stored.
  TPDFObject* ReadInheritedValue(TPDFDictionary* Dict, std::string_view Key);
  // From the inherited /MediaBox, in points; 0 without one.
  double GetPageWidth(TPDFIndRef* PageRef);
  double GetPageHeight(TPDFIndRef* PageRef);
  TPDFDictionary* PageDictFromRef(TPDFIndRef* Ref);
  // The page's content streams decoded and joined; the local structure when Structure
  // is nullptr.
  std::string GetPageContents(TPDFIndRef* PageRef, TPDFStructure* Structure);
  // The decoded bytes of Stream, reached through the reference Ref. In a protected file
  // a copy of the stored bytes is decrypted with the key of Ref (unless the object lies
  // in an object stream, decrypted when it was loaded) and decoded; without Ref it
  // cannot be decrypted and gives nothing. Stream is never changed, so an error
  // raised on the way (which reaches the caller) leaves it as stored.
  std::string GetDecodedStreamBytes(TPDFStream* Stream, TPDFIndRef* Ref);
  // The page's text blocks for Options ptTextBlocks or ptWords; nullptr for other
  // options or a page without content. The caller owns the list.
  // Spare: a released list whose storage the new one takes.
  std::unique_ptr<TPDFTextList> GetPageTextList(TPDFIndRef* PageRef, int32_t Options,
                                                const TZEVExtractionOptions& ExtractOptions,
                                                TPDFTextList* Spare = nullptr);
  // Font names compared with others or entered into an index by the interpreter to find
  // the fonts that the pages read so far select.
  int64_t FontNamesCompared() const { return FFontNamesCompared; }
  // The page's text as one string (Options a TPageTextOutput); empty otherwise.
  std::u16string ExtractPageText(TPDFIndRef* PageRef, int32_t Options, const TZEVExtractionOptions& ExtractOptions);
  // The two halves of ExtractPageText around the rendering: what the output Options
  // changes in the funnel set up from the extraction options, and the text it takes
  // from the funnel afterwards (empty for an option that is no TPageTextOutput).
  static void SetUpPageText(TPDFTextFunnel& Funnel, int32_t Options);
  static std::u16string PageText(TPDFTextFunnel& Funnel, int32_t Options);

  // ---- Objects ----

  // Replacement objects first: without a structure, or for a stream, the replacement
  // itself, else a copy parsed into Structure. Otherwise the reader's object: parsed
  // into Structure, or the cached one.
  TPDFObject* GetObject(int32_t ObjectNumber, TPDFStructure* Structure);
  void ChangeObject(int32_t ObjNum, TPDFObject* Obj);
  // Registers Obj under a new object number; the new reference is in the local structure.
  TPDFIndRef* NewObject(TPDFObject* Obj);
  int32_t ObjectCount() const;
  bool IsCompact(int32_t ObjectNumber) const;
  // The document's font collection, shared by the pages.
  TPDFFontCollection& Fonts();
  // The object lookup handed to the font collection, the interpreter and the decoder.
  TPDFObject* DirectFindObject(TPDFIndRef* Ref);
  // The reader's cached object, replacement objects ignored.
  TPDFObject* FindObject(TPDFIndRef* Ref);
  // The in-place stream decryption events of protected files.
  void RendererDecrypt(TPDFStream* Source, TPDFIndRef* Ref);
  void RendererEncrypt(TPDFStream* Source, TPDFIndRef* Ref);
  // Decrypts every object in advance, making each a replacement object, and drops
  // /Encrypt from the trailer.
  void PartialDecrypt();
  // Gives the trailer a new /ID of two random identifiers.
  void SetFileID();

  std::unique_ptr<TPDFStructure> FLocalStructure = std::make_unique<TPDFStructure>();
  TPDFDictionary* FRootDict = nullptr;
  TPDFIndRef* FRootRef = nullptr;
  TPDFDictionary* FInfoDict = nullptr;
  TPDFIndRef* FInfoRef = nullptr;
  TPDFIndRef* FPagesRef = nullptr;
  TPDFDictionary* FPagesDict = nullptr;
  TRevuzIZOReader* FReader;
  // The i-th object stands for the i-th number; owned by the structures that made them.
  std::vector<TPDFObject*> FNewObjects;
  TVerorEDAIntegerList FNewObjNums;
  TRevuzIZOInfo* FSmartInfo = nullptr;
  // The node last entered by the page walk, while the walk runs.
  TPDFDictionary* FLastPageNode = nullptr;
  TPDFIndRef* FLastPageNodeRef = nullptr;
  // The structure of the page being extracted, while it is extracted.
  TPDFStructure* FTempStruct = nullptr;
  // The analysed fonts of every page read so far (Fonts() makes it); dropped when an
  // object is replaced.
  std::unique_ptr<TPDFFontCollection> FFontCol;
  int32_t LastPage = 0;
  TPDFIndRef* LastPageRef = nullptr;
  std::vector<int32_t> ExtractList;

 private:
  void GetRootInfoPages();
  // Turns a catalogue whose /Pages names a page into one with a one-page tree; the page.
  TPDFIndRef* RepairPagesPointingAtPage();
  // The pages reached from the root by following every node's /Kids.
  int32_t ReachablePageCount();
  // The page count for the walk of a kid whose object is Object (references in it
  // resolved into Temp), and whether it is a page.
  int64_t KidPageCount(TPDFObject* Object, TPDFStructure& Temp, bool& KidIsPage);
  // A new reference in the local structure to the object Ref names, recorded as handed out.
  TPDFIndRef* HandOut(const TPDFIndRef* Ref);
  TPDFArray* ResolvedArray(TPDFObject* Value, TPDFStructure* Structure);
  // The object of a page's number, as IsPage and PageDictFromRef read it: a replacement
  // object as it is, else the object parsed into FPageStructure, valid until another
  // number is asked for.
  TPDFObject* PageObject(int32_t ObjectNumber);
  // Frees the page object last parsed, and what was held for it.
  void LetPageObjectGo();
  // The object of a number for the inherited values of the page asked for last: the
  // document's own, or one the reader can no longer keep, parsed once for the page and
  // held with it. Raises EPDFKeptValuesError past kZEVMaxUnkeptPageValues.
  TPDFObject* HeldForPage(int32_t ObjectNumber);
  // Resolves references to the document's objects, parsed into Structure (the cached
  // ones for nullptr).
  TPDFFindObjectEvent LookupIn(TPDFStructure* Structure);
  // The document's own object (a replacement, or one the reader keeps), or one the
  // reader can no longer keep parsed into Scratch; for reads that let it go again.
  TPDFObject* KeptOrParsed(int32_t ObjectNumber, TPDFStructure& Scratch);
  // What GetPageContents read for a page that is then rendered: the objects it parsed,
  // by the reference object that named them, and each stream's decoded bytes.
  struct TPageContent;
  // GetPageContents, recording into Content (when given) what it read.
  std::string ReadPageContents(TPDFIndRef* PageRef, TPDFStructure* Structure, TPageContent* Content);
  // The renderer run of GetPageTextList and ExtractPageText: the page rendered into a
  // funnel set up from the options and then by Configure, Output called on the funnel
  // afterwards. False (nothing called) for a page without dictionary or content.
  // The renderer reads the page's content streams as the check for content read them,
  // from the page's temporary structure: kept in the reader's cache they would stay
  // with the document for every page read.
  bool RenderPage(TPDFIndRef* PageRef, const TZEVExtractionOptions& ExtractOptions,
                  const std::function<void(TPDFTextFunnel&)>& Configure,
                  const std::function<void(TPDFTextFunnel&)>& Output);
  bool IsEncrypted() const;
  // The index in FNewObjects of the replacement for ObjNum, -1 when there is none.
  int32_t ReplacementIndex(int32_t ObjNum) const;

  std::unordered_map<int32_t, int32_t> FNewObjIndex;
  std::unordered_set<const TPDFIndRef*> FHandedOutPages;
  // The storage of the funnel that rendered the last page, for the next page's funnel.
  std::unique_ptr<TPDFTextFunnel> FSpareFunnel;
  // The page object asked for last (its number, the object, nullptr for none), parsed
  // into a structure of its own. Kept in the reader's cache, every page's dictionary
  // would stay with the document; this one goes when another page is asked for.
  std::unique_ptr<TPDFStructure> FPageStructure;
  int32_t FPageObjNum = 0;
  TPDFObject* FPageObject = nullptr;
  // The page the walk counted last, parsed as PageObject parses it, for PageObject.
  std::unique_ptr<TPDFStructure> FCountedPage;
  int32_t FCountedPageNum = 0;
  TPDFObject* FCountedPageObject = nullptr;
  // HeldForPage's objects, by number, and how often it refused one.
  std::unique_ptr<TPDFStructure> FPageUnkept;
  std::unordered_map<int32_t, TPDFObject*> FPageUnkeptByNumber;
  int64_t FPageHoldingsRefused = 0;
  // ReachablePageCount, once it was needed; -1 before.
  int32_t FReachablePages = -1;
  // What the walk by the counts learned of the tree, made when first needed and dropped
  // when an object is replaced (PageTreeCounts makes it).
  std::unique_ptr<TPageTreeCounts> FPageTreeCounts;
  TPageTreeCounts& PageTreeCounts();
  int64_t FKidsVisited = 0;
  // What GetPageInheritedValue found from the nodes it went through, by the name asked
  // for and the node; dropped when an object is replaced.
  std::map<std::pair<std::string, bool>, std::unordered_map<const TPDFDictionary*, TPDFObject*>> FInheritedFromNodes;
  int64_t FParentsVisited = 0;
  int64_t FFontNamesCompared = 0;
};

class TRevuzIZOLink {
 public:
  // Opens a caller's stream (it stays the caller's).
  TRevuzIZOLink(TZEVStream& InputStream, const std::u16string& Password);
  // Opens a file; read-only, or read-write falling back to read-only.
  TRevuzIZOLink(const std::u16string& InputFile, const std::u16string& Password, bool ReadOnly);
  ~TRevuzIZOLink();
  TRevuzIZOLink(const TRevuzIZOLink&) = delete;
  TRevuzIZOLink& operator=(const TRevuzIZOLink&) = delete;

  std::unique_ptr<TRevuzIZOReader> FReader;
  std::unique_ptr<TRevuzIZOInfo> FInfo;
  std::unique_ptr<TRevuzIZODocument> FDoc;
  // The file is open and usable.
  bool FOkay = false;
  std::unique_ptr<TZEVStream> FInputStream;
  // A read-write request fell back to read-only.
  bool FReadOnlyAccess = false;
  TRevuzIZOOpenProblem FOpenProblem = opNone;

 private:
  // Steps from the reader on, over Stream; exceptions are the caller's.
  void OpenStream(TZEVStream& Stream, const std::u16string& Password);
  void Open(TZEVStream& Stream, const std::u16string& Password);
};

}  // namespace pdfengine
