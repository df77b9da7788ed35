// The walk's decisions on tables: where one ends and the next begins (section titles,
// totals, summaries, a second header, a gap), what kind of table it is, and which words
// start rows, under a found header or under one made from the row itself.

#include <cstdlib>

#include "pdfstatement/PDFStatementBank.h"
#include "pdfstatement/PDFStatementParser.h"
#include "pdfstatement/PDFStatementWords.h"
#include "pdfstatement/StatementColumnMatches.h"
#include "rtl/Numbers.h"
#include "rtl/Strings.h"
#include "transactions/ParserCommons.h"
#include "transactions/applog.h"

using words::At;
using words::Contains;
using words::Count;
using words::Is;
using words::StartsWith;

namespace {

// Longest text taken for a section title.
constexpr size_t kTitleLength = 40;

// Titles containing either word turn notRates off, which keeps the stop, summary,
// account-information, activity, transfers, withdrawals and deposits rules from acting on them;
// the totals, hard-break and checks rules ignore it.
const char16_t* const kRates = u"\"RATES\",\"TRANSIT\"";
// A title containing one of these, or a noise word, ends a table that already has rows.
const char16_t* const kStopWords =
    u"\"NEW BALANCE\",\"MINIMUM PAYMENT\",\"PAYMENT DUE DATE\",\"AMOUNT PAID\",\"TOTAL DUES\"";
// Titles starting with one of these close the table but keep its title and clear its money flags.
// STATEMENT OF ACCOUNT is also a hard break, but this rule is tried first, so the hard break takes
// it only on bcSmile or when a rates word is present.
const char16_t* const kAccountInformation =
    u"\"STATEMENT DATE\",\"AVERAGE COLLECTED\",\"AVERAGE LENDER\",\"ACCOUNT NUMBER\","
    u"\"CHEQUE ACCOUNT NUMBER\",\"CLASSIC BUSINESS ACC\",\"STATEMENT OF ACCOUNT\","
    u"\"DETAILED STATEMENT\"";
// Checked with no bank or rates exception, once the earlier rules have passed the title by.
const char16_t* const kHardBreaks =
    u"\"CARDHOLDER SUMMARY\",\"SUMMARY THIS PERIOD\",\"STATEMENT OF ACCOUNT\"";

// Built once, on first use; the comma joins two lists of quoted words into one such list.
const std::u16string& StopMatches() {
  static const std::u16string list = NoiseMatches + u"," + kStopWords;
  return list;
}

bool OneOf(int value, std::initializer_list<int> values) {
  for (int v : values)
    if (v == value) return true;
  return false;
}

// Spots a withdrawals or checks title printed beside a deposits title.
bool StartsWithdrawalsOrChecks(const std::u16string& s) {
  return StartsWith(s, WithdrawalsSectionMatches) || StartsWith(s, ChecksSectionMatches);
}

}  // namespace

// A balance listing is a table of all transactions that already holds rows and whose header has a
// Balance cell.
bool TPDFStatementParser::IsBalanceListing(const TCompleteTable& table) {
  return table.alltransactions && !table.Lines.empty() && table.Header.HasText(u"Balance", -1);
}

// After a balance listing, withdrawals and checks tables opened by a title are marked skip, as are
// rows under an artificial header and a found header without a Balance cell.
bool TPDFStatementParser::EarlierBalanceListing() const {
  return BalanceListingClosed || (CurrentTable != nullptr && IsBalanceListing(*CurrentTable));
}

// Needs both CurrentTable and LastGoodTable. A table without a title borrows the title and kind of
// the last table that had one.
void TPDFStatementParser::TakeOverLastGoodTable() {
  CurrentTable->HeaderText = LastGoodTable->HeaderText;
  // The marks of the table's own rows still tell which amounts are money in and out.
  CurrentTable->debits = LastGoodTable->debits || CurrentTable->DebitMarks;
  CurrentTable->credits = LastGoodTable->credits || CurrentTable->CreditMarks;
  CurrentTable->checks = LastGoodTable->checks;
}

