// Converting the loaded transactions to an OFX file: the save dialog, the name written
// to, the encodings, the balance and the format settings.

#include <QLineEdit>
#include <QPushButton>

#include "WindowFixture.h"

// Drives the main window through TWindowFixture. init gives each slot a fresh fixture, statements
// are loaded with Open, and saving presses btSave with the save dialog's answer queued first.
class WindowConvertTest : public QObject {
  Q_OBJECT

  TWindowFixture f;

  // Converts with the save dialog answered by `chosen`.
  void Convert(const QString& chosen) {
    // The answer is queued before the click, for the save dialog to take when it is asked.
    f.dialogs->SaveAnswers.push_back(chosen);
    f.Find<QPushButton>("btSave")->click();
  }
  QString Out(const QString& name) const { return f.Home() + u'/' + name; }

 private slots:
  void init() { f.Init(); }
  void cleanup() { f.Cleanup(); }

  void theSaveDialogProposesTheInputNameWithOFX() {
    f.Open({f.Data(QStringLiteral("card.ofx"))});
    // Chosen name result.txt: the extension is replaced, so result.OFX is written and result.txt
    // is not.
    Convert(Out(QStringLiteral("result.txt")));
    const TFileDialogRequest& r = f.dialogs->SaveRequests.front();
    QCOMPARE(r.Title, QStringLiteral("Please select folder and filename to save"));
    QCOMPARE(r.Filter, QStringLiteral("(*.OFX)|*.OFX"));
    QCOMPARE(r.InitialDir, QFileInfo(f.Data(QStringLiteral("card.ofx"))).absolutePath());
    // The proposed name is the input's base name plus -new.OFX, in the input's folder.
    QCOMPARE(r.FileName, QStringLiteral("card-new.OFX"));
    QVERIFY(QFileInfo::exists(Out(QStringLiteral("result.OFX"))));
    QVERIFY(!QFileInfo::exists(Out(QStringLiteral("result.txt"))));

    // Once the file name box is edited, the next proposal follows it: /data/may.pdf gives folder
    // /data and name may.OFX, with no -new suffix.
    f.Find<QLineEdit>("edFileName")->setText(QStringLiteral("/data/may.pdf"));
    Convert(QString());  // cancelled: nothing happens
    QCOMPARE(f.dialogs->SaveRequests.back().InitialDir, QStringLiteral("/data"));
    QCOMPARE(f.dialogs->SaveRequests.back().FileName, QStringLiteral("may.OFX"));
  }

  void theChosenNameGetsTheOFXExtensionUnlessItHasIt() {
    struct Case {
      const char16_t* chosen;
      const char16_t* written;
    };
    // Only the extension of the last path part is replaced, e.g. a.b.csv becomes a.b.OFX, and a
    // dot in a folder name counts for nothing. An existing .ofx in any letter case is kept as
    // typed, and a trailing dot gets OFX after it.
    for (const Case& c : {Case{u"/d/result.txt", u"/d/result.OFX"}, Case{u"/d/result", u"/d/result.OFX"},
                          Case{u"/d/x.ofx", u"/d/x.ofx"}, Case{u"/d/x.Ofx", u"/d/x.Ofx"},
                          Case{u"/d/a.b.csv", u"/d/a.b.OFX"}, Case{u"/d.x/name", u"/d.x/name.OFX"},
                          Case{u"/d/res.", u"/d/res.OFX"}})
      QCOMPARE(TfmMain::OFXTargetName(c.chosen), std::u16string(c.written));
  }

  // The dialog asked about the name chosen; replacing another file is asked about too.
  void replacingTheExtensionAsksBeforeOverwritingAnotherFile() {
    f.Write(Out(QStringLiteral("r.OFX")), "old");
    f.Open({f.Data(QStringLiteral("card.ofx"))});
    // The first answer is No, so the existing r.OFX keeps its old content.
    f.dialogs->MessageAnswers = {mrNo};
    Convert(Out(QStringLiteral("r.txt")));
    QCOMPARE(f.dialogs->Messages, QStringList({QStringLiteral("File ") + Out(QStringLiteral("r.OFX")) +
                                               QStringLiteral(" exists. Overwrite?")}));
    QCOMPARE(f.Read(Out(QStringLiteral("r.OFX"))), QByteArray("old"));
    f.dialogs->MessageAnswers = {mrYes};
    Convert(Out(QStringLiteral("r.txt")));
    // Answered Yes, the file is replaced by a new OFX that starts with its header.
    QVERIFY(f.Read(Out(QStringLiteral("r.OFX"))).startsWith("OFXHEADER:100\n"));
    // Choosing the .OFX name itself: the dialog has asked already.
    Convert(Out(QStringLiteral("r.OFX")));
    QCOMPARE(f.dialogs->Messages.size(), qsizetype(2));
  }

