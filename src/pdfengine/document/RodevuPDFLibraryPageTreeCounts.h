// What the walk of the page tree by its /Count values learned of the nodes it went
// through, kept while the document's objects stay as they are: each node parsed once,
// each /Kids array resolved once, and for each array the running page counts of its
// kids as far as a walk has counted them. A walk then finds the kid at which the count
// reaches its page by a search among the kids already counted: the pages of a node of
// many kids, asked for one by one in any order, cost each kid one count in all, not a
// count from the node's first kid for every page.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pdfengine/reader/RodevuPDFLibraryStructure.h"

namespace pdfengine {

class TPageTreeCounts {
 public:
  // The document's object of a number, parsed into Structure.
  using TObjectSource = std::function<TPDFObject*(int32_t ObjectNumber, TPDFStructure* Structure)>;
  // The page count of a kid, and whether it is a page.
  using TKidCounter = std::function<int64_t(TPDFObject* Kid, bool& KidIsPage)>;

  explicit TPageTreeCounts(TObjectSource Source) : FSource(std::move(Source)) {}
  TPageTreeCounts(const TPageTreeCounts&) = delete;
  TPageTreeCounts& operator=(const TPageTreeCounts&) = delete;

  // The object of a node's number, parsed once.
  TPDFObject* Node(int32_t ObjectNumber);
  // Value as an array, one reference resolved; an array object is parsed once.
  TPDFArray* Array(TPDFObject* Value);

  struct TReached {
    int32_t Kid = -1;     // its position in the array
    int64_t Before = 0;   // the page counts of the kids before it, added up
    int64_t Count = 0;    // its own page count
    bool IsPage = false;
  };
  // The first kid of Kids at which the running total of the kids' page counts reaches
  // Need; false when the total never does or Need is below 1 (no kid counted then).
  // Kids not counted before are counted by CountKid in order, as far as needed. Every
  // kid counted and every counted kid compared in the search adds one to Visits.
  bool FirstReaching(const TPDFArray& Kids, int64_t Need, const TKidCounter& CountKid, TReached& Found,
                     int64_t& Visits);

 private:
  // The kids of one array counted so far, from its first. A /Count may be negative, so
  // the totals may fall; their running maximum reaches a number first where the totals
  // do, and rises steadily, so it can be searched.
  struct TCounted {
    std::vector<int64_t> Totals;
    std::vector<int64_t> Highest;
    std::vector<bool> IsPage;
  };

  TObjectSource FSource;
  // Holds the nodes and the arrays parsed.
  TPDFStructure FStructure;
  std::unordered_map<int32_t, TPDFObject*> FNodes;
  std::unordered_map<int32_t, TPDFArray*> FArrays;
  std::unordered_map<const TPDFArray*, TCounted> FCounted;
};

}  // namespace pdfengine
