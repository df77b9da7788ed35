/*
 * Turns raw statement texts into payee names and check numbers, and swaps transaction fields.
 * CleanupPayee runs a pipeline: it cleans characters, drops memo lead phrases and edge dates, then
 * cuts card and transfer phrases together with the references after them. It then drops words that
 * are not names, then reference numbers, commas, dashes and extra blanks. After each cutting step
 * an empty result is replaced by the last non-empty text, so a non-empty input never yields an
 * empty payee. ExtractCheckFromMemo looks for a check word followed by a non-zero integer.
 * RemapTransaction reassigns fields from a snapshot taken before any change.
 */
#include "transactions/ParserCommons.h"

#include <algorithm>
#include <vector>

#include "rtl/Numbers.h"
#include "rtl/Strings.h"
#include "transactions/DateHelper.h"
#include "transactions/MatchHelper.h"
#include "transactions/ParsedTransaction.h"

using rtl::Copy;
using rtl::CopyFrom;
using rtl::Pos;

namespace {

// Phrases of card and transfer descriptions that precede the payee; each is cut
// together with the numbers, times and codes that follow it.
const char16_t* const kPayeePhrases[] = {
    u"REF NO", u"PURCHASE-VISA", u"VISA DDA PUR AUT",
    u"VISA DDA REF AUT", u"VISA DDA PUR", u"VISA DDA REF",
    u"ACH DEPOSIT", u"ACH DEBITT", u"TELLER DEPOSIT",
    u"MOBILE DEPOSIT", u"CASH WITHDRAWAL", u"DDA WITHDRAW AUT",
    u"DDA PURCHASE AUT", u"VISA DEBIT AUTHORIZATION EXPIRED", u"VISA DEBIT AUTHORIZATION",
    u"VISA DEBIT PURCHASE", u"VISA DEBIT AUTH REVERSAL EXPIRED", u"ONLINE BANKING PAYMENT",
    u"ONLINE BANKING INTERAC PURCHASE", u"ONLINE BANKING PURCHASE", u"ONLINE BANKING 3RD PARTY DEPOSIT",
    u"ONLINE BANKING THIRD PARTY DEPOSIT", u"CONTACTLESS INTERAC PURCHASE", u"INTERAC PURCHASE",
    u"DEBIT CARD PURCHASE, AUT", u"DEBIT CARD PAYMENT, AUT", u"DEBIT CARD PURCHASE",
    u"PENDING DEBIT PIN PURCHASE", u"PENDING MOBILE WALLET AUTHORIZATION", u"PENDING MOBILE WALLET PURCHASE",
    u"MOBILE PURCHASE SIGN BASED", u"MOBILE PURCHASE", u"DEBIT POS, AUT",
    u"DIRECT DEPOSIT", u"RETURNED MERCHANDISE", u"POS PURCHASE RECORD NO",
    u"POS PURCHASE W/PIN RECORD NO", u"POS PURCHASE", u"CHECK CRD PURCHASE",
    u"RECURRING CARD PURCHASE", u"CARD PURCHASE RETURN", u"CARD PURCHASE",
    u"PAYPAL TRANSFER", u"ONLINE TRANSFER FROM", u"ONLINE TRANSFER TO",
    u"ONLINE TRANSFER", u"ONLINE PURCHASE", u"RECURRING TRANSFER FROM",
    u"RECURRING TRANSFER TO", u"ONLINE WIRE TRANSFER VIA", u"KARTU DEBIT",
    u"TRSF E-BANKING DB", u"REF. NO.", u"ABM DEPOSIT",
    u"ABM WITHDRAWAL", u"XXXXXX", u"DBT CRD",
    u"CARD NO", u"DEPOSIT", u"MACH ID",
    u"CHECKCARD", u"NO.", u"AUT",
    u"AT ", u"JAN", u"FEB",
    u"MAR", u"APR", u"MAY",
    u"JUN", u"JUL", u"AUG",
    u"SEP", u"OCT", u"NOV",
    u"DEC", u"EUR", u"MYR",
    u"GBP", u"KRW", u"USD",
    u"AUD", u"?MCC=", u"REF",
};

// Words that are never part of a payee name.
const char16_t* const kPayeeRemovals[] = {
    u"*", u"VISA DDA REF AUT", u"VISA DDA PUR AUT",
    u"VISA DDA PUR", u"DDA PURCHASE AUT", u"DDA WITHDRAW AUT",
    u"DDA WITHDRAW", u"DDA PURCHASE", u"CCD DEBIT",
    u"WITHDRAWAL DEBIT CARD VISA CHECK", u"RECURRING WITHDRAWAL", u"CCD DEPOSIT",
    u"CCD DEBIT", u"ACH DEBIT", u"ACH CREDIT",
    u"POS DEBIT", u"ACH ELECTRONIC DEBIT", u"ACH ELECTRONIC CREDIT",
    u"Bill Payment", u"Incoming wire Transfer", u"Incoming Wire Transactions",
    u"Wire From", u"ELECTRONIC PMT-WEB", u"eTransfer Debit",
    u"Store Purchase", u"DEBIT CARD PURCHASE", u"CARD PURCHASE RETURN",
    u"CARD PURCHASE", u"DEBIT PIN PURCHASE", u"ACH PMT",
    u"Pending DEBIT PURCHASE", u"DIRECT DEBIT", u"PENDING AUTHORIZATION",
    u"PENDING DEBIT PIN PURCHASE", u"PENDING PIN PURCHASE", u"PENDING MOBILE WALLET AUTHORIZATION",
    u"ACB CREDIT", u"IBANK PAYMENT TO ABSA BANK", u"LOAN PAYMENT",
    u"CREDIT TRANSFER", u"PAYMENT RECEIVED", u"PAYMENT FROM",
    u"PAYMENT TO", u"CHECKCARD", u"CKCD",
    u"XXXX", u"DEBIT", u"CARD",
    u"PURCHASE", u"OUTWARD", u"INWARD",
    u"RECEIVED", u")))",
};

// Lead phrases that CleanupMemoForPayee removes wherever they occur, ignoring case.
const char16_t* const kMemoLeadPhrases[] = {
    u"On-line Banking bill payment to", u"DIRECT DEBIT PAYMENT TO",
    u"BILL PAYMENT TO", u"TRANSFER REFERENCE",
    u"CARD PAYMENT TO", u"BILL PAYMENT VIA FASTER PAYMENT TO",
    u"Direct Debit to", u"Credit Payment to",
    u"Debit Card Purchase at", u"Debit Card Purchase,",
    u"Online Bill Payment,", u"^",
};

// Tried in this order; once a word is found, later words are searched only in the text after it.
const char16_t* const kCheckWords[] = {u"CHECK", u"CHEQUE", u"CHQ", u"CHK"};

std::u16string RemoveIgnoringCase(const std::u16string& s, std::u16string_view what) {
  return rtl::StringReplace(s, what, u"", rtl::rfReplaceAll | rtl::rfIgnoreCase);
}


// Characters taken after a phrase: separators, digits, the A/P of a time such as
// 10:30P and the letter that starts a code such as X1234.
size_t TakenAfterPhrase(const std::u16string& text, size_t start) {
  // Reads past the end as 0, so a letter that ends the text never counts as followed by a blank.
  auto at = [&](size_t i) -> char16_t { return i < text.size() ? text[i] : 0; };
  size_t k = start;
  while (k < text.size()) {
    const char16_t c = text[k];
    // Digits and separators are always taken; letters only by the two rules below.
    bool take = rtl::IsDigit(c) || std::u16string_view(u" #,-./:").find(c) != std::u16string_view::npos;
    // A letter right after the phrase ends the run at zero, which CutPhrases reads as no match.
    if (!take && k > start) {
      const char16_t prev = text[k - 1], next = at(k + 1);
      // The A or P of a time follows a non-blank and precedes a blank; "10:30P " takes the P, but
      // "10:30P" at the end of the text does not.
      if ((c == u'A' || c == u'P' || c == u'a' || c == u'p') && prev != u' ' && next == u' ')
        take = true;
      else if (rtl::IsAsciiLetter(c) && prev == u' ' && rtl::IsDigit(next))
        take = true;
    }
    if (!take) break;
    ++k;
  }
  return k - start;
}

std::u16string CutPhrases(std::u16string text) {
  for (const char16_t* phrase : kPayeePhrases) {
    const std::u16string_view p(phrase);
    // Upper-cased again for each phrase because the text shrinks after each cut; only the first
    // occurrence of a phrase is cut.
    const size_t at = rtl::AsciiUpperCase(text).find(p);
    if (at == std::u16string::npos) continue;
    const size_t start = at + p.size();
    const size_t taken = TakenAfterPhrase(text, start);
    // A phrase inside a word is left alone, e.g. "MAR" in "WALMART", because the next character is
    // the letter T.
    if (taken == 0) continue;
    size_t end = start + taken;
    // Example: "POS PURCHASE 1234 AT WALMART  55" matches "POS PURCHASE"; " 1234 " is taken, then
    // the case-sensitive "AT ", which leaves " WALMART  55".
    if (text.compare(end, 3, u"AT ") == 0) end += 3;
    text = text.substr(0, at) + u" " + text.substr(end);
  }
  return text;
}

std::u16string RemoveNonNames(std::u16string text) {
  for (const char16_t* word : kPayeeRemovals) {
    // Removing PURCHASE from the word PURCHASES would leave a stray S.
    if (std::u16string_view(word) == u"PURCHASE" && TMatchHelper::Match(text, u"\"PURCHASES\""))
      continue;  // the word PURCHASES stays
    // Removal is case-insensitive and follows array order, so longer phrases such as "DEBIT CARD
    // PURCHASE" go before their parts "DEBIT", "CARD" and "PURCHASE".
    text = RemoveIgnoringCase(text, word);
  }
  return text;
}

// After the first word, digit runs of three or more characters that end at a blank
// or comma, and any digit run that ends the text, are references, not names.
std::u16string RemoveNumbers(std::u16string text) {
  // Characters in the first word (up to the first blank or comma) never count, so a name that
  // starts with digits keeps them.
  bool pastFirstWord = false;
  size_t stretchStart = std::u16string::npos, stretchEnd = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u' ' || c == u',') {
      if (stretchStart != std::u16string::npos) {
        // The stretch runs from its first digit, "-" or "/" to its last; "SHOP 12 ST" keeps 12,
        // while "SHOP 1234, X" loses 1234.
        if (stretchEnd - stretchStart + 1 >= 3) {
          text.erase(stretchStart, stretchEnd - stretchStart + 1);
          // The loop's increment then steps past the separator, which has moved to this index.
          i = stretchStart;  // the blank or comma, now here
        }
        stretchStart = std::u16string::npos;
      }
      pastFirstWord = true;
    } else if (pastFirstWord && (rtl::IsDigit(c) || c == u'-' || c == u'/')) {
      if (stretchStart == std::u16string::npos) stretchStart = i;
      stretchEnd = i;
    }
  }
  // A trailing run of any length is removed, e.g. "WALMART  55" becomes "WALMART  ".
  if (stretchStart != std::u16string::npos && stretchEnd + 1 == text.size())
    text.erase(stretchStart);
  return text;
}

