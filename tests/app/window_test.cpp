// The window's own behaviour, with transactions handed in through the PDF path: start
// without settings, the grid, the edits, loading and its failures, the account mapping
// and the options kept in the settings file.

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <stdexcept>

#include "WindowFixture.h"
#include "app/u_browse_url.h"
#include "app/utils_fm.h"
#include "pdfstatement/PDFStatementParser.h"
#include "pdfstatement/PasswordPrompt.h"
#include "rtl/Strings.h"

namespace {

// Builds the given day at 13:00. If TryEncodeDate rejects the date, v stays 0 and only the time is
// returned. Example: Day(2026, 5, 3) shows as 05/03/2026 under the default M/D/Y display.
rtl::TDateTime Day(int y, int m, int d) {
  rtl::TDateTime v = 0;
  rtl::TryEncodeDate(y, m, d, v);
  return v + rtl::EncodeTime(13, 0, 0, 0);
}

// A chained builder for one fake transaction. Add reads a zero amount or a zero date as "not set".
struct TFakeRow {
  double in = 0, out = 0;
  rtl::TDateTime date = 0;
  std::u16string name, memo;
  std::u16string account = u"Default";  // account name; "Default" leaves it unnamed
  std::u16string rawType;

  TFakeRow& In(double v) { in = v; return *this; }
  TFakeRow& Out(double v) { out = v; return *this; }
  TFakeRow& On(rtl::TDateTime v) { date = v; return *this; }
  TFakeRow& Name(std::u16string v) { name = std::move(v); return *this; }
  TFakeRow& Memo(std::u16string v) { memo = std::move(v); return *this; }
  // Sets the account name and its raw type together. The type defaults to empty, which leaves the
  // window to pick one.
  TFakeRow& Account(std::u16string v, std::u16string type = {}) {
    account = std::move(v);
    rawType = std::move(type);
    return *this;
  }
};

// A PDF recogniser that hands out the rows given for each file name.
struct TFakePDF {
  // Called once for each file parsed. If it is empty, the file yields no rows.
  std::function<void(const std::u16string& file, TParsedTransactionList& list)> fill;
  // Every file name handed to the fake recogniser, in order, so tests can check which files were
  // parsed and which were reloaded.
  QStringList calls;

  // The returned lambda captures this. The TFakePDF must therefore stay at the same address for as
  // long as the window may call it; WindowTest keeps it as a member and resets it in place.
  TfmMain::TPDFParseFunction Function() {
    return [this](int, const std::u16string& file, TParsedTransactionList& list,
                  const TfmMain::TPDFParserCallback& callback) {
      calls << QString::fromStdU16String(file);
      // Reports one progress step before any rows are filled, so the window's progress handling
      // runs on every fake parse.
      callback(1, u"extract");
      if (fill) fill(file, list);
      // Always reports success. Failure cases install parse functions of their own.
      return true;
    };
  }
};

// Each row starts in the default account and moves to a named account only when one is given. The
// list takes ownership of the row.
void Add(TParsedTransactionList& list, const TFakeRow& r) {
  auto T = std::make_unique<TParsedTransaction>(u"Default", u"x.pdf");
  if (r.account != u"Default") {
    // A named account of its own, found again by its label.
    TParsedAccount* A = nullptr;
    // The name match is exact, so "Visa" and "VISA" end up as two parsed accounts here; merging
    // them is left to the window.
    for (int i = 0; i < ParsedAccounts().Count() && !A; ++i)
      if (ParsedAccounts()[i]->AccountName() == r.account) A = ParsedAccounts()[i];
    if (!A) {
      A = TParsedAccount::Create(u"x.pdf");
      A->SetAccountName(r.account);
      A->SetAccountRawType(r.rawType);
    }
    T->SwitchAccount(A);
  }
  // Zero amounts and a zero date are left unset rather than written as zero, so an undated row
  // keeps a date of 0.
  if (r.in != 0) T->SetAmountIn(r.in);
  if (r.out != 0) T->SetAmountOut(r.out);
  if (r.date != 0) T->SetDate(r.date);
  T->SetRawName(r.name);
  T->SetRawMemo(r.memo);
  list.push_back(std::move(T));
}

}  // namespace

// Each slot drives a TfmMain through the fixture's scripted dialogs. Rows reach it only through a
// parse function set with SetPDFParseFunction, usually the fake in pdf.
class WindowTest : public QObject {
  Q_OBJECT

  TWindowFixture f;
  TFakePDF pdf;

  // Opens the window and loads the rows through the PDF path as file name `file`.
  void OpenWith(const std::vector<TFakeRow>& rows, const QString& file = QStringLiteral("/data/statement.pdf")) {
    // The rows are captured by value, so they outlive OpenWith. The same rows are added again each
    // time the file is parsed, including on reloads.
    pdf.fill = [rows](const std::u16string&, TParsedTransactionList& list) {
      for (const TFakeRow& r : rows) Add(list, r);
    };
    // Must be set before Open, because Open loads the chosen file at once.
    TfmMain::SetPDFParseFunction(pdf.Function());
    f.Open({file});
  }

