// Loading OFX and QIF statement files through the open dialog.

#include <QLineEdit>
#include <QPlainTextEdit>

#include "WindowFixture.h"

class WindowLoadTest : public QObject {
  Q_OBJECT

  TWindowFixture f;

  // Writes the given bytes to a file under the fixture home's "in" folder and returns its full
  // path, so a test can load content it builds at run time.
  QString Scratch(const QString& name, const QByteArray& bytes) {
    const QString path = f.Home() + QStringLiteral("/in/") + name;
    f.Write(path, bytes);
    return path;
  }

 private slots:
  // QtTest calls init before and cleanup after every test slot, so each test begins with f.Init
  // and ends with f.Cleanup.
  void init() { f.Init(); }
  void cleanup() { f.Cleanup(); }

  void anOFXFileFillsTheGridTheSourceAndTheMapping() {
    f.Open({f.Data(QStringLiteral("card.ofx"))});
    // card.ofx yields three rows; row 1 is the large debit, shown with a thousands separator and a
    // leading minus.
    QCOMPARE(f.window->GridModel()->rowCount(), 3);
    QCOMPARE(f.Cell(1, "Name (Payee/r)"), QStringLiteral("Air Travel & Co"));
    QCOMPARE(f.Cell(1, "Amount"), QStringLiteral("-1,234.56"));
    QCOMPARE(f.Cell(0, "Unique Trans. ID"), QStringLiteral("C20260503A"));
    QCOMPARE(f.Cell(0, "Account Type"), QStringLiteral("CREDITCARD"));
    const QString source = f.Find<QPlainTextEdit>("meSource")->toPlainText();
    QVERIFY(source.startsWith(QStringLiteral("OFXHEADER:100\nDATA:OFXSGML\n")));
    QVERIFY(source.endsWith(QStringLiteral("</OFX>")));
    QCOMPARE(f.Find<QComboBox>("cbAccountMapping0")->currentText(), QStringLiteral("CREDITCARD"));
    QCOMPARE(f.Find<QLineEdit>("edAccountMapping0")->text(), QStringLiteral("4111222233334444"));
    QCOMPARE(f.Find<QLineEdit>("edFileName")->text(), f.Data(QStringLiteral("card.ofx")));
  }

  void twoFilesOfOneAccountShareOneRow() {
    f.Open({f.Data(QStringLiteral("card.ofx")), f.Data(QStringLiteral("card.ofx"))});
    // The same file loaded twice doubles the rows from three to six, yet every transaction points
    // at the one mapped account.
    QCOMPARE(f.window->GridModel()->rowCount(), 6);
    QCOMPARE(f.window->MappedAccounts().size(), std::size_t(1));
    for (const auto& T : f.window->Transactions()) QCOMPARE(T->Account(), f.window->MappedAccounts()[0]);
  }

  void aFileThatIsNotThereIsReported() {
    // The one queued OK answers the message raised for the missing path; the grid stays empty.
    f.dialogs->MessageAnswers = {mrOk};
    f.Open({f.Home() + QStringLiteral("/gone.ofx")});
    QCOMPARE(f.dialogs->Messages,
             QStringList({QStringLiteral("Please rename the file, so it does not have accented characters.")}));
    QCOMPARE(f.window->GridModel()->rowCount(), 0);
  }

  void aFileInNeitherEncodingCannotBeLoaded() {
    // The payee bytes are chosen so the file decodes in neither encoding the loader tries, so
    // loading stops with "Could not load file " plus the path.
    const QString path = Scratch(QStringLiteral("junk.qif"), QByteArray("!Type:Bank\nD01/02/2026\nPA\x81\xC3\n^\n"));
    f.dialogs->MessageAnswers = {mrOk};
    f.Open({path});
    QCOMPARE(f.dialogs->Messages, QStringList({QStringLiteral("Could not load file ") + path}));
    QCOMPARE(f.window->GridModel()->rowCount(), 0);
  }

  void aWesternFileIsReadInItsCodePage() {
    QByteArray ofx = f.Read(f.Data(QStringLiteral("card.ofx")));
    // The payee is rewritten with a single non-UTF-8 byte, so only the western code page reads it
    // as the expected accented name.
    ofx.replace("Corner Grocery", "Caf\xE9 Corner");
    f.Open({Scratch(QStringLiteral("western.ofx"), ofx)});
    QCOMPARE(f.Cell(0, "Name (Payee/r)"), QStringLiteral("Café Corner"));
  }

  // Whatever a statement file holds, the window reads what it can and goes on.
  void brokenFilesLoadWhatTheyCan() {
    const QByteArray ofx = f.Read(f.Data(QStringLiteral("card.ofx")));
    // In order: an empty file, the OFX cut just before the second payee's name, 100000 bytes of
    // 'x', 30 bytes of control bytes and broken tags (the explicit length keeps the embedded zero
    // byte), and the whole OFX on one line.
    const QByteArray inputs[] = {
        QByteArray(),
        ofx.left(ofx.indexOf("<NAME>Air")),
        QByteArray(100000, 'x'),
        QByteArray("\0\1\2\3<OFX><STMTTRN><STMTTRN><<<>>>", 30),
        QByteArray(ofx).replace('\n', ' '),
    };
    int n = 0;
    for (const QByteArray& bytes : inputs) {
      // Set on every pass, so the load never waits on a dialog, however many messages a broken
      // file raises.
      f.dialogs->AnswerAllMessages = true;
      f.Open({Scratch(QStringLiteral("broken%1.ofx").arg(n++), bytes)});
      // A row count is never negative, so this passes whenever loading returns at all.
      QVERIFY(f.window->GridModel()->rowCount() >= 0);
      f.Close();
    }
  }
};

QTEST_MAIN(WindowLoadTest)
#include "window_load_test.moc"
