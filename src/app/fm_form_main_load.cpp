// Loading statement files into the window's list.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cstdint>
#include <utility>

#include "app/TransactionGridModel.h"
#include "app/core/statement_file.h"
#include "app/fm_form_main.h"
#include "app/fm_form_main_shared.h"
#include "app/utils_fm.h"
#include "pdfstatement/PDFStatementParser.h"
#include "rtl/Strings.h"
#include "transactions/DateHelper.h"
#include "transactions/OFXParser.h"
#include "transactions/ParserCommons.h"
#include "transactions/ParserHelper.h"

using namespace fm_main;

namespace {

// The source pane shows at most this many characters, copied from character 1 onward.
constexpr int SourceTextLimit = 100000;

// The statement recogniser, one per file, with the engine chosen in the engine list.
bool RecognisePDF(int library, const std::u16string& fileName, TParsedTransactionList& list,
                  const TfmMain::TPDFParserCallback& callback) {
  // Each file gets a fresh parser. The engine index is narrowed to a byte, and the last argument
  // does nothing with text elements.
  TPDFStatementParser parser(static_cast<std::uint8_t>(library));
  return parser.Parse(fileName, list, callback, [](TTextElement*) {});
}

// A function-local static, created on first use with RecognisePDF, that lasts for the whole
// program.
TfmMain::TPDFParseFunction& InstalledPDFParse() {
  static TfmMain::TPDFParseFunction parse = RecognisePDF;
  return parse;
}

// The hourglass for the length of a scope.
class TWaitCursor {
 public:
  // Because the restore happens in the destructor, the cursor comes back even when the parse
  // throws.
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// Marks the window busy for the length of a scope.
class TBusy {
 public:
  // The flag is cleared on scope exit, including by an exception, so the window never stays busy
  // after a failed read.
  explicit TBusy(bool& flag) : flag_(flag) { flag_ = true; }
  ~TBusy() { flag_ = false; }
  TBusy(const TBusy&) = delete;
  TBusy& operator=(const TBusy&) = delete;