// An empty result falls back to the last text that was not empty.
void KeepOrFallBack(std::u16string& text, std::u16string& fallback) {
  text = rtl::Trim(text);
  if (text.empty()) text = fallback;
  // The fallback follows the latest non-empty text, so a later empty step returns to it rather
  // than to the start.
  fallback = text;
}

}  // namespace

std::u16string CollapseBlanks(std::u16string s) {
  // Only a blank that follows a blank is dropped; other repeated characters stay.
  const auto end = std::unique(s.begin(), s.end(), [](char16_t a, char16_t b) { return a == u' ' && b == u' '; });
  s.erase(end, s.end());
  return s;
}

std::u16string CleanupText(const std::u16string& s) {
  std::u16string out = s;
  for (auto& c : out) {
    if (c == 0x00B7 || c == 0x2022)
      c = u'-';
    else if (c == 0x2018)
      c = u'\'';
  }
  return out;
}

std::u16string CleanText(const std::u16string& s) {
  std::u16string out;
  for (char16_t c : s)
    if (!rtl::IsDigit(c) && std::u16string_view(u"-/,. ").find(c) == std::u16string_view::npos)
      out.push_back(c);
  return out;
}

std::u16string CleanupMemoForPayee(const std::u16string& s) {
  // The text is upper-cased once, and again only after a phrase was found in it.
  static const std::vector<std::u16string> upperLeads = [] {
    std::vector<std::u16string> out;
    for (const char16_t* lead : kMemoLeadPhrases) out.push_back(rtl::UpperCase(lead));
    return out;
  }();
  std::u16string t = s;
  std::u16string upper = rtl::UpperCase(t);
  for (size_t k = 0; k < upperLeads.size(); ++k) {
    // Lookup uses the upper-cased copy; the removal ignores case on the original, which keeps its
    // casing.
    if (upper.find(upperLeads[k]) == std::u16string::npos) continue;
    t = RemoveIgnoringCase(t, kMemoLeadPhrases[k]);
    upper = rtl::UpperCase(t);
  }
  rtl::ReplaceIn(t, u"#", u" ");
  t = rtl::Trim(t);
  const int b = Pos(u" ", t);
  // Pos and Copy count from 1. A first word of eight or more characters that reads as a date is
  // dropped, together with its blank.
  if (b >= 9 && TDateHelper::IsDate(Copy(t, 1, b - 1), false)) t = CopyFrom(t, b + 1);
  const int n = static_cast<int>(t.size());
  // A blank followed by exactly ten final characters that read as a date: those eleven characters
  // are cut.
  if (n >= 12 && t[static_cast<size_t>(n - 11)] == u' ' &&
      TDateHelper::IsDate(CopyFrom(t, n - 9), false))
    t = Copy(t, 1, n - 11);
  return rtl::Trim(t);
}

