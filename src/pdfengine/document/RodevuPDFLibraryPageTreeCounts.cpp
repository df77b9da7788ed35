/*
 * Counts the pages under each kid of a page tree's /Kids arrays only as far as a lookup needs, and
 * keeps those counts per array so that later lookups resume instead of counting again.
 * FirstReaching finds the kid by trying the one after its last hit, or by a binary search over the
 * running maximum of the totals. TWalkPath keeps the nodes the last walk went down through, each
 * with the pages it covers. Copy keeps copies of kids within a value budget.
 */
#include "pdfengine/document/RodevuPDFLibraryPageTreeCounts.h"

#include <algorithm>
#include <limits>

namespace pdfengine {

bool TPageTreeCounts::FirstReaching(const TPDFArray& Kids, int64_t Need, const TKidCounter& CountKid,
                                    TReached& Found, int64_t& Visits) {
  // A need below 1 matches no kid, and returning here means CountKid is never called for it.
  if (Need < 1) return false;
  TCounted& counted = FCounted[&Kids];
  const size_t kids = static_cast<size_t>(std::max(Kids.GetCount(), 0));
  // More totals than kids cannot describe this array as it stands, so the counting starts over
  // from its first kid.
  if (counted.Totals.size() > kids) counted = {};
  // Pages asked for one after another are found at the kid after the one found last:
  // it is the first to reach the need when the kids before it do not (the highest
  // totals rise steadily), without a search among the kids counted.
  size_t at = static_cast<size_t>(counted.LastFound + 1);
  bool following = false;
  // The kid after the last hit is taken only when the highest total before it is short of Need and
  // its own highest, if counted, reaches Need; otherwise the search decides.
  if (at <= counted.Totals.size() && at < kids && (at == 0 || (++Visits, counted.Highest[at - 1] < Need)))
    following = at == counted.Totals.size() || (++Visits, counted.Highest[at] >= Need);
  if (!following)
    at = static_cast<size_t>(std::partition_point(counted.Highest.begin(), counted.Highest.end(),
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
    // Counts 5, -2, 3 give totals 5, 3, 6 and highest 5, 5, 6, so Need 4 finds kid 0, the first
    // place where the totals reach it.
    counted.Highest.push_back(at == 0 ? total : std::max(counted.Highest.back(), total));
    counted.IsPage.push_back(isPage);
    if (total < Need) ++at;
  }
  if (at == counted.Totals.size()) return false;
  counted.LastFound = static_cast<int32_t>(at);
  Found.Kid = static_cast<int32_t>(at);
  Found.Before = at == 0 ? 0 : counted.Totals[at - 1];
  Found.Count = counted.Totals[at] - Found.Before;
  Found.IsPage = counted.IsPage[at];
  // Counts 3, 0, 5 with Need 4 give kid 2, Before 3, Count 5, Above 3, UpTo 8.
  Found.Above = at == 0 ? 0 : std::max<int64_t>(0, counted.Highest[at - 1]);
  Found.UpTo = counted.Highest[at];
  return true;
}

const TPageTreeCounts::TWalkPath::TStep& TPageTreeCounts::TWalkPath::ResumeFor(TPDFDictionary* Root,
                                                                               TPDFIndRef* RootRef,
                                                                               int64_t Page, int64_t& Visits) {
  if (FSteps.empty() || FSteps.front().Node != Root || FSteps.front().Ref != RootRef) {
    FSteps.clear();
    FOnPath.clear();
    FSteps.push_back({Root, RootRef, 0, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()});
    if (RootRef) FOnPath.insert(RootRef->ObjNum);
  }
  // Each step's range lies within the one above it, so the steps whose range holds the
  // page are the first ones of the path.
  const auto beyond = std::partition_point(FSteps.begin() + 1, FSteps.end(), [&](const TStep& Step) {
    ++Visits;
    return Step.Above < Page && Page <= Step.UpTo;
  });
  // The numbers of the dropped steps leave FOnPath, so a later Enter may go down to those nodes
  // again.
  for (auto step = beyond; step != FSteps.end(); ++step) FOnPath.erase(step->Ref->ObjNum);
  FSteps.erase(beyond, FSteps.end());
  return FSteps.back();
}

bool TPageTreeCounts::TWalkPath::Enter(TPDFDictionary* Node, TPDFIndRef& Ref, const TReached& Reached) {
  if (FOnPath.contains(Ref.ObjNum)) return false;
  FOnPath.insert(Ref.ObjNum);
  const TStep& above = FSteps.back();
  const int64_t before = above.Before + Reached.Before;
  // The range is shifted by the pages before the node above and clipped to that node's range:
  // above, Before 10 over (10, 20]; kid, Before 3 over (3, 7]; the new step is Before 13 over (13,
  // 17].
  FSteps.push_back({Node, &Ref, before, std::max(above.Above, above.Before + Reached.Above),
                    std::min(above.UpTo, above.Before + Reached.UpTo)});
  return true;
}

TPDFObject* TPageTreeCounts::Copy(int32_t ObjNum, bool Node, const TPDFArray& Kids, int64_t Room) {
  // The array, its items, and the node's dictionary and key.
  if (FCopies.GetObjectCount() + static_cast<int64_t>(Kids.GetCount()) + 3 > Room) return nullptr;
  TPDFArray* kids = FCopies.NewArray();
  kids->ReserveItems(Kids.GetCount());
  for (const TPDFObject* kid : Kids.Items) {
    const TPDFIndRef* ref = ToIndRef(kid);
    // Kids that are not references become nulls, so every kid keeps its position in the array.
    kids->Add(ref ? static_cast<TPDFObject*>(FCopies.NewIndirectRef(ref->ObjNum, ref->GenNum)) : FCopies.NewNull());
  }
  TPDFObject* copy = kids;
  if (Node) {
    TPDFDictionary* node = FCopies.NewDictionary();
    node->Add("Kids", kids);
    copy = node;
  }
  FCopied[ObjNum] = copy;
  return copy;
}

TPDFObject* TPageTreeCounts::Copied(int32_t ObjNum) const {
  const auto found = FCopied.find(ObjNum);
  return found == FCopied.end() ? nullptr : found->second;
}

}  // namespace pdfengine
