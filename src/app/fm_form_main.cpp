/*
 * Builds and runs the converter's main window: a transactions grid and a source view beside an
 * options panel, with buttons below. The constructor creates the widgets, binds the settings
 * storages, fills the combo boxes, restores the stored options and the window bounds, and only
 * then connects the handlers, so restoring starts no work. The grid model pulls each cell's text
 * through GetTransactionValue from the transactions list, and every edit handler ends in
 * ViewUpdate, which refreshes the grid. Most handlers run inside Guarded, which turns exceptions
 * into message boxes, and closing the window stores the options unless a conversion is busy.
 */
#include "app/fm_form_main.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

#include "app/TransactionGridModel.h"
#include "app/core/ParsedTransactionColumnNames.h"
#include "app/core/ParsedTransactionView.h"
#include "app/core/app3.h"
#include "app/core/settings_helper.h"
#include "app/core/version_info.h"
#include "app/fm_form_main_shared.h"
#include "app/u_browse_url.h"
#include "app/utils_fm.h"
#include "pdfstatement/PDFStatementParser.h"
#include "pdfstatement/PasswordPrompt.h"
#include "rtl/Clock.h"
#include "rtl/DateTime.h"
#include "rtl/Numbers.h"
#include "rtl/Strings.h"
#include "transactions/DateHelper.h"
#include "transactions/OFXParser.h"

using namespace fm_main;

// No public page exists for the program yet; a reserved name keeps the link from
// leading anywhere else until one does.
const char16_t TfmMain::SupportPageURL[] = u"https://stavrene.example/help";

namespace {

// Pixels per width unit of the column attributes: a column of width 8 gets 104 pixels.
constexpr int GridWidthUnit = 13;
// Fixed row height; the vertical header is set so that users cannot resize rows.
constexpr int GridRowHeight = 21;

// The six most used codes come first and appear again in the alphabetical run. Index 0 (USD) is
// the default currency, and findText takes the first match, so a stored code from that group
// selects its top entry.
const char16_t CurrencyList[] =
    u"USD,GBP,EUR,AUD,CAD,NZD,BRL,AED,AFN,ALL,AMD,ANG,AOA,ARS,AUD,AWG,AZN,BAM,BBD,BDT,BGN,BHD,BIF,BMD,BND,BOB,BRL,BSD,"
    u"BTN,BWP,BYR,BZD,CAD,CDF,CHF,CLP,CNY,COP,CRC,CUC,CUP,CVE,CZK,DJF,DKK,DOP,DZD,EGP,ERN,ETB,EUR,FJD,FKP,GBP,GEL,GGP,"
    u"GHS,GIP,GMD,GNF,GTQ,GYD,HKD,HNL,HRK,HTG,HUF,IDR,ILS,IMP,INR,IQD,IRR,ISK,JAD,JEP,JMD,JOD,JPY,KES,KGS,KHR,KMF,KPW,"
    u"KRW,KWD,KYD,KZT,LAK,LBP,LKR,LRD,LSL,LTL,LVL,LYD,MAD,MDL,MGA,MKD,MMK,MNT,MOP,MRO,MUR,MVR,MWK,MXN,MXP,MYR,MZN,NAD,"
    u"NGN,NIO,NOK,NPR,NZD,OMR,PAB,PEN,PGK,PHP,PKR,PLN,PYG,QAR,RON,RSD,RUB,RWF,SAR,SBD,SCR,SDG,SEK,SGD,SHP,SLL,SOS,SPL,"
    u"SRD,STD,SVC,SYP,SZL,THB,TJS,TMT,TND,TOP,TRY,TTD,TVD,TWD,TZS,UAH,UGX,USD,UYU,UZS,VEF,VND,VUV,WST,XAF,XCD,XDR,XOF,"
    u"XPF,YER,ZAR,ZMK,ZWD";

QComboBox* NewCombo(QWidget* parent, const char* name, std::initializer_list<const char*> items) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  for (const char* item : items) box->addItem(QString::fromUtf8(item));
  return box;
}

QCheckBox* NewCheck(QWidget* parent, const char* name, const char* caption, bool checked) {
  auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setChecked(checked);
  return box;
}

