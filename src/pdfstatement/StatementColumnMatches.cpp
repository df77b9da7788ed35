/*
 * Defines the keyword lists that column headers, section titles, totals and noise lines are tested
 * against. Each list is one string of double-quoted items separated by commas. The broad lists are
 * built by joining narrower ones with Joined, so a word added to a narrow list also reaches every
 * list built from it. Namespace-scope objects in one file are initialised in the order they are
 * defined, so each joined list must be defined below all of its parts.
 */
#include "pdfstatement/StatementColumnMatches.h"

#include <initializer_list>

namespace {

// Concatenates the lists in the order given, putting one comma between neighbours and none before
// the first. For example, {"\"A\"", "\"B\",\"C\""} gives "\"A\",\"B\",\"C\"". Items that stand in
// more than one part are kept each time, not merged.
std::u16string Joined(std::initializer_list<const std::u16string*> lists) {
  std::u16string out;
  for (const std::u16string* list : lists) {
    if (!out.empty()) out += u',';
    out += *list;
  }
  return out;
}

// The first part of MemoMatches, which goes on with MemoSureMatches (so some words
// stand in it twice).
const std::u16string MemoOnlyMatches =
    u"\"DETAILS\",\"DESCRIPTION\",\"MEMO\",\"NARRATIVE\",\"Merchant Name\",\"SOURCE\","
    u"\"LOCATION\",\"TRANSACTION\",\"beskrywing\",\"HISTÓRICO\",\"Histórico\","
    u"\"PARTICULARS\",\"Descrição\",\"ACTIVITY DESCRIPTION\","
    u"\"Payment type and details\",\"Payments Credits\",\"Purchases Cash Advances\","
    u"\"Favorecido\",\"DESCRIPTION DE L'OPÉRATION\",\"Omschrijving\",\"Libell\","
    u"\"Destination\",\"MERCHANT NAME OR TRANSACTION DESCRIPTION\",\"eskrivning\","
    u"\"TEXT\",\"DESCRIZIONE\",\"Popis transakce\",\"Descripción\","
    u"\"PAYMENT PURPOSE\",\"ACTIVITY\",\"Transaktion\",\"TRANSACTION DESCRIPTION\","
    u"\"DETAIL\",\"ADDITIONAL\",\"Lançamento\",\"KETERANGAN\",\"NOM\",\"DESC\","
    u"\"Buchungstext\",\"Opération\"";

// A single item held as its own list, so that it can be joined into SectionTitleMatches like the
// other section lists.
const std::u16string TransfersItem = u"\"TRANSFERS\"";

}  // namespace

// Items may repeat here ("OKFDATUM" stands four times). Joined keeps the repeats, and they carry
// into HeaderWordMatches, SureHeaderMatches and ColumnWordMatches.
const std::u16string DateMatches =
    u"\"DATE\",\"DATUM\",\"POST\",\"TRANS\",\"TRAN\",\"DIA\",\"Data Mov\",\"Data do\","
    u"\"DATE OF TRANSACTION\",\"POST DATE\",\"EFF DATE\",\"DATE OF\","
    u"\"DATE OF TRANSACTION\",\"OKFDATUM\",\"COMPLETION TIME\",\"TRANSACTION DATE\","
    u"\"POSTING DATE\",\"DATE OF TRANSACTION\",\"TRANSACTION DATE\",\"ENTRY DATE\","
    u"\"VALUEDATE\",\"OKFDATUM\",\"Dt balancete\",\"Dt. movimento\",\"DATA\","
    u"\"DATE DE L'OPÉRATION\",\"DATE D'INSCRIPTION\",\"POSTED\",\"DATEDE\","
    u"\"EFFECTIVE\",\"TRANS DATE\",\"OKFDATUM\",\"Дата\",\"日付\",\"TXN DATE\","
    u"\"BOKFDATUM\",\"FECHA\",\"OKFDATUM\",\"EFF DATE\",\"DATE PAID\",\"TRANSMMDD\","
    u"\"RECEIVED BY US\",\"DUE DATE\",\"Dt. Contábil\",\"DATE POSTED\","
    u"\"Buchungsdatum\",\"Valutadatum\",\"VALUATIONDATE\",\"FECHAPROC\","
    u"\"FECHAVALOR\",\"FECHATRANS\",\"FECHAENTRADA\"";

