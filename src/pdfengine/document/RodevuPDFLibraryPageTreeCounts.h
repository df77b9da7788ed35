// What the walk of the page tree by its /Count values learned of the nodes it went
// through, kept while the document's objects stay as they are (the nodes and their
// /Kids arrays are the document's own cached objects, or the copies of their kids the
// walk keeps where the reader could not keep them): for each array the running page
// counts of its kids as far as a walk has counted them, and the kid found there last. A walk then finds the
// kid at which the count reaches its page at the kid after the one found last, or by a
// search among the kids already counted: the pages of a node of many kids, asked for one
// by one in any order, cost each kid one count in all, not a count from the node's first
// kid for every page.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "pdfengine/reader/RodevuPDFLibraryStructure.h"

namespace pdfengine {

class TPageTreeCounts {
 public:
  // The page count of a kid, and whether it is a page.
  using TKidCounter = std::function<int64_t(TPDFObject* Kid, bool& KidIsPage)>;

  TPageTreeCounts() = default;
  TPageTreeCounts(const TPageTreeCounts&) = delete;
  TPageTreeCounts& operator=(const TPageTreeCounts&) = delete;


  struct TReached {
    int32_t Kid = -1;     // its position in the array
    int64_t Before = 0;   // the page counts of the kids before it, added up
    int64_t Count = 0;    // its own page count
    bool IsPage = false;
    // The needs for which this kid is the first reaching them: above Above, up to UpTo.
    int64_t Above = 0;
    int64_t UpTo = 0;
  };
  // The first kid of Kids at which the running total of the kids' page counts reaches
  // Need; false when the total never does or Need is below 1 (no kid counted then).
  // Kids not counted before are counted by CountKid in order, as far as needed. The kid
  // after the one found last is tried first. Every kid counted and every counted kid
  // compared adds one to Visits.
  bool FirstReaching(const TPDFArray& Kids, int64_t Need, const TKidCounter& CountKid, TReached& Found,
                     int64_t& Visits);

  // The nodes the last walk went down through, from the root. Which kid a walk takes at
  // a node depends only on the page and the pages before the node, so the walks of all
  // the pages in a range come to the same nodes; the next walk starts at the deepest
  // node of the last one that a walk from the root for its page comes to. Pages asked
  // for one after another, in either direction, then cost a step or two each in a tree
  // as deep as it has pages, not a walk down from the root.
  class TWalkPath {
   public:
    struct TStep {
      TPDFDictionary* Node = nullptr;
      TPDFIndRef* Ref = nullptr;  // what named the node; nullptr for a root named by nothing
      int64_t Before = 0;               // the pages before the node
      // The pages whose walk from the root comes to the node: above Above, up to UpTo.
      int64_t Above = 0;
      int64_t UpTo = 0;
    };
    // The step at which the walk for Page goes on, the steps below it dropped; the path
    // starts over at Root when it went down from another. Every step weighed adds one to
    // Visits.
    const TStep& ResumeFor(TPDFDictionary* Root, TPDFIndRef* RootRef, int64_t Page, int64_t& Visits);
    // Goes down from the deepest step to Node, named by Ref, the kid Reached of it;
    // false (nothing changed) when Ref's object is a node of the path already: the kids
    // lead back up, and following them would not end.
    bool Enter(TPDFDictionary* Node, TPDFIndRef& Ref, const TReached& Reached);

   private:
    std::vector<TStep> FSteps;
    std::unordered_set<int32_t> FOnPath;  // the object numbers of the steps' nodes
  };
  TWalkPath& Path() { return FPath; }

  // What the walk keeps of an object numbered ObjNum that the reader could not keep: of
  // a node (Node set), a dictionary of its kids only; of a /Kids array, the array; in
  // both, the references among the kids, the others as nulls. Made once, as long as the
  // copies hold at most Room values (nullptr past it), and kept with the rest: the pages
  // under such a node cost no more than under one the reader keeps.
  TPDFObject* Copy(int32_t ObjNum, bool Node, const TPDFArray& Kids, int64_t Room);
  // The copy made of ObjNum; nullptr when none was.
  TPDFObject* Copied(int32_t ObjNum) const;

 private:
  // The kids of one array counted so far, from its first. A /Count may be negative, so
  // the totals may fall; their running maximum reaches a number first where the totals
  // do, and rises steadily, so it can be searched.
  struct TCounted {
    std::vector<int64_t> Totals;
    std::vector<int64_t> Highest;
    std::vector<bool> IsPage;
    int32_t LastFound = -1;  // the kid the last search found
  };

  std::unordered_map<const TPDFArray*, TCounted> FCounted;
  TWalkPath FPath;
  TPDFStructure FCopies;
  std::unordered_map<int32_t, TPDFObject*> FCopied;
};

}  // namespace pdfengine