QLineEdit* NewEdit(QWidget* parent, const char* name, const char* text) {
  auto* edit = new QLineEdit(QString::fromUtf8(text), parent);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

// Clearing first makes a refill replace the items instead of appending to them.
void SetItems(QComboBox* box, const rtl::TStringList& items) {
  box->clear();
  for (int i = 0; i < items.Count(); ++i) box->addItem(Q(items[i]));
}

// Selects the item whose text equals value without regard to case, else `fallback`.
void SelectItem(QComboBox* box, const std::u16string& value, int fallback) {
  for (int i = 0; i < box->count(); ++i)
    if (rtl::SameText(U(box->itemText(i)), value)) {
      box->setCurrentIndex(i);
      return;
    }
  // A fallback beyond the item count, such as 0 on an empty box, leaves no item selected (-1).
  box->setCurrentIndex(fallback < box->count() ? fallback : -1);
}

// A missing key reads as "", which matches no item unless an item is empty, so the first item is
// selected.
void RestoreItem(QComboBox* box, const std::u16string& key) { SelectItem(box, Storage().ReadString(key, u""), 0); }

void RestoreCheck(QCheckBox* box, const std::u16string& key) {
  // The box's current state is the default, so the state given at creation stays when nothing is
  // stored.
  box->setChecked(Storage().ReadBoolean(key, box->isChecked()));
}

void RestoreText(QLineEdit* edit, const std::u16string& key) {
  edit->setText(Q(Storage().ReadString(key, U(edit->text()))));
}

void StoreItem(const QComboBox* box, const std::u16string& key) {
  // With no selection nothing is written, and the value stored earlier is kept.
  if (box->currentIndex() >= 0) Storage().WriteString(key, U(box->currentText()));
}

// Where a stored dialog file name sends the dialog: its folder and its name.
void RestoreDialog(TFileDialogRequest& dialog, const std::u16string& stored) {
  const QFileInfo info(Q(stored));
  // An empty stored name leaves InitialDir empty instead of taking a folder that QFileInfo derives
  // from empty text.
  dialog.InitialDir = stored.empty() ? QString() : info.path();
  dialog.FileName = info.fileName();
}

QLabel* Caption(QWidget* parent, const char* text, QWidget* buddy) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  // Plain text keeps the caption from being read as rich text; the buddy receives focus through
  // the label's shortcut.
  label->setTextFormat(Qt::PlainText);
  label->setBuddy(buddy);
  return label;
}

}  // namespace

TfmMain::TfmMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("fmMain"));
  setWindowTitle(QStringLiteral("Converter"));
  CreateControls();
  resize(812, 604);

  // The year box covers the last twenty years.
  FFirstTime = false;
  const int Y = rtl::CurrentYear();
  // For Y = 2030 the box allows 2010 to 2030; setting the value here starts no adjustment because
  // edYearChange is not connected yet.
  edYear->setRange(Y - 20, Y);
  SetDefaultYear(Y);
  edYear->setValue(Y);

  // PopulateGridColumns needs both the header list and the model created in CreateControls.
  FColumnNames = &TParsedTransactionView::Header();
  PopulateGridColumns();

  // Settings and identity.
  InitStorage(u"Stavrene", GetApplicationSupportFolder());
  MyApp().InitStorage(&Storage(), &ZentavioStorage());
  MyApp().Version = GetVersion();
  MyApp().Language = GetOSLangID();
  setWindowTitle(Q(u"Stavrene (" + MyApp().Version + u")"));

  // The PDF engine choice stays hidden; its stored choice still counts.
  rtl::TStringList engines;
  TPDFStatementParser::FillPDFLibraries(engines);
  // Filled and selected before ConnectHandlers, so PDFLibraryChange does not fire for the stored
  // choice.
  SetItems(PDFLibrary, engines);
  SelectItem(PDFLibrary, Storage().ReadString(kPdfLib, u""), 0);

  // The grid shows no rows until a file has been loaded.
  FGridModel->SetRowCount(0);
  FOpenDialog1.Title = QStringLiteral("Please select a bank file to convert");
  FOpenDialog1.Filter =
      QStringLiteral("(Bank files)|*.pdf;*.qfx;*.qbo;*.ofx;*.qif;*.ofc;*.aso|(All Files) *.*|*.*");
  FSaveDialog1.Title = QStringLiteral("Please select folder and filename to save");

  rtl::TStringList targets;
  TOFXParser::FillOFXVersions(targets);
  SetItems(cbOFXVersion, targets);

  rtl::TStringList currencies;
  currencies.SetCommaText(CurrencyList);
  SetItems(cbCurrency, currencies);

  // The combo boxes must already hold their items here, or the stored choices would match nothing
  // and fall back to the first item.
  RestoreOptions();
  RestoreBounds();

  // The text sources ask for a PDF password through the window's dialogs.
  FPreviousPasswordPrompt = SetPasswordPrompt(
      [this](const std::u16string& caption, const std::u16string& prompt) { return AskText(caption, prompt); },
      MyApp().Name);

  // Handlers only now: restoring the options above starts no work. The first idle
  // moment opens the open dialog.
  ConnectHandlers();
  FFirstTime = true;
  // A zero-delay single shot runs once the event loop is running, after the window has been set
  // up.
  QTimer::singleShot(0, this, &TfmMain::AppIdle);
}