  void aFailedSaveIsReportedAndLeavesNoDamage() {
    // A folder named taken.OFX stands at the target path, so saving there fails.
    QVERIFY(QDir().mkpath(Out(QStringLiteral("taken.OFX"))));
    f.Open({f.Data(QStringLiteral("card.ofx"))});
    // One OK answer is queued for each of the two failure messages.
    f.dialogs->MessageAnswers = {mrOk, mrOk};
    Convert(Out(QStringLiteral("taken.OFX")));
    // SaveOFXFile returns false when the target folder does not exist, and reports it with the
    // same message.
    QVERIFY(!f.window->SaveOFXFile(Out(QStringLiteral("missing/folder/x.OFX")).toStdU16String()));
    QCOMPARE(f.dialogs->Messages,
             QStringList({QStringLiteral("Cannot save to this file"), QStringLiteral("Cannot save to this file")}));
    QVERIFY(QFileInfo(Out(QStringLiteral("taken.OFX"))).isDir());
    QVERIFY(QDir(Out(QString())).entryList(QDir::Files).isEmpty());  // no temporary file left
  }

  void encodingsDecideTheBytes() {
    QByteArray ofx = f.Read(f.Data(QStringLiteral("card.ofx")));
    ofx.replace("Corner Grocery", "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC");  // Café 日本
    f.Write(Out(QStringLiteral("in/u.ofx")), ofx);
    f.Open({Out(QStringLiteral("in/u.ofx"))});
    struct Case {
      const char* encoding;
      QByteArray start, name;
    };
    // Only the UTF8 choice puts a three-byte prefix before OFXHEADER. In the other encodings,
    // characters that the encoding cannot hold come out as question marks.
    const Case cases[] = {
        {"UTF8", "\xEF\xBB\xBFOFXHEADER", "<NAME>Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC\n"},
        {"Western (ANSI)", "OFXHEADER", "<NAME>Caf\xE9 ??\n"},
        {"Polish", "OFXHEADER", "<NAME>Caf\xE9 ??\n"},
        {"Japanese", "OFXHEADER", "<NAME>Caf? \x93\xFA\x96\x7B\n"},
    };
    for (const Case& c : cases) {
      f.Find<QComboBox>("cbOFXEncoding")->setCurrentText(QString::fromLatin1(c.encoding));
      Convert(Out(QStringLiteral("e.OFX")));
      const QByteArray bytes = f.Read(Out(QStringLiteral("e.OFX")));
      QVERIFY2(bytes.startsWith(c.start), c.encoding);
      QVERIFY2(bytes.contains(c.name), c.encoding);
      // Each run overwrites e.OFX, and each result must still end with the closing tag.
      QVERIFY2(bytes.endsWith("</OFX>\n"), c.encoding);
    }
  }

  void theBalanceBoxTakesOnlyAPlainNumber() {
    struct Case {
      const char16_t* text;
      double value;
    };
    // Only plain decimal text is taken, with surrounding spaces allowed. Anything else gives 0:
    // infinity or not-a-number words in any case, hex, exponents, a comma decimal, empty text, and
    // values past the double range such as 1.7976931348623159e308 or a 320-digit number.
    for (const Case& c : {Case{u"1234.56", 1234.56}, Case{u" -0.5 ", -0.5}, Case{u"abc", 0}, Case{u"inf", 0},
                          Case{u"-INF", 0}, Case{u"nan", 0}, Case{u"infinity", 0}, Case{u"0x10", 0},
                          Case{u"1e5", 0}, Case{u"1,5", 0}, Case{u"", 0}, Case{u"1.7976931348623159e308", 0},
                          Case{u"99999999999999999999999999999999999999999999999999999999999999999999999999999999"
                               u"99999999999999999999999999999999999999999999999999999999999999999999999999999999"
                               u"99999999999999999999999999999999999999999999999999999999999999999999999999999999"
                               u"99999999999999999999999999999999999999999999999999999999999999999999999999999999",
                               0}})
      QCOMPARE(TfmMain::BalanceFromText(c.text), c.value);

    f.Open({f.Data(QStringLiteral("card.ofx"))});
    // An unusable balance falls back to the balance the statement carries, here -776.66.
    f.Find<QLineEdit>("edOFXBalance")->setText(QStringLiteral("inf"));
    Convert(Out(QStringLiteral("b.OFX")));
    QVERIFY(f.Read(Out(QStringLiteral("b.OFX"))).contains("<BALAMT>-776.66\n"));  // the statement's own
    f.Find<QLineEdit>("edOFXBalance")->setText(QStringLiteral("1234.56"));
    Convert(Out(QStringLiteral("b.OFX")));
    // A plain number replaces that balance and is written with two decimals.
    QVERIFY(f.Read(Out(QStringLiteral("b.OFX"))).contains("<BALAMT>1234.56\n"));
  }

