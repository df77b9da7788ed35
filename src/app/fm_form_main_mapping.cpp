// The account mapping: one row per account of the loaded transactions, with the ID and
// the type its statement gets in the OFX file. The choices are stored per row position
// the moment they change, and offered again to accounts that come without them.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/core/settings_helper.h"
#include "app/fm_form_main.h"
#include "app/fm_form_main_shared.h"
#include "rtl/Numbers.h"
#include "rtl/Strings.h"

using namespace fm_main;

namespace {

// The combo box lists the types in this order, and index 0 is the default.
const char16_t* const MappingTypes[] = {u"CHECKING", u"SAVINGS", u"CREDITCARD", u"CREDITLINE"};

// Matches without regard to case and returns -1 for unknown text: "savings" gives 1.
int FindType(const std::u16string& text) {
  for (int i = 0; i < 4; ++i)
    if (rtl::SameText(MappingTypes[i], text)) return i;
  return -1;
}

}  // namespace

// For example, if one transaction has account A1 labelled "Main" and another has A2 labelled
// "MAIN", the second is switched to A1 and only one row appears. Rows are added in first-seen
// order. Accounts that already have a row are skipped, so repeated calls add only new accounts.
void TfmMain::UpdateAccountMapping() {
  // Accounts with equal labels (up to case) become one: the first one found.
  std::vector<std::pair<std::u16string, TParsedAccount*>> table;
  for (const auto& T : transactions) {
    TParsedAccount* A = T->Account();
    if (!A) continue;
    const std::u16string label = A->AccountLabel();
    auto found = std::find_if(table.begin(), table.end(),
                              [&](const auto& entry) { return rtl::SameText(entry.first, label); });
    if (found == table.end())
      table.emplace_back(label, A);
    else if (found->second != A)
      T->SwitchAccount(found->second);
  }
  for (const auto& entry : table) AddAccountMapping(entry.second);
}

// Built when the first row is added.
void TfmMain::CreateMappingArea() {
  ScrollboxMap = new QScrollArea(paOUT);
  ScrollboxMap->setObjectName(QStringLiteral("ScrollboxMap"));
  ScrollboxMap->setWidgetResizable(true);
  ScrollboxMap->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* content = new QWidget(ScrollboxMap);
  FMappingRows = new QVBoxLayout(content);
  FMappingRows->setContentsMargins(0, 0, 0, 0);
  FMappingRows->setSpacing(0);
  FMappingRows->setAlignment(Qt::AlignTop);
  AccountMappingLabel = new QLabel(QStringLiteral("Map Account IDs:"), content);
  AccountMappingLabel->setObjectName(QStringLiteral("AccountMappingLabel"));
  AccountMappingLabel->setTextFormat(Qt::PlainText);
  AccountMappingLabel->setAlignment(Qt::AlignCenter);
  AccountMappingLabel->setContentsMargins(4, 4, 4, 0);
  FMappingRows->addWidget(AccountMappingLabel);
  ScrollboxMap->setWidget(content);
  // In place of the stretch between the date options and the conversion options.
  const int stretch = FOutLayout->indexOf(paInputDates) + 1;
  // Assumes the item right after paInputDates is the stretch. takeAt hands over ownership of that
  // item, so it is deleted here.
  delete FOutLayout->takeAt(stretch);
  FOutLayout->insertWidget(stretch, ScrollboxMap, 1);
}

void TfmMain::AddAccountMapping(TParsedAccount* A) {
  if (!A || std::find(mappedAccounts.begin(), mappedAccounts.end(), A) != mappedAccounts.end()) return;
  mappedAccounts.push_back(A);
  // n is the row's position. It names the row's widgets and is the key for the stored choices.
  const int n = static_cast<int>(mappedAccounts.size()) - 1;
  if (!ScrollboxMap) CreateMappingArea();

  auto* row = new QWidget(FMappingRows->parentWidget());
  row->setObjectName(QStringLiteral("paAccountMapping%1").arg(n));
  auto* layout = new QVBoxLayout(row);
  layout->setContentsMargins(6, 2, 2, 2);
  layout->setSpacing(0);
  auto* label = new QLabel(row);
  label->setObjectName(QStringLiteral("laAccountMapping%1").arg(n));
  label->setTextFormat(Qt::PlainText);  // account names come from the statement
  label->setContentsMargins(0, 0, 4, 0);
  label->setText(Q(A->AccountLabel()));
  auto* edit = new QLineEdit(row);
  edit->setObjectName(QStringLiteral("edAccountMapping%1").arg(n));
  edit->setProperty("Tag", n);
  auto* box = new QComboBox(row);
  box->setObjectName(QStringLiteral("cbAccountMapping%1").arg(n));
  box->setProperty("Tag", n);
  for (const char16_t* type : MappingTypes) box->addItem(Q(type));
  layout->addWidget(label);
  layout->addWidget(edit);
  layout->addWidget(box);
  FMappingRows->addWidget(row);
  accountMappingLayouts.push_back(row);

  // Stored choices belong to a position, not to an account: the second account of any file gets
  // whatever was last chosen for row 1.
  const std::u16string key = rtl::IntToStr(n);
  // The statement's own type takes priority over the stored one. Text that matches no type falls
  // back to CHECKING, and the account's target type is set from the box either way.
  const std::u16string type = !A->AccountRawType().empty()
                                  ? A->AccountRawType()
                                  : Storage().ReadString(kDefaultAccountType + key, MappingTypes[0]);
  const int found = FindType(type);
  box->setCurrentIndex(found >= 0 ? found : 0);
  A->SetTargetAccountRawType(U(box->currentText()));

  // A statement ID is shown as it is. Otherwise the stored ID is used, or 10000001 + n, so the
  // third row (n = 2) gets 10000003, and that value becomes the account's ID.
  if (!A->AccountID().empty()) {
    edit->setText(Q(A->AccountID()));
  } else {
    edit->setText(Q(Storage().ReadString(kDefaultAccountNumber + key, rtl::IntToStr(10000001 + n))));
    A->SetAccountID(U(edit->text()));
  }

  // Only now: filling the row above stores nothing.
  connect(edit, &QLineEdit::textChanged, this, [this, n] { edQIFAccountMappingChange(n); });
  connect(box, &QComboBox::currentIndexChanged, this, [this, n] { AccountTypeMappingChange(n); });
}

// findChild finds the row's only combo box. The target type is set on every change, but it is
// stored only when an item is selected.
void TfmMain::AccountTypeMappingChange(int n) {
  if (n < 0 || n >= static_cast<int>(mappedAccounts.size())) return;
  const auto* box = accountMappingLayouts[static_cast<std::size_t>(n)]->findChild<QComboBox*>();
  mappedAccounts[static_cast<std::size_t>(n)]->SetTargetAccountRawType(
      rtl::Trim(U(box->itemText(box->currentIndex()))));
  if (box->currentIndex() >= 0) Storage().WriteString(kDefaultAccountType + rtl::IntToStr(n), U(box->currentText()));
}

// Runs on every keystroke. The account gets the trimmed text, while the setting stores the text as
// typed.
void TfmMain::edQIFAccountMappingChange(int n) {
  if (n < 0 || n >= static_cast<int>(mappedAccounts.size())) return;
  const auto* edit = accountMappingLayouts[static_cast<std::size_t>(n)]->findChild<QLineEdit*>();
  mappedAccounts[static_cast<std::size_t>(n)]->SetTargetAccountID(rtl::Trim(U(edit->text())));
  Storage().WriteString(kDefaultAccountNumber + rtl::IntToStr(n), U(edit->text()));
}