TfmMain::~TfmMain() {
  // Restores the earlier prompt so that the lambda capturing this is not called after the window
  // is gone.
  SetPasswordPrompt(std::move(FPreviousPasswordPrompt));
  // The mapping rows refer to accounts, the grid to transactions: both go first.
  ClearListView();
}

std::optional<std::u16string> TfmMain::AskText(const std::u16string& caption, const std::u16string& prompt) {
  const std::optional<QString> answer = Dialogs().InputQuery(this, Q(caption), Q(prompt), true);
  // No answer, such as a cancelled dialog, gives nullopt.
  if (!answer) return std::nullopt;
  return U(*answer);
}

void TfmMain::CreateControls() {
  auto* central = new QWidget(this);
  auto* main = new QVBoxLayout(central);
  main->setContentsMargins(6, 6, 6, 6);

  auto* top = new QHBoxLayout;
  edFileName = NewEdit(central, "edFileName", "");
  edFileName->setReadOnly(true);
  btBrowse = new QPushButton(QStringLiteral("Browse"), central);
  btBrowse->setObjectName(QStringLiteral("btBrowse"));
  top->addWidget(edFileName, 1);
  top->addWidget(btBrowse);
  main->addLayout(top);

  FSplitter = new QSplitter(Qt::Horizontal, central);
  FSplitter->setObjectName(QStringLiteral("Splitter2"));
  tcMain = new QTabWidget(FSplitter);
  tcMain->setObjectName(QStringLiteral("tcMain"));
  grTransactions = new QTableView(tcMain);
  grTransactions->setObjectName(QStringLiteral("grTransactions"));
  // The model asks for cells by row; rows outside transactions give empty text, so a stale row
  // count cannot index past the vector.
  FGridModel = new TTransactionGridModel(
      [this](int col, int row) {
        if (row < 0 || static_cast<std::size_t>(row) >= transactions.size()) return QString();
        return Q(GetTransactionValue(col, *transactions[static_cast<std::size_t>(row)], u""));
      },
      this);
  grTransactions->setModel(FGridModel);
  grTransactions->setAlternatingRowColors(true);
  grTransactions->setSelectionBehavior(QAbstractItemView::SelectRows);
  grTransactions->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grTransactions->verticalHeader()->setVisible(false);
  grTransactions->verticalHeader()->setDefaultSectionSize(GridRowHeight);
  grTransactions->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grTransactions->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  grTransactions->horizontalHeader()->setStretchLastSection(false);
  tcMain->addTab(grTransactions, QStringLiteral("Transactions"));
  meSource = new QPlainTextEdit(tcMain);
  meSource->setObjectName(QStringLiteral("meSource"));
  meSource->setReadOnly(true);
  meSource->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont mono(QStringLiteral("Courier New"));
  // The style hint lets Qt choose another monospace font when the named one is missing.
  mono.setStyleHint(QFont::Monospace);
  meSource->setFont(mono);
  tcMain->addTab(meSource, QStringLiteral("Source"));
  // The panel is built without a parent and then placed under the splitter before it is added as
  // the second pane.
  paOUT = CreateOptionsPanel();
  paOUT->setParent(FSplitter);
  FSplitter->addWidget(tcMain);
  FSplitter->addWidget(paOUT);
  // Extra width goes to the tabs, while the options panel keeps its size and cannot be collapsed
  // away.
  FSplitter->setStretchFactor(0, 1);
  FSplitter->setStretchFactor(1, 0);
  FSplitter->setCollapsible(1, false);
  main->addWidget(FSplitter, 1);

  auto* bottom = new QHBoxLayout;
  btChangeAmountSign = new QPushButton(QStringLiteral("Change amount sign"), central);
  btChangeAmountSign->setObjectName(QStringLiteral("btChangeAmountSign"));
  ShowDates = NewCombo(central, "ShowDates", {"MM/DD/YYYY", "DD/MM/YYYY", "YYYY-MM-DD", "DD.MM.YYYY", "DD-MM-YYYY"});
  btSave = new QPushButton(QStringLiteral("Convert"), central);
  btSave->setObjectName(QStringLiteral("btSave"));
  // As the default button, Convert answers the Enter key.
  btSave->setDefault(true);
  bottom->addWidget(btChangeAmountSign);
  bottom->addSpacing(12);
  bottom->addWidget(Caption(central, "Show Dates as:", ShowDates));
  bottom->addWidget(ShowDates);
  bottom->addStretch(1);
  bottom->addWidget(btSave);
  main->addLayout(bottom);
  setCentralWidget(central);

  // Hidden: the engine choice and the check boxes and edits whose state is kept.
  PDFLibrary = new QComboBox(this);
  PDFLibrary->setObjectName(QStringLiteral("PDFLibrary"));
  PDFLibrary->hide();
  ckProcessAsIs = NewCheck(this, "ckProcessAsIs", "Process as is", false);
  ckProcessAsIs->hide();
  edINTUBID = NewEdit(this, "edINTUBID", "3000");
  edINTUBID->hide();

  QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
  QAction* browse = file->addAction(QStringLiteral("Browse"));
  browse->setObjectName(QStringLiteral("MenuItem5"));
  // Menu items click the buttons, so both paths reach the same handler once ConnectHandlers has
  // run.
  connect(browse, &QAction::triggered, btBrowse, &QPushButton::click);
  QAction* save = file->addAction(QStringLiteral("Save"));
  save->setObjectName(QStringLiteral("MenuItem6"));
  connect(save, &QAction::triggered, btSave, &QPushButton::click);
  QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
  QAction* online = help->addAction(QStringLiteral("Online Help"));
  online->setObjectName(QStringLiteral("MenuItem2"));
  connect(online, &QAction::triggered, this, &TfmMain::MenuItem2Click);
}