// Acts only at the first element of each page after the first, and not in a skipped table. If any
// element but the page's last is a date, the table closes keeping its header and title, so this
// page's rows go on under them; otherwise it closes with neither.
void TPDFStatementParser::PageTopSwitch(TPage& page, int i, bool firstPage) {
  if (firstPage || i != 0 || CurrentTable->skip) return;
  bool dates = false;
  // The scan stops at the first date found.
  for (int k = i; k < Count(page) - 1 && !dates; ++k) dates = At(page, k)->isDate();
  if (dates) {
    FlushTable(true, CurrentTable->HeaderText, false);
  } else {
    FlushTable(false, u"", false);
  }
}

// Joins a title split into two or three words on one line into the element at i. Each part must be
// text on the same Top and no sure header word. The parts are concatenated without spaces and must
// stay under 40 characters, so parts of 25 and 20 are never joined. A third part is taken only if
// all three still fit.
void TPDFStatementParser::AssembleTitle(TPage& page, int i) {
  TTextElement* t = At(page, i);
  const TTextElement* u = At(page, i + 1);
  const TTextElement* v = At(page, i + 2);
  const std::uint8_t bank = static_cast<std::uint8_t>(BankCode());
  const std::u16string& title = CurrentTable->HeaderText;
  std::u16string s = t->Value();
  if (u == nullptr || !u->isText() || u->Top != t->Top || !t->isText() ||
      HeaderMatchSure(t, u, bank, title) || HeaderMatchSure(u, nullptr, bank, title) ||
      (s + u->Value()).size() >= kTitleLength) {
    return;
  }
  s += u->Value();
  if (v != nullptr && v->isText() && v->Top == t->Top && !HeaderMatchSure(v, nullptr, bank, title) &&
      (s + v->Value()).size() < kTitleLength) {
    s += v->Value();
  }
  // The joined text must hold a section title. One that names both deposits and withdrawals is
  // left unjoined.
  if (!Contains(s, SectionTitleMatches) ||
      (Contains(s, DepositsSectionMatches) && Contains(s, WithdrawalsSectionMatches))) {
    return;
  }
  // Join merges i+1 into t; the next element then sits at i+1 and is joined too when it is on the
  // same line.
  words::Join(page, t, i + 1);
  u = At(page, i + 1);
  if (u != nullptr && u->isText() && u->Top == t->Top) words::Join(page, t, i + 1);
}

// A title must be text, must not lie right of the header's right edge when there is one, and must
// pass TextOnlyOnLine. On bcTdCanada and bcRbcCard this is always false, so TitleRules never runs
// there.
bool TPDFStatementParser::TitleAloneOnLine(TPage& page, int i) const {
  const TTextElement* t = At(page, i);
  if (!t->isText()) return false;
  if (CurrentTable->Header.Right > 0 && CurrentTable->Header.Right < t->Left) return false;
  if (BankCode() == bcTdCanada || BankCode() == bcRbcCard) return false;
  if (!TTextElement::TextOnlyOnLine(t, i, page)) return false;
  const TTextElement* u = At(page, i + 1);
  if (i > 0 && u != nullptr) {
    // Two titles printed side by side switch no table.
    if (StartsWithdrawalsOrChecks(u->Value()) && StartsWith(t->Value(), DepositsSectionMatches))
      return false;
    if (StartsWithdrawalsOrChecks(t->Value()) &&
        StartsWith(At(page, i - 1)->Value(), DepositsSectionMatches)) {
      return false;
    }
  }
  return true;
}

// Handles one element in four steps. It joins a split title, closes the table on a second sure
// header, applies the title rules when the element stands alone, and finally looks for rows under
// a header or without one.
TPDFStatementParser::Step TPDFStatementParser::SectionsAndRows(TPage& page, int& i) {
  AssembleTitle(page, i);
  const TTextElement* t = At(page, i);
  const TTextElement* u = At(page, i + 1);
  const std::uint8_t bank = static_cast<std::uint8_t>(BankCode());
  // Two sure header words in a row, while a header is already found, start a new table under the
  // same title with a fresh header; bcTdCanada is exempt.
  if (CurrentTable->HeaderFound() && BankCode() != bcTdCanada && u != nullptr &&
      HeaderMatchSure(t, u, bank, CurrentTable->HeaderText) &&
      HeaderMatchSure(u, nullptr, bank, CurrentTable->HeaderText)) {
    FlushTable(false, CurrentTable->HeaderText, false);
    applog::log(u"non td new header found flush");
  }
  if (TitleAloneOnLine(page, i)) {
    const Step step = TitleRules(page, i);
    if (step != Step::Go) return step;
  }
  return CurrentTable->HeaderFound() ? RowsUnderHeader(page, i) : RowsWithoutHeader(page, i);
}