// Parts of a date header, such as "EFF" or "OF TRANSACTION". Among the lists in this file, only
// SureHeaderMatches takes them in.
const std::u16string DatePartMatches =
    u"\"DATE\",\"EFF\",\"POST\",\"TRANS\",\"TRAN\",\"OF TRANSACTION\",\"POSTING\","
    u"\"POSTED\",\"Datum\",\"transactie\",\"boeking\",\"DATE DE\",\"EFFECTIVE\","
    u"\"TXN\",\"OPER\",\"LIQ\",\"BOOKED AND\",\"OPERAZIONE\",\"COMPLETION\"";

// A shorter set of date words. No list in this file joins it.
const std::u16string DateShortMatches =
    u"\"DATE\",\"DATUM\",\"DIA\",\"Data Mov\",\"Data do\",\"data\",\"DATE DE\","
    u"\"BOKFDATUM\",\"OKFDATUM\",\"EFF\",\"TRANS\",\"FECHA\",\"MMDD\",\"EFFECT\","
    u"\"Txn\",\"DtContábil\",\"COMPLETION TIME\"";

// Stricter than DateMatches: it leaves out loose items such as "POST", "TRANS" and "DATE OF".
// DateAmountWordMatches takes this list in place of DateMatches.
const std::u16string DateStrictMatches =
    u"\"DATE\",\"DATUM\",\"DIA\",\"Data Mov\",\"Data do\",\"DATE DE\",\"BOKFDATUM\","
    u"\"OKFDATUM\",\"TRANSACTION DATE\",\"Data Valuta\",\"FECHA\",\"MMDD\","
    u"\"TANGGAL\",\"Buchungsdatum\",\"Valutadatum\",\"COMPLETION TIME\"";

// Joined into six lists below: HeaderWord, SureHeader, ColumnWord, DateAmountWord, AmountColumn
// and AmountBalance.
const std::u16string AmountMatches =
    u"\"AMOUNT\",\"transaksiebedrag\",\"Valor\",\"Bedrag\",\"MONTANT\","
    u"\"TRANSACTION AMOUNT\",\"BELOPP\",\"Připsáno\",\"Cantidad\",\"TRANS AMOUNT\","
    u"\"MONTANT\",\"menge\",\"wert\",\"net\",\"MUTASI\",\"量\",\"Betrag\",\"USD\","
    u"\"Movimento\"";

// The debit and credit lists are joined together in DebitCreditMatches, and each one also goes
// into the header, column and amount lists.
const std::u16string DebitMatches =
    u"\"CHARGES\",\"DEBIT\",\"WITHDRAWAL\",\"WTHDRAWAL\",\"WITHDRAWN\",\"MONEY OUT\","
    u"\"SUBTRACT\",\"FROM YOUR\",\"PAYMENT\",\"Retrait\",\"PAID OUT\","
    u"\"Subtractions\",\"DÉBIT\",\"ChequesDebits\",\"CHEQUE DEBIT\",\"saídas\","
    u"\"débitos\",\"Débit\",\"CARGOS\",\"DEBIT AMOUNT\",\"USCITE\",\"DEBITS\","
    u"\"MONTO DEL RETIRO\",\"RETIRO\",\"CHEQUE/DEBIT\",\"DŽBITO\",\"D_BITO\","
    u"\"DBITO\",\"AMOUNT DEBIT\",\"Zahlung\",\"zurücktreten\",\"Расход\",\"soll\","
    u"\"Ausgabe\",\"subtract\",\"支払総額\",\"DÉBITO\",\"EXPENSE\",\"saídas\"";