std::u16string CleanupPayee(const std::u16string& s) {
  std::u16string text = CleanupMemoForPayee(CleanupText(s));
  // When cleanup leaves nothing, the raw text is returned unchanged.
  if (text.empty()) return s;
  // For loan-payment texts, an emptied result falls back to the whole raw text rather than the
  // cleaned one.
  std::u16string fallback =
      rtl::StartsStr(u"LOAN PAYMENT NO", rtl::UpperCase(s)) ? s : text;

  text = CutPhrases(std::move(text));
  KeepOrFallBack(text, fallback);
  text = RemoveNonNames(std::move(text));
  KeepOrFallBack(text, fallback);

  // Can remain after CutPhrases when a phrase was followed directly by "AT ".
  if (rtl::StartsStr(u"AT ", text)) text.erase(0, 3);
  if (rtl::StartsStr(u",", text)) text.erase(0, 1);
  text = RemoveNumbers(std::move(text));

  text = rtl::Trim(rtl::ReplaceAll(text, u",", u" "));
  while (rtl::StartsStr(u"-", text)) text.erase(0, 1);
  text = rtl::Trim(CollapseBlanks(std::move(text)));
  if (rtl::EndsStr(u"-", text)) text.pop_back();
  text = rtl::Trim(text);
  return text.empty() ? fallback : text;
}