// The first rule that acts decides the step. Totals and stops end the table before the gap test
// runs. A gap then closes the table, keeping its header, before the rules that open a new one.
// Checks return Jump with i moved below the title; check images abandon the page; Go lets the
// element be read as a row.
TPDFStatementParser::Step TPDFStatementParser::TitleRules(TPage& page, int& i) {
  TTextElement* t = At(page, i);
  const TTextElement* u = At(page, i + 1);
  const std::u16string& value = t->Value();
  // The first of the three flags is false only when the next element is not text and lies level
  // with or above the title, such as a figure on the title's line. The other two mark a title with
  // no rates word and a title holding a digit.
  const TitleContext c{t,
                       u,
                       At(page, i + 2),
                       static_cast<std::uint8_t>(BankCode()),
                       value,
                       SectionCleanUp(value),
                       u == nullptr || u->isText() || t->Top < u->Top,
                       !Contains(value, kRates),
                       words::HasDigit(value),
                       CurrentTable};
  if (TotalsTitle(c) || TableStop(c)) return Step::Next;
  GapBeforeTitle(c);
  if (SummaryTitle(c) || AccountInformationTitle(c) || ActivityTitle(c) || TransfersTitle(c) ||
      WithdrawalsTitle(c) || HardBreakTitle(c)) {
    return Step::Next;
  }
  if (ChecksTitle(page, i, c)) return Step::Jump;
  if (DepositsTitle(c)) return Step::Next;
  if (CheckImagesTitle(c)) return Step::Abandon;
  return Step::Go;
}

// The flags of a table opened by a title: its rows' amounts are money out (debits), in
// (credits), checks, not transactions (skip), or all of them with a balance.
void TPDFStatementParser::SetTableKind(bool debits, bool credits, bool skip, bool checks) {
  CurrentTable->debits = debits;
  CurrentTable->credits = credits;
  CurrentTable->skip = skip;
  CurrentTable->checks = checks;
  // Clearing alltransactions means a title-opened table is no balance listing until a found header
  // with a Balance cell sets the flag again.
  CurrentTable->alltransactions = false;
}

// Not for bcChase or bcAmericanExpress, and not when a figure follows on the line. The totals text
// becomes the next table's title, and the header is dropped.
bool TPDFStatementParser::TotalsTitle(const TitleContext& c) {
  if (!Contains(c.value, TotalMatches) || c.bank == bcChase || c.bank == bcAmericanExpress ||
      !c.noFigure) {
    return false;
  }
  FlushTable(false, c.value, false);
  applog::log(u"totals");
  return true;
}

bool TPDFStatementParser::TableStop(const TitleContext& c) {
  // A stop word is not acted on while the table has no rows.
  if (!Contains(c.value, StopMatches()) || !c.notRates || c.table->Lines.empty()) return false;
  FlushTable(false, c.value, false);
  applog::log(u"tablestop");
  return true;
}

// A gap of more than two lines before the title closes the table; the next keeps its
// header.
void TPDFStatementParser::GapBeforeTitle(const TitleContext& c) {
  if (c.table->Lines.empty() || c.table->Lines.back()->Texts.empty()) return;
  const TLine* last = c.table->Lines.back();
  // For example, take a last row with bottom 500 whose last text has height 10. A title at top 521
  // closes the table; one at 520 does not.
  if (c.t->Top - last->Bottom > 2 * last->Texts.back()->Height) {
    applog::log(u"gap before " + c.value);
    FlushTable(true, u"", false);
  }
}