const std::u16string CreditMatches =
    u"\"PAYMENTS\",\"CREDIT\",\"DEPOSIT\",\"MONEY IN\",\"ADDED\",\"ADDITION\","
    u"\"TO YOUR\",\"RECEIPT\",\"Dépôt\",\"PAID IN\",\"CRÉDITO\",\"DepositsCredits\","
    u"\"DEPOSIT CREDIT\",\"entrada\",\"créditos\",\"Crédit\",\"CRÉDIT\",\"ABONOS\","
    u"\"CREDIT AMOUNT\",\"ENTRATE\",\"CREDITS\",\"MONTO DEL DEPOSITO\","
    u"\"DEPOSIT/CREDIT\",\"Dépôt\",\"entradas\",\"Kredit\",\"CRŽDITO\",\"CR_DITO\","
    u"\"CRDITO\",\"Credit Amount\",\"Amount credit\",\"paid in\",\"money in\","
    u"\"Deposit\",\"Приход\",\"amount added\",\"CRÉDITO\"";

// Used twice: alone in SureHeaderMatches, and as the tail of MemoMatches. An item that should only
// count for the wider memo test belongs in MemoOnlyMatches instead.
const std::u16string MemoSureMatches =
    u"\"DETAILS\",\"DESCRIPTION\",\"MEMO\",\"NARRATIVE\",\"Merchant Name\",\"SOURCE\","
    u"\"LOCATION\",\"TRANSACTION\",\"beskrywing\",\"eskrivning\",\"HISTÓRICO\","
    u"\"PARTICULARS\",\"ACTIVITY DESCRIPTION\",\"Payment type and details\","
    u"\"Nome do\",\"Favorecido\",\"Libell\","
    u"\"Merchant Name or Transaction Description\",\"TEXT\",\"DESCRIZIONE\","
    u"\"Descripción\",\"DESCRIPCION\",\"ACTIVITY\",\"DESCRIÇÃO\",\"Transaktion\","
    u"\"Lançamento\",\"descrição\"";

// Defined after MemoSureMatches, which it ends with.
const std::u16string MemoMatches = Joined({&MemoOnlyMatches, &MemoSureMatches});

// Not joined into any list in this file.
const std::u16string MemoShortMatches =
    u"\"DETAILS\",\"DESCRIPTION\",\"TRANSACTION\",\"ACTIVITY DESCRIPTION\","
    u"\"eskrivning\",\"Beskrivning\",\"beskrywing\"";

// "TRANSACTION TYPE" also stands in ReferenceMatches, so HeaderWordMatches holds it twice.
const std::u16string TypeMatches = u"\"TRANSACTION TYPE\",\"TYPE\",\"GST TYPE\"";

// Joined into HeaderWordMatches and MemoColumnMatches.
const std::u16string CheckMatches =
    u"\"CHECK\",\"CHEQUE\",\"SERIAL NO\",\"SERIAL\",\"SERIAL NO\",\"Nr. Doc.\","
    u"\"NUMBER\",\"CHECK NO.\",\"CHECK NUMBER\",\"chkref\",\"docnum\","
    u"\"Schecknummer\",\"Numéro de mouvement\",\"Nœmero de Referencia\","
    u"\"Nmero de Referencia\",\"N_mero de Referencia\",\"Dcto\",\"Instrument No\","
    u"\"DRAFTNUMBER\",\"CK NUM\",\"CHECKNBR\"";

// Joined into the header, column, amount-column and amount-balance lists.
const std::u16string BalanceMatches =
    u"\"BALANCE\",\"SOLDE\",\"saldo\",\"RESULTING BALANCE\",\"STATEMENT BALANCE\","
    u"\"ANCIEN SOLDE\",\"BOOKED BALANCE\",\"NEWBALANCE\",\"ACCOUNTBALANCE\"";

// Joined into HeaderWordMatches and ColumnWordMatches.
const std::u16string ReferenceMatches =
    u"\"REF NUMBER\",\"REFERENCE\",\"ACCOUNT\",\"DOCUMENTO\",\"CPF CNPJ\",\"Agência\","
    u"\"Banco do\",\"CPF dos\",\"TRANSACTION ID\",\"TRANSACTION TYPE\",\"TicketNo\","
    u"\"REF\",\"FOREIGN SPEND\",\"RECEIPT NO\",\"Referencia\",\"TRACEID\"";

