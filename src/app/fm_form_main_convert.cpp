// The conversion of the loaded transactions into one OFX file.

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

#include "app/core/StringConstantsFNC.h"
#include "app/fm_form_main.h"
#include "app/fm_form_main_shared.h"
#include "app/utils_fm.h"
#include "rtl/FormatSettings.h"
#include "rtl/Numbers.h"
#include "rtl/Strings.h"
#include "rtl/TextEncoding.h"
#include "transactions/OFXParser.h"

using namespace fm_main;

// The decimal separator is fixed to "." so the result does not depend on the user's locale. Text
// that does not parse gives 0, and so does a parsed value that is infinite or NaN. For example,
// "1234.5" gives 1234.5 and "abc" gives 0.
double TfmMain::BalanceFromText(const std::u16string& text) {
  rtl::TFormatSettings point;
  point.DecimalSeparator = u'.';
  double value = 0;
  if (!rtl::TryStrToFloat(text, value, point) || !std::isfinite(value)) return 0;
  return value;
}

std::u16string TfmMain::OFXTargetName(const std::u16string& chosen) {
  // The extension runs from the name's last point on, a lone point included ("res."
  // has one); a name without a point has none.
  const QString name = Q(chosen);
  const qsizetype dot = name.lastIndexOf(u'.');
  // The point counts only when it comes after the last "/". For "a.b/res", the point sits at 1 and
  // the slash at 3, so there is no extension and the result is "a.b/res.OFX". For "res.", the
  // empty extension is dropped and the result is "res.OFX".
  const bool hasExtension = dot > name.lastIndexOf(u'/');
  if (hasExtension && name.mid(dot + 1).compare(QStringLiteral("OFX"), Qt::CaseInsensitive) == 0) return chosen;
  return U((hasExtension ? name.left(dot) : name) + QStringLiteral(".OFX"));
}

// Does nothing while a PDF is being read. The proposed name uses the input's folder and base name,
// and an input that is already OFX gets "-new" so the default never points at the input itself:
// "/in/bank.ofx" is offered as "bank-new.OFX".
void TfmMain::btSaveClick() {
  if (FBusy) return;
  Guarded([this] {
    const QFileInfo input(edFileName->text());
    if (!edFileName->text().isEmpty()) {
      FSaveDialog1.InitialDir = input.absolutePath();
      const bool fromOFX = input.suffix().compare(QStringLiteral("OFX"), Qt::CaseInsensitive) == 0;
      FSaveDialog1.FileName = input.completeBaseName() + (fromOFX ? QStringLiteral("-new") : QString()) +
                              QStringLiteral(".OFX");
    }
    // QtFilter turns this one pair into "(*.OFX) (*.OFX)".
    FSaveDialog1.Filter = QStringLiteral("(*.OFX)|*.OFX");
    const QString chosen = Dialogs().SaveFile(this, FSaveDialog1);
    // An empty answer means the dialog was cancelled.
    if (chosen.isEmpty()) return;
    const QFileInfo chosenInfo(chosen);
    // The chosen name is remembered for the next save as the user typed it, before its extension
    // is changed.
    FSaveDialog1.InitialDir = chosenInfo.absolutePath();
    FSaveDialog1.FileName = chosenInfo.fileName();

    // For example, choosing "/out/x.txt" writes "/out/x.OFX", and the question is asked only if
    // that other file already exists.
    const std::u16string target = OFXTargetName(U(chosen));
    // The dialog asked about the name chosen; the file written is another one.
    if (Q(target) != chosen && QFileInfo::exists(Q(target)) &&
        !MesBoxYN(u"File " + target + u" exists. Overwrite?"))
      return;
    // The result is not needed here, because SaveOFXFile shows its own message when it fails.
    SaveOFXFile(target);
  });
}