// Summaries start a skipped table. Clearing LastGoodTable keeps later untitled rows from borrowing
// an earlier table's title and kind.
bool TPDFStatementParser::SummaryTitle(const TitleContext& c) {
  if (!StartsWith(c.value, SummaryMatches) || !c.notRates) return false;
  FlushTable(false, c.value, false);
  CurrentTable->skip = true;
  CurrentTable->debits = true;
  CurrentTable->credits = true;
  LastGoodTable = nullptr;
  applog::log(u"non transactions");
  return true;
}

bool TPDFStatementParser::AccountInformationTitle(const TitleContext& c) {
  if (!StartsWith(c.value, kAccountInformation) || c.bank == bcSmile || !c.notRates) return false;
  // The table closes under its old title, not the account text; skip is not touched here.
  FlushTable(false, CurrentTable->HeaderText, false);
  CurrentTable->debits = false;
  CurrentTable->credits = false;
  CurrentTable->checks = false;
  return true;
}

bool TPDFStatementParser::ActivityTitle(const TitleContext& c) {
  if (!StartsWith(c.value, ActivityMatches) || CleanText(c.value).size() >= kTitleLength ||
      !c.noFigure || !c.notRates) {
    return false;
  }
  // The header is kept only for titles starting with STATEMENT.
  FlushTable(StartsWith(c.value, u"\"STATEMENT\""), c.value, false);
  SetTableKind(false, false, false, false);
  applog::log(u"transactions");
  return true;
}

bool TPDFStatementParser::TransfersTitle(const TitleContext& c) {
  if (!Is(c.section, u"\"TRANSFERS\"") || !c.noFigure || !c.notRates) return false;
  // Read before FlushTable, because afterwards CurrentTable is the new table. On bcKeyBank the
  // transfers keep the direction of the table they follow: debits if it was debits, credits
  // otherwise.
  const bool debits = CurrentTable->debits;
  FlushTable(KeepHeaderOnSections, c.value, false);
  SetTableKind(false, false, false, false);
  if (c.bank == bcKeyBank) {
    if (debits) {
      CurrentTable->debits = true;
    } else {
      CurrentTable->credits = true;
    }
  }
  applog::log(u"transfers");
  return true;
}

// PAYMENTS means money out here on all but credit card statements; on those, DepositsTitle takes
// it as money in.
bool TPDFStatementParser::WithdrawalsTitle(const TitleContext& c) {
  if (!(StartsWith(c.section, WithdrawalsSectionMatches) ||
        (StartsWith(c.value, u"\"PAYMENTS\"") && StatementType() != stCreditCard)) ||
      OneOf(c.bank, {bcTdCanada, bcCapitalOne, bcAmericanExpress}) || c.digit || !c.noFigure ||
      !c.notRates) {
    return false;
  }
  const bool headerFollows =
      c.u != nullptr && c.v != nullptr && HeaderMatchSure(c.u, c.v, c.bank, u"");
  // The old header is dropped when a sure header follows the title or for one of these banks;
  // otherwise KeepHeaderOnSections decides.
  if (headerFollows || OneOf(c.bank, {bcChase, bcBbt, bcBankOfAmerica, bcCitizens, bcSantander})) {
    FlushTable(false, c.value, false);
  } else {
    FlushTable(KeepHeaderOnSections, c.value, false);
  }
  // Withdrawals that come after a balance listing are marked skip.
  SetTableKind(true, false, EarlierBalanceListing(), false);
  applog::log(u"withdrawals");
  return true;
}

bool TPDFStatementParser::HardBreakTitle(const TitleContext& c) {
  if (!StartsWith(c.value, kHardBreaks)) return false;
  FlushTable(false, c.value, false);
  SetTableKind(false, false, false, false);
  applog::log(u"hard brake");
  return true;
}