  // The conversion leaves the user's format settings alone and still writes points.
  void aDecimalCommaStaysInTheGridAndOutOfTheFile() {
    // Comma decimals and point thousands for the whole test, as a user might set them.
    rtl::FormatSettings().DecimalSeparator = u',';
    rtl::FormatSettings().ThousandSeparator = u'.';
    f.Open({f.Data(QStringLiteral("card.ofx"))});
    f.Find<QLineEdit>("edOFXBalance")->setText(QStringLiteral("12.5"));
    // Run twice, so the second conversion shows that the first left the settings as they were.
    for (int run = 0; run < 2; ++run) {
      Convert(Out(QStringLiteral("c.OFX")));
      const QByteArray bytes = f.Read(Out(QStringLiteral("c.OFX")));
      // The file uses points and no thousands separator, whatever the user's settings.
      QVERIFY(bytes.contains("<TRNAMT>-1234.56\n"));
      QVERIFY(bytes.contains("<BALAMT>12.50\n"));
      QCOMPARE(rtl::FormatSettings().DecimalSeparator, u',');
      // The grid still shows the user's separators after each conversion.
      QCOMPARE(f.Cell(1, "Amount"), QStringLiteral("-1.234,56"));
    }
  }

  void bankStatementsComeBeforeCardStatementsAndEmptyAmountsStayOut() {
    QByteArray card = f.Read(f.Data(QStringLiteral("card.ofx")));
    // The 500.00 card entry becomes 0.00, so the output should leave it out.
    card.replace("<TRNAMT>500.00", "<TRNAMT>0.00");
    f.Write(Out(QStringLiteral("in/card.ofx")), card);
    QByteArray bank = f.Read(f.Data(QStringLiteral("card.ofx")));
    // The bank copy is the card file with its message, statement and account tags renamed to the
    // bank forms, plus a bank id, a SAVINGS type and another account number.
    bank.replace("CREDITCARDMSGSRSV1", "BANKMSGSRSV1").replace("CCSTMTTRNRS", "STMTTRNRS");
    bank.replace("CCSTMTRS", "STMTRS").replace("<CCACCTFROM>", "<BANKACCTFROM>\n<BANKID>021000021\n<ACCTTYPE>SAVINGS");
    bank.replace("</CCACCTFROM>", "</BANKACCTFROM>").replace("4111222233334444", "987654");
    f.Write(Out(QStringLiteral("in/bank.ofx")), bank);
    f.Open({Out(QStringLiteral("in/card.ofx")), Out(QStringLiteral("in/bank.ofx"))});
    // The bank file was opened second and takes mapping row 1, with the type its statement names.
    QCOMPARE(f.Find<QComboBox>("cbAccountMapping1")->currentText(), QStringLiteral("SAVINGS"));
    f.Find<QLineEdit>("edAccountMapping1")->setText(QStringLiteral("555"));
    Convert(Out(QStringLiteral("both.OFX")));
    const QByteArray out = f.Read(Out(QStringLiteral("both.OFX")));
    // Bank messages come before card messages in the output, although the card file was opened
    // first.
    const qsizetype bankAt = out.indexOf("<BANKMSGSRSV1>"), cardAt = out.indexOf("<CREDITCARDMSGSRSV1>");
    QVERIFY(bankAt > 0);
    QVERIFY(cardAt > bankAt);
    // The mapped number 555 replaces the bank account number inside the bank part only.
    QVERIFY(out.indexOf("<ACCTID>555\n") > bankAt);
    QVERIFY(out.indexOf("<ACCTID>555\n") < cardAt);
    QVERIFY(out.indexOf("<ACCTTYPE>SAVINGS\n") > bankAt);
    // The count holds every transaction of both files except the zeroed card entry.
    QCOMPARE(out.count("<STMTTRN>"), qsizetype(5));
  }

  void aSplitWhoseOwnTotalIsZeroKeepsItsParts() {
    // The first entry totals 0.00 but holds splits of -50.00 and 50.00; the second totals 0.00
    // with no splits.
    f.Write(Out(QStringLiteral("in/move.qif")),
            "!Type:Bank\nD01/05/2021\nT0.00\nPMove\nSFood\n$-50.00\nSIncome\n$50.00\n^\n"
            "D01/06/2021\nT0.00\nPNothing\n^\n");
    f.Open({Out(QStringLiteral("in/move.qif"))});
    Convert(Out(QStringLiteral("move.OFX")));
    const QByteArray out = f.Read(Out(QStringLiteral("move.OFX")));
    // Each split of the first entry is written as its own transaction, and the second entry is
    // left out, so two in all.
    QCOMPARE(out.count("<STMTTRN>"), qsizetype(2));
    QVERIFY(out.contains("<TRNAMT>-50.00\n"));
    QVERIFY(out.contains("<TRNAMT>50.00\n"));
    QVERIFY(!out.contains("Nothing"));
  }

  void withNothingLoadedTheFileHoldsOnlyHeaderAndClosing() {
    // Open with no files, so the output has nothing between its sign-on block and the closing tag.
    f.Open();
    Convert(Out(QStringLiteral("empty.OFX")));
    const QByteArray out = f.Read(Out(QStringLiteral("empty.OFX")));
    QVERIFY(out.startsWith("OFXHEADER:100\n"));
    QVERIFY(out.endsWith("</SIGNONMSGSRSV1>\n</OFX>\n"));
  }
};

QTEST_MAIN(WindowConvertTest)
#include "window_convert_test.moc"