 private:
  bool& flag_;
};

// Expects the upper-case extension with its leading point, as LoadByExtension builds it. ".PDF" is
// handled separately.
bool IsNonPDFStatement(const std::u16string& ext) {
  for (std::u16string_view e : {u".QBO", u".QIF", u".OFX", u".QFX", u".QMTF", u".OFC", u".ASO"})
    if (ext == e) return true;
  return false;
}

}  // namespace

TfmMain::TPDFParseFunction TfmMain::SetPDFParseFunction(TPDFParseFunction parse) {
  // An empty function puts RecognisePDF back. The previous function is returned so it can be
  // restored later.
  return std::exchange(InstalledPDFParse(), parse ? std::move(parse) : RecognisePDF);
}

void TfmMain::btBrowseClick() {
  if (FBusy) return;
  Guarded([this] {
    const QStringList files = Dialogs().OpenFiles(this, FOpenDialog1);
    if (files.isEmpty()) return;
    const QFileInfo first(files.first());
    FOpenDialog1.InitialDir = first.absolutePath();
    FOpenDialog1.FileName = first.fileName();
    // The list is cleared only once, before the loop, so all the chosen files add up into one
    // list.
    ClearListView();
    // A file that cannot be read is reported on its own; the files after it are still
    // read, so one damaged statement never costs the user the others.
    for (const QString& file : files) {
      // The box shows each file in turn and ends with the last one, which is the file ReloadFile
      // reads again.
      edFileName->setText(file);
      Guarded([this, &file] { LoadByExtension(U(file)); });
    }
  });
  // Sits outside Guarded, so the grid catches up even when the dialog or a file failed.
  ShowLoaded();
}

// Equal counts mean nothing new has arrived. For example, if LoadFile took in 5 transactions and
// then threw before touching the grid, the grid has 0 rows against 5 transactions, so the grid
// grows to 5 and the mapping is updated. Accounts that are already mapped are skipped by
// AddAccountMapping.
void TfmMain::ShowLoaded() {
  // A reader that failed half-way may have handed over transactions before it did:
  // they are shown and mapped like the others, so the conversion never meets an
  // account without a mapping row.
  if (FGridModel->RowCount() == static_cast<int>(transactions.size())) return;
  FGridModel->SetRowCount(static_cast<int>(transactions.size()));
  Guarded([this] { UpdateAccountMapping(); });
}

void TfmMain::LoadByExtension(const std::u16string& aFileName) {
  // The suffix after the last point, in upper case. A name with no suffix, or a suffix that is not
  // recognised, is quietly ignored.
  const std::u16string ext = rtl::UpperCase(U(QFileInfo(Q(aFileName)).suffix()));
  if (ext.empty()) return;
  const std::u16string dotted = u"." + ext;
  if (dotted == u".PDF")
    ParsePDFFile(aFileName);
  else if (IsNonPDFStatement(dotted))
    LoadFile(aFileName);
}

void TfmMain::LoadFile(const std::u16string& aFileName) {
  // This only warns. Reading is still tried and fails below with its own message.
  if (!QFileInfo::exists(Q(aFileName)))
    MesBox(u"Please rename the file, so it does not have accented characters.", 0);

  rtl::TStringList lines;
  if (!ReadStatementLines(aFileName, GetOSLangID(), lines)) {
    MesBox(u"Could not load file " + aFileName, 0);
    return;
  }
  const std::u16string currency = cbCurrency->currentIndex() >= 0 ? U(cbCurrency->currentText()) : u"";
  TOFXParser::MakeSplitTransactionsSeparate(true);

  std::u16string source = lines.Text();
  // One trailing newline is dropped before the text goes into the source pane.
  if (!source.empty() && source.back() == u'\n') source.pop_back();
  meSource->setPlainText(Q(rtl::Copy(source, 1, SourceTextLimit)));

  // Transactions arrive one by one through AddTransactionCallback, and n is the number of
  // transactions reported. LoadingProgress always answers true, so loading never stops early.
  const int n = TParserHelper::GetImportTransactions(
      lines, aFileName, TDateHelper::GetDateFormatByIndex(InputDateFormat->currentIndex()),
      [this](int mode, int progress) { return LoadingProgress(mode, progress); },
      [this](std::unique_ptr<TParsedTransaction> T) { AddTransactionCallback(std::move(T)); }, {}, {}, {}, currency);
  // Runs even when n is 0, over whatever has arrived, including transactions from earlier files.
  PopulateMoreTransactionDetails();
  if (n >= 1) {
    FGridModel->SetRowCount(static_cast<int>(transactions.size()));
    PostParse();
    UpdateAccountMapping();
  }
}

void TfmMain::ParsePDFFile(const std::u16string& aFileName) {
  // A copy, so replacing the installed function during the parse does not affect this call.
  const TPDFParseFunction parse = InstalledPDFParse();
  TParsedTransactionList list;  // what a failed parse left in it goes with it
  bool parsed = false;
  {
    TWaitCursor cursor;
    TBusy busy(FBusy);
    parsed = parse(PDFLibrary->currentIndex(), aFileName, list,
                   [this](int stage, const std::u16string& stext) { ParseCallback(stage, stext); });
  }
  // A false result is silent here, because errors arrive as exceptions for Guarded to show.
  if (!parsed) return;
  if (list.empty()) {
    MesBox(
        u"I could not find any text data in this file. Please make sure it is not scanned PDF file, and it has "
        u"transaction data.",
        0);
    return;
  }
  // Null entries are skipped. Row numbers start at 1 and continue after the transactions already
  // loaded: with 3 loaded, the next one gets row 4.
  for (auto& T : list) {
    if (!T) continue;
    T->SetPayee(T->RawName());
    transactions.push_back(std::move(T));
    transactions.back()->SetRow(static_cast<int>(transactions.size()));
  }
  PostParse();
  FGridModel->SetRowCount(static_cast<int>(transactions.size()));
  UpdateAccountMapping();
}

void TfmMain::ParseCallback(int, const std::u16string&) {
  // Timers and painting go on; clicks and keys wait until the file is read.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Loading is never cancelled from here.
bool TfmMain::LoadingProgress(int, int) { return true; }

void TfmMain::AddTransactionCallback(std::unique_ptr<TParsedTransaction> T) {
  // Null transactions are dropped.
  if (T) transactions.push_back(std::move(T));
}

// Rebuilds memo and payee for every loaded transaction from their raw values, so running it again
// gives the same result. The payee is the raw name, or else the cleaned-up memo. With
// DuplicateMemoPayee checked, an empty raw memo takes the payee.
void TfmMain::PostParse() {
  for (const auto& T : transactions) {
    T->SetMemo(T->RawMemo());
    T->SetPayee(!T->RawName().empty() ? T->RawName() : CleanupPayee(T->Memo()));
    if (T->RawMemo().empty() && DuplicateMemoPayee->isChecked()) T->SetMemo(T->Payee());
  }
}

// When the date helper asks for a rescan, the confirmed format becomes the preferred one and every
// raw date is converted again. A date that fails to convert keeps its old value. A security is
// looked up by name only when its ticker is still empty.
void TfmMain::PopulateMoreTransactionDetails() {
  const bool rescan = TDateHelper::RescanNeeded();
  if (rescan) TDateHelper::SetConfirmedAsPreferredDateFormat();
  for (const auto& T : transactions) {
    if ((!T->SecurityName().empty() || !T->SecurityID().empty()) && T->Ticker().empty()) T->PopulateSecurityByName();
    TDate d = 0;
    if (rescan && TDateHelper::ConvertDate(T->RawDate(), d, 0)) T->SetDate(d);
  }
}

// Deletes the row widgets, but the mapping area and its label stay. Row positions restart at 0, so
// the settings stored for each position apply again.
void TfmMain::ClearListView() {
  FGridModel->SetRowCount(0);
  transactions.clear();
  mappedAccounts.clear();
  for (QWidget* row : accountMappingLayouts) delete row;
  accountMappingLayouts.clear();
}

// Reads the file named in the box again, from a cleared list. Does nothing while busy or when the
// box is empty.
void TfmMain::ReloadFile() {
  if (FBusy) return;
  Guarded([this] {
    const std::u16string name = U(edFileName->text());
    if (name.empty()) return;
    ClearListView();
    LoadByExtension(name);
    UpdateAccountMapping();
  });
  ShowLoaded();
}

// Each of these options changes how the file is read, so the file is read again.
void TfmMain::InputDateFormatChange() { ReloadFile(); }
void TfmMain::cbEncodingChange() { ReloadFile(); }
void TfmMain::PDFLibraryChange() { ReloadFile(); }