// A checks title takes the rest of its line; the walk goes on below it (i is where).
bool TPDFStatementParser::ChecksTitle(TPage& page, int& i, const TitleContext& c) {
  if (!StartsWith(c.section, ChecksSectionMatches) ||
      !(CleanText(c.value).size() < kTitleLength || StartsWith(c.value, u"\"CONTINUED\"")) ||
      Contains(c.value, u"\"ENDING\",\"BALANCE\"") || !((!c.digit && c.noFigure) || WebPrinted)) {
    return false;
  }
  if (OneOf(c.bank, {bcTdBank, bcChase, bcAmericanExpress, bcBbt, bcBankOfAmerica, bcCitizens,
                     bcPnc, bcSantander})) {
    FlushTable(false, c.value, false);
  } else {
    // A sure header right after the title turns KeepHeaderOnSections off for later titles as well;
    // nothing here sets it back.
    if (c.u != nullptr && HeaderMatchSure(c.u, c.v, c.bank, c.value)) KeepHeaderOnSections = false;
    FlushTable(KeepHeaderOnSections, c.value, false);
  }
  SetTableKind(true, false, EarlierBalanceListing(), true);
  applog::log(u"checks");
  TTextElement* t = c.t;
  // Elements on the title's line join the title, and the loop rereads j after each join. The walk
  // resumes at the first element below the title, or at a lower sure header word. If none comes
  // before the page's last element, i moves one on.
  for (int j = i + 1; j < Count(page) - 1;) {
    const TTextElement* e = At(page, j);
    if (e->Top == t->Top) {
      words::Join(page, t, j);
    } else if (t->Bottom() < e->Top ||
               (e->Top > t->Top && HeaderMatchSure(e, nullptr, c.bank, u""))) {
      i = j;
      return true;
    } else {
      ++j;
    }
  }
  ++i;
  return true;
}

bool TPDFStatementParser::DepositsTitle(const TitleContext& c) {
  // A title that also names withdrawals is not taken as deposits.
  if (!(StartsWith(c.section, DepositsSectionMatches) ||
        (StartsWith(c.value, u"\"PAYMENTS\"") && StatementType() == stCreditCard)) ||
      Contains(c.value, WithdrawalsSectionMatches) || !c.notRates ||
      OneOf(c.bank, {bcCapitalOne, bcAmericanExpress}) || c.digit || !c.noFigure) {
    return false;
  }
  if (OneOf(c.bank, {bcTdBank, bcChase, bcBbt, bcBankOfAmerica, bcCitizens, bcSantander})) {
    FlushTable(false, c.value, false);
  } else {
    FlushTable(KeepHeaderOnSections, c.value, false);
  }
  // Unlike withdrawals and checks, deposits are never marked skip after a balance listing.
  SetTableKind(false, true, false, false);
  applog::log(u"deposits");
  return true;
}

bool TPDFStatementParser::CheckImagesTitle(const TitleContext& c) {
  if (!StartsWith(c.value, u"\"IMAGES FOR YOUR PLATINUM BUSINESS CHECKING ACCOUNT\"")) return false;
  AbandonPage = true;
  applog::log(u"IMAGES FOR CHECKS - SKIPPING PAGE");
  return true;
}

TPDFStatementParser::Step TPDFStatementParser::RowsUnderHeader(TPage& page, int& i) {
  TTextElement* t = At(page, i);
  TLine& header = CurrentTable->Header;
  // A date just left of a header whose first cell is a date word widens that cell and the header
  // to the date's left edge, so UnderLine can accept the row. For example, a date at 30 beside a
  // header starting at 80 moves both lefts to 30.
  if (t->isDate() && !header.Texts.empty() && t->Right() < header.Left &&
      Contains(header.Texts[0]->Value(), DateShortMatches)) {
    header.Texts[0]->Left = t->Left;
    header.Left = t->Left;
  }
  // Elements that are not under the header, or already in a row, are passed by.
  if (!t->UnderLine(header) || CurrentTable->InLines(t)) return Step::Next;
  if (t->isDate()) CurrentTable->LastDate = t->Value();
  // On bcTdCanada only a date starts a row under a header.
  if (BankCode() == bcTdCanada && !t->isDate()) return Step::Next;
  TLine* line = CurrentTable->FindLine(page, t, i);
  CurrentTable->Lines.push_back(line);
  // Rows of a skipped table neither become LastGoodTable nor borrow from it.
  if (!CurrentTable->skip) {
    if (!CurrentTable->HeaderText.empty()) {
      LastGoodTable = CurrentTable;
    } else if (LastGoodTable != nullptr) {
      TakeOverLastGoodTable();
    }
  }
  return Step::Jump;
}

