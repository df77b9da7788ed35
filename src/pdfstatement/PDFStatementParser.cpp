// The recogniser's driver: the text source, Parse, and the switch from one table to the
// next. The walk itself is in PDFStatementWalk.cpp and PDFStatementSections.cpp, the
// conversion of the tables in PDFStatementTransactions.cpp.

#include "pdfstatement/PDFStatementParser.h"

#include "pdfstatement/PDFExtractorPDFium.h"
#include "pdfstatement/PDFExtractorRodevu.h"
#include "pdfstatement/PDFStatementBank.h"
#include "rtl/Numbers.h"
#include "rtl/Strings.h"
#include "transactions/DateHelper.h"
#include "transactions/applog.h"

namespace {

constexpr int kNoRadevIndex = -1;
constexpr int kNoPDFiumIndex = -3;

int& RadevIndex() {
  static int value = kNoRadevIndex;
  return value;
}

int& PDFiumIndex() {
  static int value = kNoPDFiumIndex;
  return value;
}

std::unique_ptr<TPDFExtractor> CreateExtractor(std::uint8_t PDFLibrary) {
  const int index = PDFLibrary;
  if (index == PDFiumLibraryIndex()) return std::make_unique<TPDFExtractorPDFium>();
  if (index == TextOnlyLibraryIndex) return std::make_unique<TPDFExtractorRodevuText>();
  return std::make_unique<TPDFExtractorRodevu>();
}

}  // namespace

int RadevLibraryIndex() { return RadevIndex(); }
int PDFiumLibraryIndex() { return PDFiumIndex(); }

void ResetPDFLibraryIndexes() {
  RadevIndex() = kNoRadevIndex;
  PDFiumIndex() = kNoPDFiumIndex;
}

void TPDFStatementParser::FillPDFLibraries(rtl::TStringList& list) {
  list.Clear();
  RadevIndex() = list.Add(u"Radev");
  PDFiumIndex() = list.Add(u"PDFium");
}

TPDFStatementParser::TPDFStatementParser(std::uint8_t PDFLibrary)
    : TPDFStatementParser(CreateExtractor(PDFLibrary)) {}

TPDFStatementParser::TPDFStatementParser(std::unique_ptr<TPDFExtractor> extractor)
    : arena_(std::make_unique<TTextArena>()), FPDFExtractor(std::move(extractor)) {}

// The tables refer to elements of the arena, so they go first.
TPDFStatementParser::~TPDFStatementParser() {
  CompleteTables.clear();
  arena_.reset();
}

bool TPDFStatementParser::Parse(const std::u16string& filename,
                                TParsedTransactionList& transactions,
                                const TPDFParserCallback& Callback,
                                const TPDFVisualParseCallback& visualCallback) {
  // The pages are classified while they are extracted, so they start from the same date
  // rule as the walk, whatever the statement read before left it at.
  TDateHelper::ConsiderDotAsSeparator(true);
  TTextElement::ForgetClassifications();
  TPageList pages;
  if (FPDFExtractor) {
    // The walk reads the words alone; the pieces of each page go once its words are built.
    FPDFExtractor->SetKeepPieces(false);
    FPDFExtractor->Process(filename, pages, *arena_, visualCallback);
  }
  if (Callback) Callback(1, u"extract");
  Run(pages, transactions);
  return true;
}

void TPDFStatementParser::FlushTable(bool keepheader, const std::u16string& NewHeaderText,
                                     bool keepskip) {
  TCompleteTable* old = CurrentTable;
  const int bank = BankCode();
  if (old != nullptr && old->skip && keepheader && NewHeaderText.empty()) keepheader = false;
  if (bank == bcBankOfAmerica || bank == bcBmoHarris || bank == bcTrueEarnings || bank == bcOakval)
    keepheader = false;
  if (NewHeaderText.empty() && (bank == bcAAdvantage || bank == bcAllied || bank == bcAbsa))
    keepheader = false;
  if (old != nullptr && old->alltransactions && old->Lines.empty()) old->alltransactions = false;
  // A closed table takes no more rows and keeps its flags and header.
  if (old != nullptr && IsBalanceListing(*old)) BalanceListingClosed = true;
  if (old != nullptr && !old->Lines.empty() && !old->skip) LastGoodTable = old;

  CompleteTables.push_back(std::make_unique<TCompleteTable>(*arena_));
  TCompleteTable* table = CompleteTables.back().get();
  CurrentTable = table;
  if (old != nullptr) {
    table->debits = old->debits;
    table->credits = old->credits;
    // Rows without a header each close their table; a skipped section stays skipped over
    // all of its rows, whether or not the header goes along.
    table->skip = keepskip ? old->skip : false;
    table->checks = old->checks;
    table->alltransactions = old->alltransactions;
    table->fromdate = old->fromdate;
    table->todate = old->todate;
    if (keepheader) {
      for (TTextElement* cell : old->Header.Texts) {
        cell->Top = 0;
        table->Header.AddText(cell);
      }
    }
    if (!old->Lines.empty() && keepheader &&
        (bank == bcRbcCard || bank == bcFnb || bank == bcPnc)) {
      table->debits = false;
      table->credits = false;
    }
    if (!keepheader && NewHeaderText.empty()) {
      table->debits = false;
      table->credits = false;
      table->alltransactions = false;
      table->checks = false;
      table->skip = false;
    }
    if (bank == bcAAdvantage || bank == bcAllied || bank == bcBmo) {
      table->debits = false;
      table->credits = false;
      table->checks = false;
    }
    // An untitled table continues the last good one (whose title is empty too).
    if (LastGoodTable != nullptr && table->HeaderText == LastGoodTable->HeaderText) {
      table->debits = LastGoodTable->debits;
      table->credits = LastGoodTable->credits;
      table->checks = LastGoodTable->checks;
    }
  }
  table->HeaderText = NewHeaderText;
  applog::log(u"flush table");
}

std::u16string TPDFStatementParser::SectionCleanUp(const std::u16string& s) {
  const int p = rtl::Pos(u" ", s);
  if (p > 1 && rtl::StrToIntDef(rtl::Copy(s, 1, p - 1), 0) > 0) return rtl::CopyFrom(s, p + 1);
  return s;
}
