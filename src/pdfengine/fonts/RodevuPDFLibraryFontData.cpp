/*
 * Finds a numbered built-in resource by binary search over the table sorted by number, and
 * inflates it whole.
 */
#include "pdfengine/fonts/RodevuPDFLibraryFontData.h"

#include <algorithm>

#include "pdfengine/reader/RodevuPDFLibraryFlate.h"

namespace pdfengine {

std::string_view GetResourceData(int32_t Number) {
  const auto* begin = std::begin(fontdata::kResources);
  const auto* end = std::end(fontdata::kResources);
  // lower_bound needs kResources sorted by Number and returns the first entry not below it, so a
  // missing number needs the equality check next.
  const auto* found = std::lower_bound(
      begin, end, Number, [](const fontdata::TResourceEntry& e, int32_t n) { return e.Number < n; });
  if (found == end || found->Number != Number) return {};
  return {found->Data, static_cast<size_t>(found->Length)};
}

std::string InflateResource(int32_t Number) {
  const std::string_view data = GetResourceData(Number);
  // An absent resource is returned empty without inflating.
  if (data.empty()) return {};
  return InflateStr(std::string(data));
}

}  // namespace pdfengine