std::u16string CleanUpCheck(const std::u16string& s) {
  std::u16string t = rtl::Trim(s);
  rtl::ReplaceIn(t, u"*", u"");
  // Removes every " T" regardless of case; the search only skips that work when there is no T at
  // all.
  if (t.find_first_of(u"Tt") != std::u16string::npos) t = RemoveIgnoringCase(t, u" T");
  for (auto mark : {u"^", u"<", u">", u"|", u"\u2022"}) rtl::ReplaceIn(t, mark, u"");
  return rtl::Trim(t);
}

std::u16string ExtractCheckFromMemo(const std::u16string& memo) {
  std::u16string m = rtl::UpperCase(memo);
  // Pos counts from 1, so > 0 means found; a memo that speaks of something "for" checks gives no
  // number.
  if (Pos(u" FOR CHE", m) > 0) return std::u16string();
  // Longer words go first so that "NUMBER" is not cut into "NUM" plus "BER"; each is replaced
  // wherever it occurs, even inside words.
  for (auto word : {u"NUMBER", u"NBR", u"NUM", u"NO", u".", u",", u"#", u":", u"-", u"/"})
    rtl::ReplaceIn(m, word, u" ");
  std::u16string result;
  for (const char16_t* word : kCheckWords) {
    const int p = Pos(word, m);
    if (p == 0) continue;
    // Example: "Check No. 1234" becomes "CHECK    1234" after the replacements; CHECK is found at
    // 1, and what follows is trimmed to "1234".
    m = rtl::Trim(CopyFrom(m, p + static_cast<int>(std::u16string_view(word).size())));
    const int b = Pos(u" ", m);
    const std::u16string candidate = b > 0 ? Copy(m, 1, b - 1) : m;
    int number = 0;
    // A zero or non-integer token moves on to the next check word.
    if (rtl::TryStrToInt(candidate, number) && number != 0) {
      result = candidate;
      break;
    }
  }
  return CleanUpCheck(result);
}

void RemapTransaction(TParsedTransaction* T, unsigned char PayeeAs, unsigned char MemoAs,
                      unsigned char CheckAs, unsigned char CategoryAs) {
  // A null transaction is ignored.
  if (!T) return;
  // Taken before any setter runs, so swapped codes such as payee 2 and memo 3 each read the
  // original values; the fifth entry serves code 5.
  const std::u16string before[] = {T->CheckNum(), T->Memo(), T->Payee(), T->RawCategory(), u""};
  auto chosen = [&](unsigned char code) -> const std::u16string* {
    return code >= 1 && code <= 5 ? &before[code - 1] : nullptr;
  };
  if (auto v = chosen(PayeeAs)) T->SetPayee(*v);
  if (auto v = chosen(MemoAs)) T->SetMemo(*v);
  if (auto v = chosen(CheckAs)) T->SetCheckNum(*v);
  if (auto v = chosen(CategoryAs)) T->SetRawCategory(*v);
}
