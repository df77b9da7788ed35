// PDF statements read by the statement recogniser through the window: the engine the
// settings name, the password question, and the rows that reach the grid.

#include <QFile>

#include "../Oracles.h"
#include "WindowFixture.h"
#include "app/core/ParsedTransactionColumnNames.h"
#include "pdfstatement/PDFStatementParser.h"

class WindowPDFTest : public QObject {
  Q_OBJECT

  TWindowFixture f;

  // What the window shows for a protected statement that stays closed.
  static inline const QString kPasswordRefused = QStringLiteral("Password required or incorrect password");

  static QString Fixture(const char* name) {
    return QStringLiteral(STAVRENE_TEST_DATA "/pdfstatement/fixtures/") + QLatin1String(name);
  }

  // Date and amount of every expected transaction, as "YYYY-MM-DD\tamount".
  static QStringList Expected(const char* name) {
    QFile file(Fixture(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList rows;
    for (const QByteArray& line : file.readAll().split('\n'))
      if (!line.isEmpty()) rows << QString::fromUtf8(line).section(u'\t', 0, 1);
    return rows;
  }

  QStringList Loaded() const {
    QStringList rows;
    const int date = ColumnId(pcDate), amount = ColumnId(pcAmount);
    for (const auto& T : f.window->Transactions())
      rows << QString::fromStdU16String(f.window->GetTransactionValue(date, *T, u"YYYY-MM-DD") + u"\t" +
                                        f.window->GetTransactionValue(amount, *T, u"YYYY-MM-DD"));
    return rows;
  }

  void UsePDFium() {
    if (!QFile::exists(QStringLiteral(STAVRENE_BIN_DIR "/libpdfium.so")))
      QMISSING_ORACLE("PDFium is not beside the program (scripts/bootstrap fetches it)");
    f.Write(f.SettingsFile(), "[main]\npdflib=PDFium\n");
  }

 private slots:
  void init() { f.Init(); }
  void cleanup() { f.Cleanup(); }

  void aStatementReadThroughPDFiumFillsTheGrid() {
    UsePDFium();
    f.Open({Fixture("credit_card.pdf")});
    QCOMPARE(Loaded(), Expected("credit_card.expected.tsv"));
    QCOMPARE(f.Cell(0, "Row #"), QStringLiteral("1"));
    QCOMPARE(f.Cell(0, "Memo"), QStringLiteral("PAYMENT THANK YOU"));
    QCOMPARE(f.Cell(0, "Name (Payee/r)"), QStringLiteral("PAYMENT THANK YOU"));
    QCOMPARE(f.window->MappedAccounts().size(), std::size_t(1));
  }

  void aProtectedStatementAsksForItsPassword() {
    UsePDFium();
    f.dialogs->InputAnswers = {QStringLiteral("harbor-rc4")};
    f.Open({Fixture("us_checking_rc4.pdf")});
    QCOMPARE(f.dialogs->Inputs, QStringList({QStringLiteral("Stavrene|PDF Password:")}));
    QCOMPARE(Loaded(), Expected("us_checking_rc4.expected.tsv"));
  }

  void aWrongPasswordIsReportedAndTheOtherStatementIsRead() {
    UsePDFium();
    f.dialogs->InputAnswers = {QStringLiteral("not-it")};
    f.dialogs->MessageAnswers = {mrOk};
    f.Open({Fixture("us_checking_rc4.pdf"), Fixture("credit_card.pdf")});
    QCOMPARE(f.dialogs->Messages, QStringList({kPasswordRefused}));
    // The protected statement gives nothing; the statement chosen with it is still read.
    QCOMPARE(Loaded(), Expected("credit_card.expected.tsv"));
  }

  // The built-in engine reports a protected statement with error 404, and the window asks
  // for the password as it does for PDFium; the answer opens the file in that engine, and
  // a file left closed is reported by its password as through PDFium.
  void theBuiltInEngineAsksForThePassword() {
    struct Case {
      const char* fixture;
      std::optional<QString> answer;
      bool opens;
    };
    const Case cases[] = {
        {"us_checking_aes256.pdf", QStringLiteral("harbor-aes"), true},
        {"us_checking_rc4.pdf", QStringLiteral("owner-rc4-1200"), true},
        {"us_checking_rc4.pdf", QStringLiteral("not-it"), false},
        {"us_checking_aes256.pdf", QString(), false},
        {"us_checking_aes256.pdf", std::nullopt, false},
    };
    for (const Case& c : cases) {
      f.Cleanup();
      f.Init();
      f.dialogs->InputAnswers = {c.answer};
      if (!c.opens) f.dialogs->MessageAnswers = {mrOk};
      f.Open({Fixture(c.fixture)});
      QCOMPARE(f.dialogs->Inputs, QStringList({QStringLiteral("Stavrene|PDF Password:")}));
      if (c.opens) {
        QCOMPARE(Loaded(), Expected("us_checking.expected.tsv"));
      } else {
        QCOMPARE(f.dialogs->Messages, QStringList({kPasswordRefused}));
        QVERIFY(Loaded().isEmpty());
      }
    }
  }

  // Through PDFium a question cancelled or answered with nothing leaves the statement
  // closed for want of its password, and the window says so as for a wrong answer.
  void pdfiumNamesThePasswordWhenNoneIsGiven() {
    for (const std::optional<QString>& answer : {std::optional<QString>(), std::optional<QString>(QString())}) {
      f.Cleanup();
      f.Init();
      UsePDFium();
      f.dialogs->InputAnswers = {answer};
      f.dialogs->MessageAnswers = {mrOk};
      f.Open({Fixture("us_checking_aes256.pdf")});
      QCOMPARE(f.dialogs->Inputs, QStringList({QStringLiteral("Stavrene|PDF Password:")}));
      QCOMPARE(f.dialogs->Messages, QStringList({kPasswordRefused}));
      QVERIFY(Loaded().isEmpty());
    }
  }

  // The engine the settings choose by default, the built-in one, reads the statement
  // on its own.
  void theDefaultEngineReadsTheStatement() {
    f.Open({Fixture("credit_card.pdf")});
    QCOMPARE(f.Find<QComboBox>("PDFLibrary")->currentText(), QStringLiteral("Radev"));
    QVERIFY(f.dialogs->Messages.isEmpty());
    QCOMPARE(Loaded(), Expected("credit_card.expected.tsv"));
  }
};

QTEST_MAIN(WindowPDFTest)
#include "window_pdf_test.moc"