QWidget* TfmMain::CreateOptionsPanel() {
  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("paOUT"));
  // The panel can be between 238 and 476 pixels wide.
  panel->setMinimumWidth(238);
  panel->setMaximumWidth(238 * 2);
  FOutLayout = new QVBoxLayout(panel);
  FOutLayout->setContentsMargins(4, 0, 0, 0);

  paInputDates = new QWidget(panel);
  paInputDates->setObjectName(QStringLiteral("paInputDates"));
  auto* dates = new QFormLayout(paInputDates);
  dates->setContentsMargins(0, 0, 0, 0);
  InputDateFormat = NewCombo(paInputDates, "InputDateFormat", {"M/D/Y", "D/M/Y", "Y/M/D"});
  edYear = new QSpinBox(paInputDates);
  edYear->setObjectName(QStringLiteral("edYear"));
  dates->addRow(Caption(paInputDates, "Input Dates:", InputDateFormat), InputDateFormat);
  dates->addRow(Caption(paInputDates, "Year is:", edYear), edYear);
  FOutLayout->addWidget(paInputDates);
  // The mapping area goes here, filling what the option rows leave.
  FOutLayout->addStretch(1);

  auto* options = new QWidget(panel);
  options->setObjectName(QStringLiteral("paOptions"));
  auto* form = new QFormLayout(options);
  form->setContentsMargins(0, 0, 0, 0);
  cbOFXEncoding = NewCombo(options, "cbOFXEncoding", {"Western (ANSI)", "UTF8", "Polish", "Hebrew", "Japanese"});
  cbCurrency = NewCombo(options, "cbCurrency", {});
  edOFXBalance = NewEdit(options, "edOFXBalance", "0.00");
  edOFXBankID = NewEdit(options, "edOFXBankID", "");
  OFXBranchID = NewEdit(options, "OFXBranchID", "");
  cbOFXVersion = NewCombo(options, "cbOFXVersion", {});
  form->addRow(Caption(options, "Encoding:", cbOFXEncoding), cbOFXEncoding);
  form->addRow(Caption(options, "Currency:", cbCurrency), cbCurrency);
  form->addRow(Caption(options, "Balance:", edOFXBalance), edOFXBalance);
  form->addRow(Caption(options, "Bank ID:", edOFXBankID), edOFXBankID);
  form->addRow(Caption(options, "Branch ID:", OFXBranchID), OFXBranchID);
  form->addRow(Caption(options, "OFX target:", cbOFXVersion), cbOFXVersion);
  ckOpenAfterSave = NewCheck(options, "ckOpenAfterSave", "Open after save", true);
  ckRegenerateReferences = NewCheck(options, "ckRegenerateReferences", "Regenerate References", true);
  ckDeterministicReferences = NewCheck(options, "ckDeterministicReferences", "Deterministic references", false);
  DuplicateMemoPayee = NewCheck(options, "DuplicateMemoPayee", "Get missing memo from name", false);
  // Each check box takes a whole row of the form, with no caption.
  for (QCheckBox* box : {ckOpenAfterSave, ckRegenerateReferences, ckDeterministicReferences, DuplicateMemoPayee})
    form->addRow(box);
  FOutLayout->addWidget(options);
  return panel;
}