 private slots:
  void init() {
    f.Init();
    // Assigning over the member keeps its address, so the captured this stays valid while calls
    // and fill are cleared.
    pdf = TFakePDF();
  }
  void cleanup() { f.Cleanup(); }

  void startsWithDefaultsWithoutSettings() {
    f.Open();
    TfmMain& w = *f.window;
    QCOMPARE(w.windowTitle(), QStringLiteral("Stavrene (3.8.6)"));
    // With no stored bounds the window takes 812x604 and is centred: half its size, 406 by 302, is
    // subtracted from the screen centre.
    QCOMPARE(w.size(), QSize(812, 604));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(w.pos(), screen.center() - QPoint(406, 302));

    // Opening with no files still shows exactly one open dialog, recorded with its title, filter
    // and starting folder.
    QCOMPARE(f.dialogs->OpenRequests.size(), std::size_t(1));
    const TFileDialogRequest& open = f.dialogs->OpenRequests.front();
    QCOMPARE(open.Title, QStringLiteral("Please select a bank file to convert"));
    QCOMPARE(open.Filter, QStringLiteral("(Bank files)|*.pdf;*.qfx;*.qbo;*.ofx;*.qif;*.ofc;*.aso|(All Files) *.*|*.*"));
    QCOMPARE(open.InitialDir, f.Home() + QStringLiteral("/Downloads"));

    QCOMPARE(f.Find<QComboBox>("cbCurrency")->currentText(), QStringLiteral("USD"));
    QCOMPARE(f.Find<QComboBox>("cbCurrency")->count(), 173);
    QVERIFY(f.Find<QCheckBox>("ckRegenerateReferences")->isChecked());
    QVERIFY(!f.Find<QCheckBox>("ckDeterministicReferences")->isChecked());
    QVERIFY(f.Find<QCheckBox>("ckOpenAfterSave")->isChecked());
    QVERIFY(!f.Find<QCheckBox>("DuplicateMemoPayee")->isChecked());
    QCOMPARE(f.Find<QComboBox>("InputDateFormat")->currentText(), QStringLiteral("M/D/Y"));
    QCOMPARE(f.Find<QComboBox>("ShowDates")->currentText(), QStringLiteral("MM/DD/YYYY"));
    QCOMPARE(f.Find<QComboBox>("cbOFXEncoding")->currentText(), QStringLiteral("Western (ANSI)"));
    QCOMPARE(f.Find<QComboBox>("cbOFXVersion")->currentText(), QStringLiteral("Regular OFX"));
    QCOMPARE(f.Find<QComboBox>("cbOFXVersion")->count(), 11);
    QCOMPARE(f.Find<QLineEdit>("edOFXBalance")->text(), QStringLiteral("0.00"));
    auto* year = f.Find<QSpinBox>("edYear");
    QCOMPARE(year->minimum(), 2006);
    // The year box runs from 2006 to 2026 and starts at its maximum, matching DefaultYear.
    QCOMPARE(year->maximum(), 2026);
    QCOMPARE(year->value(), 2026);
    QCOMPARE(DefaultYear(), 2026);

    auto* engines = f.Find<QComboBox>("PDFLibrary");
    // In the default state the engine choice and the process-as-is box are both hidden, though the
    // engine still reads Radev.
    QVERIFY(engines->isHidden());
    QCOMPARE(engines->currentText(), QStringLiteral("Radev"));
    QVERIFY(f.Find<QCheckBox>("ckProcessAsIs")->isHidden());
    auto* tabs = f.Find<QTabWidget>("tcMain");
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Transactions"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Source"));
    QCOMPARE(tabs->currentIndex(), 0);

    // Both settings files exist after a first start that had no settings.
    QVERIFY(QFileInfo(f.SettingsFile()).isFile());
    QVERIFY(QFileInfo(f.Home() + QStringLiteral("/.config/Zentavio/zentavio.ini")).isFile());
    QCOMPARE(f.window->GridModel()->rowCount(), 0);
  }

  void gridColumnsTakeWidthAndAlignmentFromTheirCaptions() {
    OpenWith({TFakeRow().In(1)});
    const QTableView* grid = f.window->Grid();
    auto* model = f.window->GridModel();
    // 32 columns in all; only a sample of captions is checked below.
    QCOMPARE(model->columnCount(), 32);
    struct Case {
      const char16_t* caption;
      int width;
      bool right;
    };
    for (const Case& c : {Case{u"Row #", 65, true}, Case{u"Date", 91, false}, Case{u"Deposit", 91, true},
                          Case{u"Reference", 52, false}, Case{u"Name (Payee/r)", 143, false},
                          Case{u"Account #", 156, false}, Case{u"Balance", 104, true},
                          Case{u"Split Category 1", 130, true}, Case{u"Split Category 8", 130, true}}) {
      const int col = f.window->ColumnNames().IndexOf(c.caption);
      const QString what = QString::fromStdU16String(c.caption);
      QVERIFY2(col >= 0, qPrintable(what));
      QCOMPARE(model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString(), what);
      QCOMPARE(grid->columnWidth(col), c.width);
      const auto align = model->data(model->index(0, col), Qt::TextAlignmentRole).value<Qt::Alignment>();
      // A column counts as right-aligned when its alignment includes AlignTrailing.
      QCOMPARE(bool(align & Qt::AlignTrailing), c.right);
    }
    // Every row is 21 pixels high by default.
    QCOMPARE(grid->verticalHeader()->defaultSectionSize(), 21);
  }

  void gridCellsShowTheTransactions() {
    OpenWith({TFakeRow().In(12.5).On(Day(2026, 5, 3)).Name(u"Shop").Memo(u"Groceries"),
              TFakeRow().Out(1234.5).On(Day(2026, 5, 4)).Memo(u"POS PURCHASE 1234 AT WALMART #55"),
              TFakeRow().In(3).Name(u"Refund")});
    QCOMPARE(f.window->GridModel()->rowCount(), 3);
    QCOMPARE(f.Cell(0, "Row #"), QStringLiteral("1"));
    // Day(2026, 5, 3) shown in the default MM/DD/YYYY format.
    QCOMPARE(f.Cell(0, "Date"), QStringLiteral("05/03/2026"));
    QCOMPARE(f.Cell(0, "Deposit"), QStringLiteral("12.50"));
    QCOMPARE(f.Cell(0, "Withdrawal"), QString());
    QCOMPARE(f.Cell(0, "Amount"), QStringLiteral("12.50"));
    QCOMPARE(f.Cell(0, "Name (Payee/r)"), QStringLiteral("Shop"));
    QCOMPARE(f.Cell(0, "Memo"), QStringLiteral("Groceries"));
    // Out(1234.5) shows as a negative Amount with a thousands separator, and unsigned under
    // Withdrawal.
    QCOMPARE(f.Cell(1, "Amount"), QStringLiteral("-1,234.50"));
    QCOMPARE(f.Cell(1, "Withdrawal"), QStringLiteral("1,234.50"));
    QCOMPARE(f.Cell(1, "Name (Payee/r)"), QStringLiteral("WALMART"));  // cut from the memo
    // Splits 1 to 4 show 0.00 even when unused, while Splits 5 to 8 and their categories stay
    // blank.
    for (const char* split : {"Split 1", "Split 4"}) QCOMPARE(f.Cell(0, split), QStringLiteral("0.00"));
    for (const char* split : {"Split 5", "Split 8", "Split Category 5"}) QCOMPARE(f.Cell(0, split), QString());
    // An unnamed default account is mapped to the generated ID 10000001.
    QCOMPARE(f.Cell(0, "Account #"), QStringLiteral("10000001"));
    QCOMPARE(f.Cell(3, "Row #"), QString());  // past the end: nothing, never a crash

    // Changing the display format redraws the dates at once: 05/03/2026 becomes 03.05.2026, then
    // 2026-05-03.
    f.Find<QComboBox>("ShowDates")->setCurrentText(QStringLiteral("DD.MM.YYYY"));
    QCOMPARE(f.Cell(0, "Date"), QStringLiteral("03.05.2026"));
    f.Find<QComboBox>("ShowDates")->setCurrentText(QStringLiteral("YYYY-MM-DD"));
    QCOMPARE(f.Cell(0, "Date"), QStringLiteral("2026-05-03"));

    // Row 2 has no memo. With DuplicateMemoPayee on, it takes the payee "Refund", while row 0
    // keeps its own memo.
    QCOMPARE(f.Cell(2, "Memo"), QString());
    f.Find<QCheckBox>("DuplicateMemoPayee")->setChecked(true);
    QCOMPARE(f.Cell(2, "Memo"), QStringLiteral("Refund"));
    QCOMPARE(f.Cell(0, "Memo"), QStringLiteral("Groceries"));
  }

  void rowNumbersContinueAcrossPDFFilesAndOtherFilesAreSkipped() {
    pdf.fill = [](const std::u16string& file, TParsedTransactionList& list) {
      Add(list, TFakeRow().In(1).Name(file));
      Add(list, TFakeRow().In(2).Name(file));
    };
    TfmMain::SetPDFParseFunction(pdf.Function());
    // notes.csv never reaches the PDF reader, and b.Pdf does, so the extension is matched
    // regardless of case.
    f.Open({QStringLiteral("/d/a.pdf"), QStringLiteral("/d/notes.csv"), QStringLiteral("/d/b.Pdf")});
    QCOMPARE(pdf.calls, QStringList({QStringLiteral("/d/a.pdf"), QStringLiteral("/d/b.Pdf")}));
    QCOMPARE(f.window->GridModel()->rowCount(), 4);
    // Numbering runs on across files: the first row of the second file is row 3 overall.
    QCOMPARE(f.Cell(2, "Row #"), QStringLiteral("3"));
    QCOMPARE(f.Cell(3, "Name (Payee/r)"), QStringLiteral("/d/b.Pdf"));
    // The file name box shows the last file loaded.
    QCOMPARE(f.Find<QLineEdit>("edFileName")->text(), QStringLiteral("/d/b.Pdf"));
    // Each file's transactions join one account; once the first is mapped (and so has
    // an ID) the second file's account is a new one with a row of its own.
    QCOMPARE(f.window->MappedAccounts().size(), std::size_t(2));
    QCOMPARE(f.window->Transactions()[1]->Account(), f.window->Transactions()[0]->Account());
    QCOMPARE(f.Find<QLineEdit>("edAccountMapping1")->text(), QStringLiteral("10000002"));
  }

  void changingInputDatesReloadsOnlyTheLastFile() {
    pdf.fill = [](const std::u16string& file, TParsedTransactionList& list) { Add(list, TFakeRow().In(1).Name(file)); };
    TfmMain::SetPDFParseFunction(pdf.Function());
    f.Open({QStringLiteral("/d/a.pdf"), QStringLiteral("/d/b.pdf"), QStringLiteral("/d/c.pdf")});
    pdf.calls.clear();
    // Changing the input date format parses again only the last file, c.pdf, so the grid drops to
    // its single row.
    f.Find<QComboBox>("InputDateFormat")->setCurrentIndex(1);
    QCOMPARE(pdf.calls, QStringList({QStringLiteral("/d/c.pdf")}));
    QCOMPARE(f.window->GridModel()->rowCount(), 1);
    QCOMPARE(f.Cell(0, "Name (Payee/r)"), QStringLiteral("/d/c.pdf"));
    pdf.calls.clear();
    // Changing the output encoding also triggers exactly one parse.
    f.Find<QComboBox>("cbOFXEncoding")->setCurrentIndex(1);
    QCOMPARE(pdf.calls.size(), qsizetype(1));
  }

  void aPDFWithoutTransactionsIsReportedAndTheOthersLoad() {
    pdf.fill = [](const std::u16string& file, TParsedTransactionList& list) {
      // empty.pdf yields no rows and raises the message below; full.pdf still contributes its one
      // row.
      if (file != u"/d/empty.pdf") Add(list, TFakeRow().In(1));
    };
    TfmMain::SetPDFParseFunction(pdf.Function());
    f.dialogs->MessageAnswers = {mrOk};
    f.Open({QStringLiteral("/d/empty.pdf"), QStringLiteral("/d/full.pdf")});
    QCOMPARE(f.dialogs->Messages,
             QStringList({QStringLiteral("I could not find any text data in this file. Please make sure it is not "
                                         "scanned PDF file, and it has transaction data.")}));
    QCOMPARE(f.window->GridModel()->rowCount(), 1);
  }

  // An error raised while a file is read becomes a message; the window goes on.
  void anErrorWhileLoadingIsShownAndTheWindowGoesOn() {
    TfmMain::SetPDFParseFunction([](int, const std::u16string& file, TParsedTransactionList& list,
                                    const TfmMain::TPDFParserCallback&) -> bool {
      Add(list, TFakeRow().In(1));  // half-read: freed with the list
      // Only this file fails; good.pdf comes before it and later.pdf after it.
      if (file == u"/d/bad.pdf") throw std::runtime_error("The file is damaged.");
      return true;
    });
    f.dialogs->MessageAnswers = {mrOk};
    f.Open({QStringLiteral("/d/good.pdf"), QStringLiteral("/d/bad.pdf"), QStringLiteral("/d/later.pdf")});
    // The exception's text is shown as the message, word for word.
    QCOMPARE(f.dialogs->Messages, QStringList({QStringLiteral("The file is damaged.")}));
    // The first and the third file's rows; the damaged file's half-read row goes with it.
    QCOMPARE(f.window->Transactions().size(), std::size_t(2));
    QCOMPARE(f.window->GridModel()->rowCount(), 2);
    QCOMPARE(f.Find<QLineEdit>("edFileName")->text(), QStringLiteral("/d/later.pdf"));
    // After the exception the override cursor is gone and the window is no longer busy, so it
    // accepts new work.
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(!f.window->Busy());

    // Browsing to good.pdf alone replaces the earlier rows, leaving one.
    f.dialogs->OpenAnswers.push_back({QStringLiteral("/d/good.pdf")});
    f.Find<QPushButton>("btBrowse")->click();
    QCOMPARE(f.window->Transactions().size(), std::size_t(1));
  }

  // What a reader handed over before it failed is shown and mapped.
  void transactionsHandedOverBeforeAnErrorAreShownAndMapped() {
    TfmMain::SetPDFParseFunction([this](int, const std::u16string&, TParsedTransactionList&,
                                        const TfmMain::TPDFParserCallback&) -> bool {
      TParsedTransactionList handed;
      Add(handed, TFakeRow().In(4).Name(u"Handed"));
      // The row is handed to the window directly, before the reader throws, so it survives the
      // failure that follows.
      f.window->AddTransactionCallback(std::move(handed.front()));
      throw std::runtime_error("Read error.");
    });
    f.dialogs->MessageAnswers = {mrOk};
    f.Open({QStringLiteral("/d/a.pdf")});
    QCOMPARE(f.dialogs->Messages, QStringList({QStringLiteral("Read error.")}));
    QCOMPARE(f.window->GridModel()->rowCount(), 1);
    QCOMPARE(f.Cell(0, "Amount"), QStringLiteral("4.00"));
    QCOMPARE(f.window->MappedAccounts().size(), std::size_t(1));
  }

  // While a PDF is read, pending events run, but nothing starts new work on the window
  // or closes it.
  void whileAPDFIsReadTheWindowTakesNoNewWork() {
    int parses = 0;
    TfmMain::SetPDFParseFunction([&](int, const std::u16string&, TParsedTransactionList& list,
                                     const TfmMain::TPDFParserCallback& callback) {
      ++parses;
      TfmMain* w = f.window.get();
      // Queued during the parse: a close, a save, a browse, a reload through the date format, and
      // a display change. All of them must be refused or ignored while the read is in progress.
      QTimer::singleShot(0, w, [w] {
        w->close();
        w->findChild<QPushButton*>(QStringLiteral("btSave"))->click();
        w->findChild<QPushButton*>(QStringLiteral("btBrowse"))->click();
        w->findChild<QComboBox*>(QStringLiteral("InputDateFormat"))->setCurrentIndex(2);
        w->findChild<QCheckBox*>(QStringLiteral("DuplicateMemoPayee"))->setChecked(true);
      });
      bool ran = false;
      // Queued after the first timer, so ran becomes true only if the window processes pending
      // events inside the progress callback.
      QTimer::singleShot(0, w, [&ran] { ran = true; });
      callback(1, u"extract");
      // Fails the load if the callback did not run pending events, which would also leave the
      // queued actions untested.
      if (!ran) throw std::runtime_error("pending events did not run");
      Add(list, TFakeRow().In(5).Name(u"Late"));
      return true;
    });
    f.Open({QStringLiteral("/d/a.pdf")});
    // One parse only: the date-format change queued above did not start a reload.
    QCOMPARE(parses, 1);
    QVERIFY(f.window->isVisible());
    // Only the first open dialog and no save dialog: the queued browse and save clicks did
    // nothing.
    QCOMPARE(f.dialogs->OpenRequests.size(), std::size_t(1));
    QCOMPARE(f.dialogs->SaveRequests.size(), std::size_t(0));
    QCOMPARE(f.window->GridModel()->rowCount(), 1);
    QCOMPARE(f.Cell(0, "Name (Payee/r)"), QStringLiteral("Late"));
  }

  void theYearBoxMovesLoadedDatesOnly() {
    f.Open();
    // With no rows loaded, moving the year box leaves DefaultYear at 2026.
    f.Find<QSpinBox>("edYear")->setValue(2020);
    QCOMPARE(DefaultYear(), 2026);
    f.Close();

    OpenWith({TFakeRow().In(1).On(Day(2024, 2, 29)), TFakeRow().In(2).On(Day(2025, 7, 4)), TFakeRow().In(3)});
    // With rows loaded, 2023 becomes the default year and dated rows move into it. 2024-02-29 has
    // no match in 2023 and becomes 02-28, 2025-07-04 becomes 2023-07-04, and the undated row stays
    // 0.
    f.Find<QSpinBox>("edYear")->setValue(2023);
    QCOMPARE(DefaultYear(), 2023);
    const auto& list = f.window->Transactions();
    QCOMPARE(list[0]->Date(), Day(2023, 2, 28));
    QCOMPARE(list[1]->Date(), Day(2023, 7, 4));
    QCOMPARE(list[2]->Date(), 0.0);
    QCOMPARE(f.Cell(1, "Date"), QStringLiteral("07/04/2023"));
  }

  void changingTheSignTwiceRestoresEveryAmount() {
    pdf.fill = [](const std::u16string&, TParsedTransactionList& list) {
      Add(list, TFakeRow().In(10));
      Add(list, TFakeRow().Out(5));
      // A parent withdrawal of 5 split into -3 and -2. The list owns the children, and the parent
      // only keeps pointers to them.
      auto parent = std::make_unique<TParsedTransaction>(u"Default", u"x.pdf");
      parent->SetAmountOut(5);
      for (double part : {-3.0, -2.0}) {
        auto p = std::make_unique<TParsedTransaction>(u"Default", u"x.pdf");
        p->SetSplitAmount(part);
        parent->AddSplitTransaction(p.get());
        list.push_back(std::move(p));
      }
      // The parent goes in at index 2, giving the order In(10), Out(5), parent, then its two
      // splits.
      list.insert(list.begin() + 2, std::move(parent));
    };
    TfmMain::SetPDFParseFunction(pdf.Function());
    f.Open({QStringLiteral("/d/a.pdf")});
    auto* sign = f.Find<QPushButton>("btChangeAmountSign");
    // One click swaps each row's deposit and withdrawal and negates split amounts: 10 in becomes
    // 10 out, and -3 becomes 3.
    sign->click();
    const auto& list = f.window->Transactions();
    QCOMPARE(list[0]->AmountOut(), 10.0);
    QCOMPARE(list[1]->AmountIn(), 5.0);
    QCOMPARE(list[2]->Split()[0]->SplitAmount(), 3.0);
    QCOMPARE(f.Cell(0, "Amount"), QStringLiteral("-10.00"));
    // A second click restores every original amount, including the split amounts.
    sign->click();
    QCOMPARE(list[0]->AmountIn(), 10.0);
    QCOMPARE(list[0]->AmountOut(), 0.0);
    QCOMPARE(list[2]->AmountOut(), 5.0);
    QCOMPARE(list[2]->Split()[0]->SplitAmount(), -3.0);
    QCOMPARE(list[2]->Split()[1]->SplitAmount(), -2.0);
  }

  void accountsWithEqualLabelsShareOneRow() {
    // Add keeps "Visa" and "VISA" apart; the window maps them to one account, leaving two mapped
    // accounts in all.
    OpenWith({TFakeRow().In(1).Account(u"Visa"), TFakeRow().In(2).Account(u"VISA"), TFakeRow().In(3).Account(u"Savings")});
    const auto& mapped = f.window->MappedAccounts();
    QCOMPARE(mapped.size(), std::size_t(2));
    for (const auto& T : f.window->Transactions()) QVERIFY(T->Account() == mapped[0] || T->Account() == mapped[1]);
    // The "VISA" row shares the account of the "Visa" row. The mapping label shows the first
    // spelling seen.
    QCOMPARE(f.window->Transactions()[1]->Account(), mapped[0]);
    QCOMPARE(f.Find<QLabel>("AccountMappingLabel")->text(), QStringLiteral("Map Account IDs:"));
    QCOMPARE(f.Find<QLabel>("laAccountMapping0")->text(), QStringLiteral("Visa"));
    // The second account gets the next generated ID, 10000002, and the type CHECKING out of four
    // choices.
    QCOMPARE(f.Find<QLineEdit>("edAccountMapping1")->text(), QStringLiteral("10000002"));
    QCOMPARE(f.Find<QComboBox>("cbAccountMapping1")->currentText(), QStringLiteral("CHECKING"));
    QCOMPARE(f.Find<QComboBox>("cbAccountMapping1")->count(), 4);
    QCOMPARE(mapped[1]->AccountID(), u"10000002");
    QCOMPARE(mapped[1]->TargetAccountRawType(), u"CHECKING");
  }

  void mappingChoicesAreStoredAndOfferedAgain() {
    OpenWith({TFakeRow().In(1).Account(u"Household")});
    // The typed ID keeps its spaces in the settings file, but the account takes it trimmed as 555.
    f.Find<QLineEdit>("edAccountMapping0")->setText(QStringLiteral(" 555 "));
    f.Find<QComboBox>("cbAccountMapping0")->setCurrentText(QStringLiteral("CREDITCARD"));
    TParsedAccount* A = f.window->MappedAccounts()[0];
    QCOMPARE(A->TargetAccountID(), u"555");
    QCOMPARE(A->TargetAccountRawType(), u"CREDITCARD");
    const QByteArray stored = f.Read(f.SettingsFile());
    QVERIFY(stored.contains("DefaultAccountNumber0= 555 \n"));
    QVERIFY(stored.contains("DefaultAccountType0=CREDITCARD\n"));
    f.Close();

    // The stored choice comes back for "Household". "Other" takes its own raw type, SAVINGS, in
    // place of the default.
    OpenWith({TFakeRow().In(1).Account(u"Household"), TFakeRow().In(2).Account(u"Other", u"SAVINGS")});
    QCOMPARE(f.Find<QLineEdit>("edAccountMapping0")->text(), QStringLiteral("555"));
    QCOMPARE(f.Find<QComboBox>("cbAccountMapping0")->currentText(), QStringLiteral("CREDITCARD"));
    QCOMPARE(f.Find<QComboBox>("cbAccountMapping1")->currentText(), QStringLiteral("SAVINGS"));
    f.Close();

    // A raw type that is none of the four gives CHECKING, whatever is stored.
    OpenWith({TFakeRow().In(1).Account(u"Brokerage", u"INVESTMENT")});
    QCOMPARE(f.Find<QComboBox>("cbAccountMapping0")->currentText(), QStringLiteral("CHECKING"));
  }

  // Texts from a statement are shown as they are, never as markup.
  void accountNamesAreShownAsPlainText() {
    OpenWith({TFakeRow().In(1).Account(u"<b>Bold</b><img src=x>")});
    auto* label = f.Find<QLabel>("laAccountMapping0");
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), QStringLiteral("<b>Bold</b><img src=x>"));
    // A third argument of 0 or 64 gives an Ok button alone, and 36 gives Yes and No. Message texts
    // are never read as markup.
    const auto box = TQtDialogs::MakeMessageBox(nullptr, QStringLiteral("<b>x</b>"), 0);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->standardButtons(), QMessageBox::Ok);
    const auto question = TQtDialogs::MakeMessageBox(nullptr, QStringLiteral("Sure?"), 36);
    QCOMPARE(question->standardButtons(), QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(TQtDialogs::MakeMessageBox(nullptr, QString(), 64)->standardButtons(), QMessageBox::Ok);
  }

  void thePDFPasswordIsAskedThroughTheWindowsDialogs() {
    f.Open();
    // The answers are taken in order: a password, then a cancelled question.
    f.dialogs->InputAnswers = {QStringLiteral("s3cret"), std::nullopt};
    const std::optional<std::u16string> first = AskPDFPassword();
    QVERIFY(first && *first == u"s3cret");
    QVERIFY(!AskPDFPassword());
    QCOMPARE(f.dialogs->Inputs,
             QStringList({QStringLiteral("Stavrene|PDF Password:"), QStringLiteral("Stavrene|PDF Password:")}));
    // Once the window is gone, AskPDFPassword returns nothing without asking, so the count of
    // questions stays at 2.
    f.window.reset();
    QVERIFY(!AskPDFPassword());  // no window, no question
    QCOMPARE(f.dialogs->Inputs.size(), qsizetype(2));
  }

  void messageBoxesAnswerAsTheProgramCompares() {
    f.dialogs->MessageAnswers = {mrYes, mrNo, mrOk};
    // Answers are taken in order. MesBoxYN is true only for mrYes.
    QVERIFY(MesBoxYN(u"Overwrite?"));
    QVERIFY(!MesBoxYN(u"Overwrite?"));
    QCOMPARE(MesBox(u"Done", 64), mrOk);
  }

  void theHelpPageOpensOnlyWebAddresses() {
    f.Open();
    // Opens the support page, which becomes the first recorded address.
    f.window->MenuItem2Click();
    // Other schemes, a bare scheme, plain paths, a command-like text and a host with a space all
    // fail to open.
    for (const char16_t* url : {u"file:///etc/passwd", u"javascript:alert(1)", u"ftp://example.org/x",
                                u"https://", u"/usr/bin/xterm", u"-e xterm", u"http://exa mple.org/"})
      BrowseURL(url);
    BrowseURL(u"http://example.org/page?q=1");
    QCOMPARE(f.dialogs->OpenedUrls.size(), qsizetype(2));
    QCOMPARE(f.dialogs->OpenedUrls[0], QUrl(QString::fromStdU16String(TfmMain::SupportPageURL)));
    QCOMPARE(f.dialogs->OpenedUrls[1], QUrl(QStringLiteral("http://example.org/page?q=1")));
  }

  // Each description|pattern pair becomes "description (patterns)". Semicolons between patterns
  // become spaces, *.* becomes *, and the pairs are joined with ";;".
  void qtFiltersAreBuiltFromTheDialogFilter() {
    QCOMPARE(TQtDialogs::QtFilter(QStringLiteral("(Bank files)|*.pdf;*.qfx|(All Files) *.*|*.*")),
             QStringLiteral("(Bank files) (*.pdf *.qfx);;(All Files) *.* (*)"));
    QCOMPARE(TQtDialogs::QtFilter(QStringLiteral("(*.OFX)|*.OFX")), QStringLiteral("(*.OFX) (*.OFX)"));
  }

  void optionsAreRestoredFromTheSettings() {
    // Keys and values are matched regardless of case: pdfium, gbp and HEBREW all select their
    // entries. A nonzero value such as deterministicreference=7 counts as on. An unknown input
    // date format falls back to index 0.
    f.Write(f.SettingsFile(),
            "[main]\npdflib=pdfium\nDefaultCurrency=gbp\nofxversion=ynab\noutputencoding=HEBREW\n"
            "showdates=dd.mm.yyyy\ninputdateformat=nothing\ngenerateuniquereferences=0\ndeterministicreference=7\n"
            "OpenAfterSave=0\nnobodydetection=1\nmemopayeeduplicate=1\nDefaultBankID=021000021\nBranchNumber=77\n"
            "loadpath=/data/in/may.ofx\nsavepath=/data/out/may.OFX\n");
    f.Open();
    QCOMPARE(f.Find<QComboBox>("PDFLibrary")->currentText(), QStringLiteral("PDFium"));
    QCOMPARE(f.Find<QComboBox>("cbCurrency")->currentIndex(), 1);
    QCOMPARE(f.Find<QComboBox>("cbOFXVersion")->currentText(), QStringLiteral("YNAB"));
    QCOMPARE(f.Find<QComboBox>("cbOFXEncoding")->currentText(), QStringLiteral("Hebrew"));
    QCOMPARE(f.Find<QComboBox>("ShowDates")->currentText(), QStringLiteral("DD.MM.YYYY"));
    QCOMPARE(f.Find<QComboBox>("InputDateFormat")->currentIndex(), 0);
    QVERIFY(!f.Find<QCheckBox>("ckRegenerateReferences")->isChecked());
    QVERIFY(f.Find<QCheckBox>("ckDeterministicReferences")->isChecked());
    QVERIFY(!f.Find<QCheckBox>("ckOpenAfterSave")->isChecked());
    QVERIFY(f.Find<QCheckBox>("ckProcessAsIs")->isChecked());
    QVERIFY(f.Find<QCheckBox>("DuplicateMemoPayee")->isChecked());
    QCOMPARE(f.Find<QLineEdit>("edOFXBankID")->text(), QStringLiteral("021000021"));
    QCOMPARE(f.Find<QLineEdit>("OFXBranchID")->text(), QStringLiteral("77"));
    // loadpath is split into the open dialog's folder and file name, and savepath gives the save
    // dialog's folder.
    QCOMPARE(f.dialogs->OpenRequests.front().InitialDir, QStringLiteral("/data/in"));
    QCOMPARE(f.dialogs->OpenRequests.front().FileName, QStringLiteral("may.ofx"));
    QCOMPARE(f.window->SaveDialog1().InitialDir, QStringLiteral("/data/out"));
    f.Close();

    // An engine name that is not offered falls back to Radev.
    f.Write(f.SettingsFile(), "[main]\npdflib=Acrobat\n");
    f.Open();
    QCOMPARE(f.Find<QComboBox>("PDFLibrary")->currentText(), QStringLiteral("Radev"));
  }

  void windowBoundsAreRestoredWhereAScreenShowsThem() {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Where a 600x400 window lands when its stored position is off every screen.
    const QPoint centred = screen.center() - QPoint(300, 200);
    struct Case {
      const char* bounds;
      QPoint pos;
    };
    // The bounds are used as stored when they are visible. A zero width falls back to the default
    // 812x604, centred. A position far off screen keeps the stored size but is centred.
    const Case cases[] = {
        {"formwidth=600\nformheight=400\nformleft=10\nformtop=20\n", QPoint(10, 20)},
        {"formwidth=0\nformheight=400\nformleft=10\nformtop=20\n", screen.center() - QPoint(406, 302)},
        {"formwidth=600\nformheight=400\nformleft=-30000\nformtop=20\n", centred},
        {"formwidth=600\nformheight=400\nformleft=40000\nformtop=40000\n", centred},
    };
    for (const Case& c : cases) {
      f.Write(f.SettingsFile(), QByteArray("[main]\n") + c.bounds);
      f.Open();
      QCOMPARE(f.window->pos(), c.pos);
      f.Close();
    }
    // Maximized=1 maximizes the window on top of the restored bounds.
    f.Write(f.SettingsFile(), "[main]\nformwidth=600\nformheight=400\nformleft=10\nformtop=20\nMaximized=1\n");
    f.Open();
    QVERIFY(f.window->windowState() & Qt::WindowMaximized);
  }

  // A settings file that cannot be read is kept as it is, not replaced by defaults.
  void anUnreadableSettingsFileIsNeverReplaced() {
    // A directory at the settings path cannot be read as a file. The window falls back to defaults
    // and leaves the directory in place.
    QVERIFY(QDir().mkpath(f.SettingsFile()));
    f.Open();
    QCOMPARE(f.Find<QComboBox>("cbCurrency")->currentText(), QStringLiteral("USD"));
    f.Close();
    QVERIFY(QFileInfo(f.SettingsFile()).isDir());
  }

  // The dialogs' folders survive a session in which no file was chosen, and a folder
  // name with a line break cannot break the settings file.
  void theDialogFoldersAreKeptWithTheirFileNames() {
    const QString folder = f.Home() + QStringLiteral("/statements");
    QDir().mkpath(folder);
    OpenWith({TFakeRow().In(1)}, folder + QStringLiteral("/may.pdf"));
    f.Close();
    // loadpath holds the full path of the last file chosen.
    QVERIFY(f.Read(f.SettingsFile()).contains(("loadpath=" + folder + "/may.pdf\n").toUtf8()));

    // A cancelled open still starts in the saved folder and leaves loadpath unchanged on close.
    f.Open();  // cancelled
    QCOMPARE(f.dialogs->OpenRequests.back().InitialDir, folder);
    f.Close();
    QVERIFY(f.Read(f.SettingsFile()).contains(("loadpath=" + folder + "/may.pdf\n").toUtf8()));

    // A loadpath ending in a slash gives that folder with an empty file name and is written back
    // unchanged.
    f.Write(f.SettingsFile(), "[main]\nloadpath=" + folder.toUtf8() + "/\n");
    f.Open();
    QCOMPARE(f.dialogs->OpenRequests.back().InitialDir, folder);
    QCOMPARE(f.dialogs->OpenRequests.back().FileName, QString());
    f.Close();
    QVERIFY(f.Read(f.SettingsFile()).contains(("loadpath=" + folder + "/\n").toUtf8()));

    // A folder whose name holds a newline: the currency chosen afterwards must still come back.
    const QString odd = f.Home() + QStringLiteral("/two\nlines");
    QDir().mkpath(odd);
    OpenWith({TFakeRow().In(1)}, odd + QStringLiteral("/x.pdf"));
    f.Find<QComboBox>("cbCurrency")->setCurrentText(QStringLiteral("EUR"));
    f.Close();
    f.Open();
    QCOMPARE(f.Find<QComboBox>("cbCurrency")->currentText(), QStringLiteral("EUR"));
    // Every line is empty, a section header (possibly behind a leading marker) or key=value, so
    // the newline in the path did not split a key across lines.
    for (const QByteArray& line : f.Read(f.SettingsFile()).split('\n'))
      QVERIFY2(line.isEmpty() || line.startsWith("[") || line.contains('=') || line.startsWith("\xEF\xBB\xBF["),
               line.constData());
  }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
