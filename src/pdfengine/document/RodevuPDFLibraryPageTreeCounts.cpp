#include "pdfengine/document/RodevuPDFLibraryPageTreeCounts.h"

#include <algorithm>

namespace pdfengine {

TPDFObject* TPageTreeCounts::Node(int32_t ObjectNumber) {
  const auto known = FNodes.find(ObjectNumber);
  if (known != FNodes.end()) return known->second;
  return FNodes.emplace(ObjectNumber, FSource(ObjectNumber, &FStructure)).first->second;
}

TPDFArray* TPageTreeCounts::Array(TPDFObject* Value) {
  const TPDFIndRef* ref = ToIndRef(Value);
  if (!ref) return ToArray(Value);
  const auto known = FArrays.find(ref->ObjNum);
  if (known != FArrays.end()) return known->second;
  return FArrays.emplace(ref->ObjNum, ToArray(FSource(ref->ObjNum, &FStructure))).first->second;
}

bool TPageTreeCounts::FirstReaching(const TPDFArray& Kids, int64_t Need, const TKidCounter& CountKid,
                                    TReached& Found, int64_t& Visits) {
  if (Need < 1) return false;
  TCounted& counted = FCounted[&Kids];
  const size_t kids = static_cast<size_t>(std::max(Kids.GetCount(), 0));
  if (counted.Totals.size() > kids) counted = {};
  size_t at = static_cast<size_t>(
      std::partition_point(counted.Highest.begin(), counted.Highest.end(),
                           [&](int64_t Highest) {
                             ++Visits;
                             return Highest < Need;
                           }) -
      counted.Highest.begin());
  while (at == counted.Totals.size() && at < kids) {
    ++Visits;
    bool isPage = false;
    const int64_t total = (at == 0 ? 0 : counted.Totals.back()) +
                          CountKid(Kids.GetItem(static_cast<int32_t>(at)), isPage);
    counted.Totals.push_back(total);
    counted.Highest.push_back(at == 0 ? total : std::max(counted.Highest.back(), total));
    counted.IsPage.push_back(isPage);
    if (total < Need) ++at;
  }
  if (at == counted.Totals.size()) return false;
  Found.Kid = static_cast<int32_t>(at);
  Found.Before = at == 0 ? 0 : counted.Totals[at - 1];
  Found.Count = counted.Totals[at] - Found.Before;
  Found.IsPage = counted.IsPage[at];
  return true;
}

}  // namespace pdfengine