TPDFStatementParser::Step TPDFStatementParser::RowsWithoutHeader(TPage& page, int& i) {
  TTextElement* t = At(page, i);
  const TTextElement* u = At(page, i + 1);
  const std::uint8_t bank = static_cast<std::uint8_t>(BankCode());
  // This step is skipped for a SERIAL SEQUENCE element or one with an amount beside it. Otherwise
  // a header word run together with dots is spaced out, so "A.B" becomes "A B", and the element is
  // split by BreakHeader when no amount follows it.
  if (!Contains(t->Value(), u"\"SERIAL SEQUENCE\"") &&
      !(u != nullptr && u->isAmount() && u->Top == t->Top)) {
    if (rtl::ContainsStr(t->Value(), u".") && !words::HasDigit(t->Value()) &&
        Contains(t->Value(), SureHeaderMatches)) {
      t->SetValue(rtl::ReplaceAll(t->Value(), u".", u" "));
    }
    if (u == nullptr || !u->isAmount()) TTextElement::BreakHeader(t, i, page);
  }
  // Reread, because splitting can change what follows t.
  u = At(page, i + 1);
  // With HeadersInCheckTablesOnly on, headers are sought only in check tables; on bcTrueEarnings
  // no header is ever found here.
  if ((!HeadersInCheckTablesOnly || CurrentTable->checks) && u != nullptr &&
      HeaderMatchSure(t, u, bank, CurrentTable->HeaderText) && BankCode() != bcTrueEarnings) {
    FindHeader(page, *CurrentTable, t, i);
    // A header of two cells or fewer counts as not found.
    if (!CurrentTable->HeaderFound()) return Step::Next;
    const bool balance = CurrentTable->Header.HasText(u"Balance", -1);
    // A Balance column makes a non-check table a listing of all transactions. A header without
    // one, after an earlier listing, is skipped.
    if (!CurrentTable->alltransactions && !CurrentTable->checks && balance)
      CurrentTable->alltransactions = true;
    if (!CurrentTable->alltransactions && !balance && EarlierBalanceListing())
      CurrentTable->skip = true;
    return Step::Jump;
  }
  // A row under a header made from the row itself.
  TLine* line = nullptr;
  // A row may start at a date, at any element in a check table, or at a whole number followed by a
  // date. It must be first on its line and not yet taken. farDate rejects a start whose next
  // element's date lies more than 20 past its own.
  const bool startsDate = t->isDate() || t->StartsWithDate();
  const bool numberThenDate = u != nullptr && t->isWholeNumber() && u->isDate();
  const bool farDate = u != nullptr && u->isDate() && u->DateValue() - t->DateValue() > 20;
  if ((startsDate || CurrentTable->checks || numberThenDate) && !CurrentTable->InLines(t) &&
      CurrentTable->FirstInLine(page, t, i) && !farDate) {
    line = CurrentTable->FindLine(page, t, i);
  }
  // A second chance for a whole number followed by an element that only starts with a date;
  // farDate does not apply here.
  if (line == nullptr && t->isWholeNumber() && !CurrentTable->InLines(t) &&
      CurrentTable->FirstInLine(page, t, i) && u != nullptr &&
      (u->isDate() || u->StartsWithDate())) {
    line = CurrentTable->FindLine(page, t, i);
  }
  if (line == nullptr) return Step::Next;
  CurrentTable->Lines.push_back(line);
  if (!CurrentTable->HeaderText.empty()) {
    LastGoodTable = CurrentTable;
  } else if (LastGoodTable != nullptr && !LastGoodTable->skip) {
    TakeOverLastGoodTable();
  }
  CurrentTable->ArtificialHeader(*line);
  if (EarlierBalanceListing()) CurrentTable->skip = true;
  SortTextElements(line->Texts, TextElementColumnComparer());
  CurrentTable->AdjustLineToHeader(*line);
  // Every row found without a header forms a table of its own; the debit and credit
  // columns remembered from a header that was not complete still place the next row's
  // amounts.
  TCompleteTable* rowTable = CurrentTable;
  FlushTable(false, CurrentTable->HeaderText, true);
  CurrentTable->DebitColumn = rowTable->DebitColumn;
  CurrentTable->CreditColumn = rowTable->CreditColumn;
  return Step::Jump;
}