void TfmMain::RestoreOptions() {
  RestoreCheck(ckRegenerateReferences, kGenerateUniqueReferences);
  RestoreCheck(ckDeterministicReferences, kDeterministicReference);
  RestoreItem(InputDateFormat, kInputDateFormat);
  RestoreItem(cbOFXVersion, kOFXVersion);
  RestoreItem(cbOFXEncoding, kOutputEncoding);
  RestoreText(edOFXBankID, kDefaultBankID);
  RestoreText(OFXBranchID, kBranchNumber);

  // With index 0 as the default, a missing key reads back as the current text, so no search
  // happens and the first item stays selected.
  cbCurrency->setCurrentIndex(0);
  const std::u16string currency = Storage().ReadString(kDefaultCurrency, U(cbCurrency->currentText()));
  if (currency != U(cbCurrency->currentText())) {
    // MatchFixedString compares without regard to case, so a stored "eur" finds "EUR"; a code that
    // is not in the list keeps index 0.
    const int found = cbCurrency->findText(Q(currency), Qt::MatchFixedString);
    if (found >= 0) cbCurrency->setCurrentIndex(found);
  }

  RestoreCheck(DuplicateMemoPayee, kMemoPayeeDuplicate);
  RestoreItem(ShowDates, kShowDates);

  const std::u16string loadpath = Storage().ReadString(kLoadPath, u"");
  if (!loadpath.empty())
    RestoreDialog(FOpenDialog1, loadpath);
  else
    FOpenDialog1.InitialDir = Q(GetDownloadsFolder());
  RestoreDialog(FSaveDialog1, Storage().ReadString(kSavePath, u""));

  RestoreCheck(ckOpenAfterSave, kOpenAfterSave);
  // The hidden check box still gets its stored state, and StoreOptions writes it back.
  RestoreCheck(ckProcessAsIs, kNoBodyDetection);
}

