#pragma once
// Accounts and transactions of the kinds the OFX writer must handle: a chequing account
// with a check, a split and two identical transactions, a credit card, an investment
// account with its cash moves, and texts with "&", "<" and letters outside ASCII.

#include <memory>
#include <string>
#include <vector>

#include "fixture.h"
#include "rtl/StringList.h"
#include "transactions/OFXParser.h"
#include "transactions/ParsedTransaction.h"

struct TSampleBook {
  TParsedTransactionList owned;             // every transaction, parts included
  std::vector<TParsedTransaction*> listed;  // what a window would list (no parts)
  rtl::TStringList securities;
  TParsedAccount *bank = nullptr, *card = nullptr, *invest = nullptr;

  TParsedTransaction* Add(TParsedAccount* A, TDate date, double amount, const std::u16string& payee,
                          const std::u16string& memo = {}, const std::u16string& check = {},
                          const std::u16string& reference = {}, bool list = true) {
    auto T = std::make_unique<TParsedTransaction>(A);
    T->SetDate(date);
    T->SetAmount(amount);
    if (!payee.empty()) T->SetPayee(payee);
    if (!memo.empty()) {
      T->SetRawMemo(memo);
      T->SetMemo(memo);
    }
    if (!check.empty()) T->SetCheckNum(check);
    if (!reference.empty()) T->SetReference(reference);
    TParsedTransaction* raw = T.get();
    owned.push_back(std::move(T));
    if (list) listed.push_back(raw);
    return raw;
  }

  TParsedTransaction* AddPart(TParsedTransaction* parent, const std::u16string& category,
                              const std::u16string& tag, double amount) {
    TParsedTransaction* part = Add(parent->Account(), 0, 0, u"", u"", u"", u"", false);
    part->SetRawCategory(category);
    if (!tag.empty()) part->SetRawTag(tag);
    part->SetSplitAmount(amount);
    parent->AddSplitTransaction(part);
    return part;
  }

  // Fills the book; `withSecurities` adds one security for the investment account.
  void Fill() {
    bank = TParsedAccount::Create(u"book.qif");
    bank->SetAccountName(u"Checking");
    bank->SetAccountID(u"12-345&6");
    bank->SetAccountRawType(u"CHECKING");
    bank->SetAccountType(atChequing);
    bank->SetRawBalance(u"1000.5");
    bank->SetBalance(1000.5);
    Add(bank, Day(2026, 1, 5), -12.5, u"AT&T <Wireless>", u"Phone & data", u"101", u"A&B<1>");
    TParsedTransaction* salary = Add(bank, Day(2026, 1, 6), 1500, u"Salary");
    salary->SetReference2(u"REF 7");
    TParsedTransaction* split = Add(bank, Day(2026, 1, 7), -80, u"SHOP", u"weekly");
    split->SetMappedPayee(u"SHOP");
    AddPart(split, u"Groceries", u"", -50);
    AddPart(split, u"Household", u"home", -30);
    AddPart(split, u"Nothing", u"", 0);
    Add(bank, Day(2026, 1, 8), -5, u"COFFEE");
    Add(bank, Day(2026, 1, 8), -5, u"COFFEE");
    Add(bank, Day(2026, 1, 9), -7.25, u"A payee name that is much longer than thirty-two");

    card = TParsedAccount::Create(u"book.qif");
    card->SetAccountName(u"Visa");
    card->SetAccountID(u"4111");
    card->SetAccountRawType(u"CREDITCARD");
    card->SetAccountType(atCreditCard);
    card->SetBalance(-45.99);
    Add(card, Day(2026, 1, 10), -45.99, u"Caf\u00E9 \u0141\u00F3d\u017A \u05E9 \u65E5\u672C",
        u"", u"55", u"CC1");
    Add(card, Day(2026, 1, 11), 100, u"PAYMENT - THANK YOU", u"", u"", u"CC2");

    invest = TParsedAccount::Create(u"book.qif");
    invest->SetAccountName(u"Brokerage");
    invest->SetAccountID(u"B-77");
    invest->SetAccountRawType(u"INVESTMENT");
    invest->SetAccountType(atInvestment);
    Add(invest, Day(2026, 1, 12), 25, u"Dividend <FND>", u"", u"", u"I1");
    Add(invest, Day(2026, 1, 13), -10, u"Fee", u"", u"", u"I2");

    auto sec = std::make_unique<TSecurity>();
    sec->ID = u"123456789";
    sec->TypeID = u"CUSIP";
    sec->Name = u"Fund & Co <Growth>";
    sec->Ticker = u"FND";
    securities.AddObject(u"CUSIP:123456789", std::move(sec));
  }

  // Header, the statements in message sets, footer.
  rtl::TStringList Write() {
    rtl::TStringList lines;
    TOFXParser::AddOFXHeader(lines, u"3000");
    TOFXParser::AddStatements(lines, listed, &securities);
    TOFXParser::AddOFXFooter(lines);
    return lines;
  }
};

// Writer settings and target positions as the window leaves them before a save; the
// fixed clock of FixedStateTest is 2026-06-15 10:00 at UTC-5.
class WriterTest : public FixedStateTest {
 protected:
  void SetUp() override {
    FixedStateTest::SetUp();
    TOFXParser::ResetWriterSettings();
    rtl::TStringList targets;
    TOFXParser::FillOFXVersions(targets);
    TOFXParser::FillQFXVersions(targets);
  }
  void TearDown() override {
    TOFXParser::ResetWriterSettings();
    TOFXParser::ResetTargetPositions();
    FixedStateTest::TearDown();
  }
};
