#include "pdfstatement/PDFStatementParser.h"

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