void TfmMain::RestoreBounds() {
  const QScreen* primary = QGuiApplication::primaryScreen();
  const QRect available = primary ? primary->availableGeometry() : QRect(0, 0, 812, 604);
  const int width = Storage().ReadInteger(kFormWidth, 0);
  // A stored width of 0, which is also what a missing key gives, means no bounds were stored, and
  // the window is centred at its built-in size.
  bool centre = width == 0;
  if (!centre) {
    resize(width, Storage().ReadInteger(kFormHeight, height()));
    move(Storage().ReadInteger(kFormLeft, x()), Storage().ReadInteger(kFormTop, y()));
    // Bounds stored on a screen that is gone would put the window out of reach.
    centre = true;
    // The stored bounds stay only when they touch the available area of some connected screen.
    for (const QScreen* screen : QGuiApplication::screens())
      if (screen->availableGeometry().intersects(QRect(pos(), size()))) centre = false;
  }
  if (centre) {
    // A stored size larger than the primary screen's available area is reset: a window 2400 pixels
    // wide on a 1920-pixel screen becomes 812 by 604 and is centred.
    if (width != 0 && (this->width() > available.width() || height() > available.height()))
      resize(812, 604);
    move(available.center() - QPoint(this->width() / 2, height() / 2));
  }
  // Maximizing comes last, so the normal geometry is the one restored above.
  if (Storage().ReadBoolean(kMaximized, false)) setWindowState(windowState() | Qt::WindowMaximized);
}

void TfmMain::ConnectHandlers() {
  connect(btBrowse, &QPushButton::clicked, this, &TfmMain::btBrowseClick);
  connect(btSave, &QPushButton::clicked, this, &TfmMain::btSaveClick);
  connect(btChangeAmountSign, &QPushButton::clicked, this, &TfmMain::btChangeAmountSignClick);
  connect(ShowDates, &QComboBox::currentIndexChanged, this, &TfmMain::ShowDatesChange);
  connect(InputDateFormat, &QComboBox::currentIndexChanged, this, &TfmMain::InputDateFormatChange);
  connect(cbOFXEncoding, &QComboBox::currentIndexChanged, this, &TfmMain::cbEncodingChange);
  connect(PDFLibrary, &QComboBox::currentIndexChanged, this, &TfmMain::PDFLibraryChange);
  connect(DuplicateMemoPayee, &QCheckBox::toggled, this, &TfmMain::DuplicateMemoPayeeChange);
  connect(edYear, &QSpinBox::valueChanged, this, &TfmMain::edYearChange);
}

// Any exception escaping a handler is shown in a message box instead of leaving the handler, and a
// std::exception shows its own text.
void TfmMain::Guarded(const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& e) {
    MesBox(rtl::FromUtf8(e.what()), 0);
  } catch (...) {
    MesBox(u"An unexpected error occurred.", 0);
  }
}

void TfmMain::AppIdle() {
  if (!FFirstTime) return;
  // Cleared before browsing, so the dialog opens only once even if AppIdle is reached again.
  FFirstTime = false;
  btBrowseClick();
}

void TfmMain::closeEvent(QCloseEvent* event) {
  // While a conversion is busy the close is refused and no options are stored.
  if (FBusy) {
    event->ignore();
    return;
  }
  StoreOptions();
  event->accept();
}

void TfmMain::StoreOptions() {
  Storage().WriteString(kLoadPath, U(DialogPath(FOpenDialog1)));
  Storage().WriteString(kSavePath, U(DialogPath(FSaveDialog1)));
  StoreItem(cbCurrency, kDefaultCurrency);
  StoreItem(cbOFXEncoding, kOutputEncoding);
  Storage().WriteString(kDefaultBankID, U(edOFXBankID->text()));
  Storage().WriteString(kBranchNumber, U(OFXBranchID->text()));
  Storage().WriteBoolean(kDeterministicReference, ckDeterministicReferences->isChecked());
  Storage().WriteBoolean(kGenerateUniqueReferences, ckRegenerateReferences->isChecked());
  Storage().WriteBoolean(kMemoPayeeDuplicate, DuplicateMemoPayee->isChecked());
  StoreItem(cbOFXVersion, kOFXVersion);
  StoreItem(InputDateFormat, kInputDateFormat);
  StoreItem(ShowDates, kShowDates);
  // When maximized, the normal geometry is stored, so that the next start restores a usable size
  // and sets the maximized flag apart.
  const QRect bounds = isMaximized() ? normalGeometry() : QRect(pos(), size());
  Storage().WriteInteger(kFormLeft, bounds.x());
  Storage().WriteInteger(kFormTop, bounds.y());
  Storage().WriteInteger(kFormWidth, bounds.width());
  Storage().WriteInteger(kFormHeight, bounds.height());
  Storage().WriteBoolean(kMaximized, isMaximized());
  Storage().WriteBoolean(kOpenAfterSave, ckOpenAfterSave->isChecked());
  Storage().WriteBoolean(kNoBodyDetection, ckProcessAsIs->isChecked());
  Storage().Flush();
}