// First copies the options from the controls into TOFXParser's shared settings, then builds the
// whole file in memory: header, a section for every type except credit cards, a credit-card
// section, and footer. It then encodes the lines and writes them. Any failure inside the try shows
// one message and returns false. The setters run before the try, so anything they raise goes to
// the caller's Guarded.
bool TfmMain::SaveOFXFile(const std::u16string& aFileName) {
  TOFXParser::SetNonNumericChecks(true);
  TOFXParser::SetGenerateUniqueReference(ckRegenerateReferences->isChecked());
  TOFXParser::SetDeterministicReference(ckDeterministicReferences->isChecked());
  if (cbCurrency->currentIndex() >= 0) TOFXParser::SetDefaultCurrency(U(cbCurrency->currentText()));
  TOFXParser::SetOFXVersion(cbOFXVersion->currentIndex());
  TOFXParser::SetDefaultAccountID(u"1");
  TOFXParser::SetDefaultBankID(U(edOFXBankID->text()));
  TOFXParser::SetBranchID(U(OFXBranchID->text()));
  // With no encoding chosen, the first entry is selected and used, and the box shows it.
  if (cbOFXEncoding->currentIndex() < 0) cbOFXEncoding->setCurrentIndex(0);
  const std::u16string encoding = U(cbOFXEncoding->currentText());
  TOFXParser::SetEncoding(encoding);
  TOFXParser::SetBalance(BalanceFromText(U(edOFXBalance->text())));

  try {
    rtl::TStringList lines;
    // Spaces are removed first. Anything that is not a nonzero integer becomes 3000, and the box
    // is updated to show the value that was written: " 12 34" becomes "1234", while "0" or "abc"
    // becomes "3000".
    std::u16string intuBID = rtl::RemoveAll(rtl::Trim(U(edINTUBID->text())), u" ");
    int bid = 0;
    if (!rtl::TryStrToInt(intuBID, bid) || bid == 0) intuBID = u"3000";
    edINTUBID->setText(Q(intuBID));
    TOFXParser::AddOFXHeader(lines, intuBID);
    // Two passes over the same list: each type gets its own section, and credit cards always come
    // after the other types.
    PrepareOFXAccountType(lines, {atUnknown, atChequing, atSaving, atCreditLine, atCash, atAsset, atLiability,
                                  atInvestment});
    PrepareOFXAccountType(lines, {atCreditCard});
    TOFXParser::AddOFXFooter(lines);

    const std::string bytes = TOFXParser::EncodeOFXLines(lines);
    // Through a temporary file: a failed save leaves the old file as it was.
    QSaveFile file(Q(aFileName));
    // All bytes must be written and the commit must succeed. Otherwise QSaveFile discards its
    // temporary file.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        !file.commit()) {
      MesBox(sCannotSaveToThisFile, 0);
      return false;
    }
  } catch (const std::exception&) {
    MesBox(sCannotSaveToThisFile, 0);
    return false;
  }
  return true;
}

// Writes one type section covering the transactions whose account type is in ATypes. Transactions
// with no money to write or no account are skipped. Before the type test, the account takes the
// target type and ID from its mapping row, so the mapping decides which pass picks the account up.
// Accounts are not grouped: a new account header starts whenever the account changes from the
// previous written transaction, so the order A, B, A gives three account blocks.
void TfmMain::PrepareOFXAccountType(rtl::TStringList& OFXLines, std::initializer_list<unsigned char> ATypes) {
  TParsedAccount* current = nullptr;
  bool started = false, open = false;
  unsigned char lastCode = atUnknown;
  rtl::TStringList securities;
  for (const auto& T : transactions) {
    if (!TOFXParser::HasMoneyToWrite(T.get())) continue;
    TParsedAccount* A = T->Account();
    if (!A) continue;
    if (!A->TargetAccountRawType().empty())
      A->SetAccountType(TParsedAccount::GetAccountType(A->TargetAccountRawType()));
    if (!A->TargetAccountID().empty()) A->SetAccountID(A->TargetAccountID());
    lastCode = A->AccountType();
    if (std::find(ATypes.begin(), ATypes.end(), lastCode) == ATypes.end()) continue;
    if (!started) {
      started = true;
      // The type header is opened with the first matching account, and only once per call.
      TOFXParser::AddAccountTypeHeader(OFXLines, A);
    }
    if (A != current) {
      if (open) TOFXParser::AddAccountFooter(OFXLines, current);
      current = A;
      TOFXParser::AddAccountHeader(OFXLines, A);
      open = true;
    }
    TOFXParser::AddTransaction(OFXLines, T.get());
  }
  // The last account block is closed before the type footer.
  if (open) TOFXParser::AddAccountFooter(OFXLines, current);
  if (started) {
    TOFXParser::AddAccountTypeFooter(OFXLines, current);
    if (lastCode == atInvestment) TOFXParser::OFXSecurities(OFXLines, securities);
  }
}