// Joined only into HeaderWordMatches.
const std::u16string AccountMatches = u"\"APACCOUNT\",\"ACCOUNT\"";

// "CCY" also stands in InstrumentMatches, so HeaderWordMatches holds it twice.
const std::u16string CurrencyMatches = u"\"CCY\",\"Currency\",\"MONEDA\",\"DEVISE\",\"Валюта\"";

// Joined only into HeaderWordMatches.
const std::u16string InstrumentMatches =
    u"\"INSTRUMENT\",\"VALUE\",\"ADDITIONAL\",\"CCY\",\"ITEM\",\"FEE\",\"CARD\"";

// Not joined into any list in this file.
const std::u16string NotHeaderMatches = u"\"AMOUNTS\",\"MINIMUM PAYMENT\",\"TRANSFER\",\"TRANSIT\"";

// Part of SectionTitleMatches and of the two closing lists. TableEndMatches therefore takes these
// items twice, once directly and once through SectionTitleMatches.
const std::u16string TotalMatches =
    u"\"TOTAL DEBITS\",\"TOTAL CREDITS\",\"TOTAL INTEREST\",\"TOTAL DEPOSIT\","
    u"\"TOTAL WITH\",\"TOTAL CHAR\",\"TOTAL PAY\",\"TOTAL EL\",\"TOTAL ADD\","
    u"\"TOTAL SUB\",\"TOTAL NEW\",\"TOTAL CHE\",\"TOTAL ATM\",\"TOTAL FEE\","
    u"\"TOTAL DES\"";

// Joined only into SectionTitleMatches.
const std::u16string SummaryMatches =
    u"\"RETURNED CHECKS\",\"Summary of checks written\",\"Items returned unpaid\","
    u"\"CHECKS LISTED ARE ALSO\",\"Summary of Automatic Deductions\",\"DAILY LEDGER\","
    u"\"DAILY BALANCES\",\"DAILY BALANCE SUMMARY\",\"DAILY ENDING\",\"DAILY BALANCE\","
    u"\"SERVICE CHARGE SUMMARY\",\"CHECKS PAID SUMMARY\",\"Daily Ledger Balances\","
    u"\"INTEREST CHARGE CALCULATION\",\"SUMMARY OF YOUR\","
    u"\"DAILY BALANCE INFORMATION\",\"SUMMARY OF ACCOUNTS\",\"Summary of Checks\","
    u"\"Interessi Creditori\",\"Riassunto scalare\",\"Saldo complessivo\","
    u"\" Movimentazione depositi vincolati\",\"Zůstatek podle data\","
    u"\"Business Value Checking Summary\",\"Premier Rewards\",\"Activity summary\","
    u"\"DAILY BALANCE SUMMARY\",\"ACCOUNT BALANCE SUMMARY\",\"BALANCE BY DATE\","
    u"\"IMPORTANT INFORMATION\",\"ACCOUNT SUMMARY\","
    u"\"Your Credit Interest Rate Summary\"";

// Joined only into SectionTitleMatches.
const std::u16string ActivityMatches =
    u"\"ACCOUNT ACTIVITY\",\"ACCOUNT ACTIVITY SUMMARY\",\"Transactions by Date\","
    u"\"Transaksiegeskiedenis\",\"TRANSACTIONS\",\"TRANSACTION HISTORY\","
    u"\"ACCOUNT DETAIL\",\"Details of your account activity\",\"TRANSACTIONDETAIL\","
    u"\"TRANSACTION DETAILS CONTINUED\",\"Account Activity Details\","
    u"\"ATM Transaction Summary\",\"Your Premier Bank Account details\","
    u"\"ACTIVITY IN DATE ORDER\",\"YOUR DETAILED STATEMENT\","
    u"\"Account transaction details\",\"Card transaction details\","
    u"\"DAILY ACCOUNT ACTIVITY\",\"Extrato\",\"ACCOUNT DETAIL\",\"DETAILEDSTATEMENT\","
    u"\"HERESWHATHAPPENED\",\"NEW ACTIVITY\",\"TRANSACCIONES\"";