std::u16string TfmMain::GetVersion() {
  // Computed once per process; later calls return the same text without reading the file again.
  static const std::u16string version = [] {
    // The origin file is looked up relative to the executable's folder, in the Resources folder
    // one level up.
    const QString origin = QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/origin.txt");
    return VersionText(origin.toStdString());
  }();
  return version;
}

void TfmMain::PopulateGridColumns() {
  QStringList captions;
  std::vector<bool> right;
  std::vector<int> widths;
  // One record for the whole pass: a caption it does not know keeps the column before's.
  TParsedColumnAttributes attributes;
  for (int i = 0; i < FColumnNames->Count(); ++i) {
    GetParsedColumnAttributes((*FColumnNames)[i], attributes);
    captions << Q((*FColumnNames)[i]);
    right.push_back(attributes.RightAligned);
    // A column whose attributes give width 10 becomes 130 pixels wide.
    widths.push_back(attributes.Width * GridWidthUnit);
  }
  FGridModel->SetColumns(captions, right);
  // The widths are set after SetColumns, once the columns exist in the model.
  for (std::size_t i = 0; i < widths.size(); ++i) grTransactions->setColumnWidth(static_cast<int>(i), widths[i]);
}

std::u16string TfmMain::GetTransactionValue(int N, const TParsedTransaction& T, const std::u16string& AFormat) const {
  // The grid shows the payee (not the mapped one) and only the first four split parts.
  if (AFormat.empty())
    return TParsedTransactionView::RenderColumn(
        T, N, {TDateHelper::NormalizeDateFormat(U(ShowDates->currentText())), u",0.00;-,0.00", false, 4, 4});
  return TParsedTransactionView::RenderColumn(T, N, {AFormat, u"0.00;-0.00", false, 4, 4});
}

// Every handler that changes transactions or display options ends here so that the grid reads its
// cells again.
void TfmMain::ViewUpdate() { FGridModel->Refresh(); }

void TfmMain::ShowDatesChange() { ViewUpdate(); }

void TfmMain::DuplicateMemoPayeeChange() {
  Guarded([this] {
    // The transactions are processed again so that the new memo choice takes effect before the
    // grid is refreshed.
    PostParse();
    ViewUpdate();
  });
}

void TfmMain::edYearChange() {
  Guarded([this] { AdjustYear(edYear->value()); });
}

void TfmMain::AdjustYear(int newyear) {
  // With no transactions loaded, the method returns before SetDefaultYear, so the default year
  // changes only when there are transactions to move.
  if (transactions.empty()) return;
  for (const auto& T : transactions) {
    TDate moved = 0;
    // A date that TryMoveToYear cannot move keeps its old value.
    if (TDateHelper::TryMoveToYear(T->Date(), newyear, moved)) T->SetDate(moved);
  }
  SetDefaultYear(newyear);
  ViewUpdate();
}

void TfmMain::btChangeAmountSignClick() {
  Guarded([this] {
    for (const auto& T : transactions) {
      // Swaps the in and out amounts and negates every split part, so a second click restores the
      // first state: in 10 and out 0 become in 0 and out 10, and a split of -3 becomes 3.
      const double in = T->AmountIn(), out = T->AmountOut();
      T->SetAmountIn(out);
      T->SetAmountOut(in);
      for (TParsedTransaction* part : T->Split()) part->SetSplitAmount(-part->SplitAmount());
    }
    ViewUpdate();
  });
}

// Opens SupportPageURL with BrowseURL.
void TfmMain::MenuItem2Click() { BrowseURL(SupportPageURL); }
