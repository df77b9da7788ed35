#pragma once
// Keyword tests. A keyword list is one text of comma-separated items, usually each in
// double quotes ("BILL PAY","REF"). Value and items are normalised before they are
// compared, so blanks and points inside an item do not count.

#include <string>

#include "rtl/StringList.h"

class TMatchHelper {
 public:
  // True when an item of the list occurs in the normalised value; with
  // HastoStartWith it must occur at its start, with HasToBeExact it must equal it.
  // ExtraValue (upper-cased only) is tried as one more item when not empty.
  static bool Match(const std::u16string& sValue, const std::u16string& MatchesAsString,
                    bool HasToBeExact = false, bool HastoStartWith = false,
                    const std::u16string& ExtraValue = std::u16string());

  // Index of the first line of `list` that matches, or -1. Lines held by ExcludeList
  // and lines matching NegativeMatch are skipped; a "#<number>" suffix is ignored for
  // the test. Unless `dry`, the matching line (upper-cased) is added to ExcludeList so
  // that the next search with the same exclude list passes over it.
  static int MatchList(const rtl::TStringList& list, const std::u16string& MatchesAsString,
                       bool HasToBeExact = false, bool HastoStartWith = false,
                       const std::u16string& ExtraValue = std::u16string(),
                       rtl::TStringList* ExcludeList = nullptr,
                       const std::u16string& NegativeMatch = std::u16string(),
                       bool NegativeMatchStart = false, bool dry = false);

  // The value as Match compares it (exposed for callers that test many lists).
  static std::u16string NormalizeValue(const std::u16string& sValue);
};