// Joined into SectionTitleMatches, and together with the deposits list into
// ChecksDepositsSectionMatches.
const std::u16string ChecksSectionMatches =
    u"\"CHECKS\",\"CHEQUES\",\"PAPER CHECKS\",\"designates gap in check sequence\","
    u"\"SUMMARY BY CHECK NUMBER\",\"CHECKS CLEARED\",\"Checks and Substitute Checks\","
    u"\"CHECK TRANSACTIONS\",\"CHECKS IN NUMBER ORDER\"";

// Joined into SectionTitleMatches and ChecksDepositsSectionMatches.
const std::u16string DepositsSectionMatches =
    u"\"DEPOSITS\",\"ADDITIONS\",\"PAYMENTS AND OTHER CREDITS\",\"CREDITS\","
    u"\"CUSTOMERDEPOSITS\",\"Electronic Deposits\",\"ALL CREDIT ACTIVITY\","
    u"\"OTHERDEPOSITS\",\"ATM DEPOSITS\",\"OTHER ADDITIONS\",\"ACH ADDITIONS\","
    u"\"ATM Deposits and Additions\",\"CRÉDITOS\",\"RÉDITOS\","
    u"\"Transfer In and Credits\",\"Money Added\",\"OTHERDEPOSITS\"";

// Joined only into SectionTitleMatches.
const std::u16string WithdrawalsSectionMatches =
    u"\"PURCHASES\",\"WITHDRAWALS\",\"ELECTRONIC PAYMENTS\",\"SUBTRACTIONS\","
    u"\"CHARGES\",\"OTHER WITHDRAWALS AND CHARGES\",\"FEES\",\"DEBITS\","
    u"\"SERVICE FEES\",\"NEW CHARGES\",\"SERVICE CHARGES\",\"CARDWITHDRAWALS\","
    u"\"BANKING CHECK CARD WITHDRAWALS\",\"ONLINE AND ELECTRONIC BANKING DEDUCTIONS\","
    u"\"OTHER DEDUCTIONS\",\"OTHER DEBITS\",\"ATM DEBIT CARD WITHDRAWALS\","
    u"\"OTHER WITHDRAWALS\",\"ELECTRONIC DEBITS\",\"OTHER DEBITS\","
    u"\"CHECK CARD PURCHASES\",\"ATM/Misc. Check Card Transactions\","
    u"\"ACH DEDUCTIONS\",\"OTHER DEDUCTIONS\",\"POS Purchases\","
    u"\"ELECTRONIC WITHDRAWALS\",\"plateb\",\"OTROS DÉBITOS\",\"DÉBITOS\",\"CARGOS\","
    u"\"ÉBITOS\",\"ARGOS\",\"Transfer Out and Debits\",\"STANDARD PURCHASES\","
    u"\"Purchases and Adjustments\",\"PURCHASE\","
    u"\"Online and Electronic Banking Deductions\","
    u"\"ATMMisc Check Card Transactions\",\"NEWCHARGES\"";

// Joined into SectionTitleMatches and ClosingNoiseMatches.
const std::u16string NoiseMatches =
    u"\"Please detach here\",\"Gap in check sequence\",\"THERE WERE\",\"continued on\"";

