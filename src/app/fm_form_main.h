#pragma once
// The program's one window: the grid of the loaded transactions with the statement
// text beside it, the conversion options, the account mapping and the conversion to
// OFX. Options are restored from the settings file when the window is created and
// stored when it closes; the account mapping is stored as it changes.
//
// Every event handler catches what the work below it raises and shows the message:
// no exception reaches the event loop.

#include <QMainWindow>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ui_dialogs.h"
#include "pdfstatement/PasswordPrompt.h"
#include "rtl/StringList.h"
#include "transactions/ParsedTransaction.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTableView;
class QVBoxLayout;
class TTransactionGridModel;

class TfmMain : public QMainWindow {
  Q_OBJECT

 public:
  // Progress of the PDF recogniser: stage 1 with "extract" once the page text is out.
  using TPDFParserCallback = std::function<void(int stage, const std::u16string& stext)>;
  // Reads the transactions of one PDF statement with the engine at position `library`
  // of the engine list into `list`. Errors arrive as exceptions.
  using TPDFParseFunction = std::function<bool(int library, const std::u16string& fileName,
                                               TParsedTransactionList& list, const TPDFParserCallback& callback)>;
  // Installs what reads PDF statements in place of the statement recogniser (tests) and
  // returns what it replaces; an empty function puts the recogniser back.
  static TPDFParseFunction SetPDFParseFunction(TPDFParseFunction parse);

  explicit TfmMain(QWidget* parent = nullptr);
  ~TfmMain() override;

  // Cleared at the first idle moment, which opens the open dialog once.
  bool FirstTime() const { return FFirstTime; }
  // A PDF file is being read: the window takes no new work and does not close.
  bool Busy() const { return FBusy; }
  const TParsedTransactionList& Transactions() const { return transactions; }
  const std::vector<TParsedAccount*>& MappedAccounts() const { return mappedAccounts; }
  const rtl::TStringList& ColumnNames() const { return *FColumnNames; }
  TTransactionGridModel* GridModel() const { return FGridModel; }
  const TFileDialogRequest& OpenDialog1() const { return FOpenDialog1; }
  const TFileDialogRequest& SaveDialog1() const { return FSaveDialog1; }
  QTableView* Grid() const { return grTransactions; }

  // Loading.
  void LoadFile(const std::u16string& aFileName);
  void ParsePDFFile(const std::u16string& aFileName);
  void ReloadFile();
  void ClearListView();
  void PostParse();
  void PopulateMoreTransactionDetails();
  void AddTransactionCallback(std::unique_ptr<TParsedTransaction> T);
  bool LoadingProgress(int mode, int progress);
  void ParseCallback(int stage, const std::u16string& stext);

  // Edits and the grid.
  void AdjustYear(int newyear);
  void ViewUpdate();
  void PopulateGridColumns();
  // The text of column N for T: with an empty AFormat as the grid shows it, else with
  // AFormat as date pattern and plain numbers.
  std::u16string GetTransactionValue(int N, const TParsedTransaction& T, const std::u16string& AFormat) const;
  static std::u16string GetVersion();

  // Account mapping.
  void UpdateAccountMapping();
  void AddAccountMapping(TParsedAccount* A);

  // Conversion.
  bool SaveOFXFile(const std::u16string& aFileName);
  void PrepareOFXAccountType(rtl::TStringList& OFXLines, std::initializer_list<unsigned char> ATypes);
  // The balance box's value: a plain finite decimal number with "." as separator, else 0.
  static double BalanceFromText(const std::u16string& text);
  // The name a chosen save name is written to: its extension becomes ".OFX", unless it
  // is ".ofx" in any case already.
  static std::u16string OFXTargetName(const std::u16string& chosen);

  static const char16_t SupportPageURL[];

 public slots:
  void btBrowseClick();
  void btSaveClick();
  void btChangeAmountSignClick();
  void ShowDatesChange();
  void InputDateFormatChange();
  void cbEncodingChange();
  void PDFLibraryChange();
  void DuplicateMemoPayeeChange();
  void MenuItem2Click();  // "Online Help"
  void edYearChange();
  void AppIdle();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  QWidget* CreateOptionsPanel();
  void RestoreOptions();
  void RestoreBounds();
  void StoreOptions();
  void ConnectHandlers();
  void LoadByExtension(const std::u16string& aFileName);
  void ShowLoaded();
  void AccountTypeMappingChange(int n);
  void edQIFAccountMappingChange(int n);
  void CreateMappingArea();
  // The PDF password question of the text sources.
  std::optional<std::u16string> AskText(const std::u16string& caption, const std::u16string& prompt);
  // Runs one event handler's work; what it raises becomes a message.
  void Guarded(const std::function<void()>& work);

  TPasswordPrompt FPreviousPasswordPrompt;
  const rtl::TStringList* FColumnNames = nullptr;
  bool FFirstTime = false;
  bool FBusy = false;
  TParsedTransactionList transactions;
  std::vector<TParsedAccount*> mappedAccounts;
  std::vector<QWidget*> accountMappingLayouts;
  QLabel* AccountMappingLabel = nullptr;
  QScrollArea* ScrollboxMap = nullptr;
  QVBoxLayout* FMappingRows = nullptr;
  TFileDialogRequest FOpenDialog1;
  TFileDialogRequest FSaveDialog1;
  TTransactionGridModel* FGridModel = nullptr;

  QLineEdit* edFileName = nullptr;
  QPushButton* btBrowse = nullptr;
  QTabWidget* tcMain = nullptr;
  QTableView* grTransactions = nullptr;
  QPlainTextEdit* meSource = nullptr;
  QSplitter* FSplitter = nullptr;
  QWidget* paOUT = nullptr;
  QVBoxLayout* FOutLayout = nullptr;
  QWidget* paInputDates = nullptr;
  QComboBox* InputDateFormat = nullptr;
  QSpinBox* edYear = nullptr;
  QComboBox* cbOFXEncoding = nullptr;
  QComboBox* cbCurrency = nullptr;
  QLineEdit* edOFXBalance = nullptr;
  QLineEdit* edOFXBankID = nullptr;
  QLineEdit* OFXBranchID = nullptr;
  QComboBox* cbOFXVersion = nullptr;
  QCheckBox* ckOpenAfterSave = nullptr;
  QCheckBox* ckRegenerateReferences = nullptr;
  QCheckBox* ckDeterministicReferences = nullptr;
  QCheckBox* DuplicateMemoPayee = nullptr;
  QPushButton* btChangeAmountSign = nullptr;
  QComboBox* ShowDates = nullptr;
  QPushButton* btSave = nullptr;
  // Hidden controls whose state the window still keeps.
  QComboBox* PDFLibrary = nullptr;
  QCheckBox* ckProcessAsIs = nullptr;
  QLineEdit* edINTUBID = nullptr;
};