// Joined into ClosingTotalMatches, ClosingNoiseMatches and TableEndMatches.
const std::u16string ClosingMatches =
    u"\"START BALANCE\",\"CLOSING TOTAL\",\"TOTAL OF\",\"SUBTOTAL\",\"SALDO AWAL\","
    u"\"SALDO AKHIR\",\"CLOSING BALANCE\",\"NEW BALANCE\",\"OPENING BALANCE\","
    u"\"TOTALS YEAR\",\"BALANCE BROUGHT FORWARD\",\"Saldo oorgebring\","
    u"\"Average credit balance\",\"SALDO ANTERIOR\",\"SALDO INICIAL\","
    u"\"Openingsaldo\",\"Afsluitingsaldo\",\"BALANCE FORWARD\",\"TOTALS\","
    u"\"TOTAL WITHDRAWALS\",\"TOTAL DEPOSITS\",\"NET AMOUNT ACTIVITY\","
    u"\"CLOSING TOTALS\",\"TOTAL CHECKS\",\"TOTAL CHECKS PAID\","
    u"\"Votre ancien solde\",\"Votre nouveau solde\",\"TOTAL PAYMENT ACTIVITY\","
    u"\"TOTAL PURCHASE ACTIVITY\",\"TOTAL CHECKS PAID\",\"Total des opérations\","
    u"\"Nouveau solde\",\"TOTAL TRANSACTIONS THIS\",\"TOTAL OTHER\","
    u"\"SALDO INIZIALE\",\"SALDO FINALE\",\"TOTAL ATM\",\"Zůstatek\",\"ALANCE\","
    u"\"MINIMUM DUE\",\"PLEASE PAY AT LEAST\",\"OPEN BALANCE\",\"CLOSE BALANCE\","
    u"\"RESULTS TOTAL\",\"TOTAL TRANSACTIONS FOR\",\"TOTAL PURCHASES\","
    u"\"NET AMOUNT OF MONTHLY\",\"CLOSING BALANCE\",\"LESSTHAN\"";

// The widest header list, made of twelve lists. It takes MemoMatches (memo-only plus sure memo
// words) and the reference, account, currency and instrument lists, which SureHeaderMatches leaves
// out.
const std::u16string HeaderWordMatches =
    Joined({&DateMatches, &DebitMatches, &CreditMatches, &AmountMatches, &CheckMatches,
            &MemoMatches, &TypeMatches, &BalanceMatches, &ReferenceMatches, &AccountMatches,
            &CurrencyMatches, &InstrumentMatches});

// Narrower than HeaderWordMatches. It adds the date parts but takes only the sure memo words, and
// none of the check, balance, reference, account, currency or instrument lists.
const std::u16string SureHeaderMatches =
    Joined({&DateMatches, &DatePartMatches, &AmountMatches, &DebitMatches, &CreditMatches,
            &MemoSureMatches, &TypeMatches});

// Every section-title list plus the noise lines, in one string.
const std::u16string SectionTitleMatches =
    Joined({&TotalMatches, &SummaryMatches, &ActivityMatches, &TransfersItem, &ChecksSectionMatches,
            &DepositsSectionMatches, &WithdrawalsSectionMatches, &NoiseMatches});

// Check sections and deposit sections together, without the withdrawal sections.
const std::u16string ChecksDepositsSectionMatches =
    Joined({&ChecksSectionMatches, &DepositsSectionMatches});

// Dates, debits, credits, amounts, references and balances, with no memo, type or check words.
const std::u16string ColumnWordMatches =
    Joined({&DateMatches, &DebitMatches, &CreditMatches, &AmountMatches, &ReferenceMatches,
            &BalanceMatches});

// Uses the strict date words, so loose items such as "POST" or "TRANS" do not count here.
const std::u16string DateAmountWordMatches =
    Joined({&DateStrictMatches, &AmountMatches, &TypeMatches, &DebitMatches, &CreditMatches});

// Debit and credit words in one list.
const std::u16string DebitCreditMatches = Joined({&DebitMatches, &CreditMatches});

// Memo words with check and type words, but without the amount-type lists.
const std::u16string MemoColumnMatches = Joined({&MemoMatches, &CheckMatches, &TypeMatches});

// The four amount-type lists in one.
const std::u16string AmountColumnMatches =
    Joined({&DebitMatches, &CreditMatches, &AmountMatches, &BalanceMatches});

// Closing lines and totals, without the noise lines.
const std::u16string ClosingTotalMatches = Joined({&ClosingMatches, &TotalMatches});

// Same as ClosingTotalMatches with the noise lines added.
const std::u16string ClosingNoiseMatches = Joined({&ClosingMatches, &TotalMatches, &NoiseMatches});

// Section titles, closing lines and totals in one list. Items can repeat here because
// SectionTitleMatches already contains TotalMatches.
const std::u16string TableEndMatches =
    Joined({&SectionTitleMatches, &ClosingMatches, &TotalMatches});

// Amount and balance words only.
const std::u16string AmountBalanceMatches = Joined({&AmountMatches, &BalanceMatches});
