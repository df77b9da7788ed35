// A whole session: options set, a QIF bank statement and an OFX card statement loaded
// through the open dialog, the grid and the mapping checked, one account mapped,
// converted, the OFX compared with its golden file, and after a restart every option
// back as it was. The settings file is compared byte for byte.

#include <QCheckBox>
#include <QLabel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>

#include "WindowFixture.h"

class WindowEndToEndTest : public QObject {
  Q_OBJECT

  TWindowFixture f;

  // Where the golden file and the result differ, the result is kept for a look.
  static void CompareWithGolden(const QByteArray& actual, const QString& golden) {
    const QByteArray expected = TWindowFixture::Read(golden);
    if (actual != expected) {
      const QString kept = QDir::temp().filePath(QFileInfo(golden).fileName() + QStringLiteral(".actual"));
      TWindowFixture::Write(kept, actual);
      QFAIL(qPrintable(QStringLiteral("differs from %1; the result is in %2").arg(golden, kept)));
    }
  }

  static QByteArray MaskServerDate(QByteArray ofx) {
    const qsizetype at = ofx.indexOf("<DTSERVER>");
    if (at >= 0) ofx.replace(at, ofx.indexOf('\n', at) - at, "<DTSERVER>(masked)");
    return ofx;
  }

  template <class T>
  T* Find(const char* name) {
    return f.Find<T>(name);
  }

 private slots:
  void init() { f.Init(); }
  void cleanup() { f.Cleanup(); }

  void aSessionConvertsAndItsOptionsSurviveARestart() {
    const QString qif = f.Data(QStringLiteral("checking.qif"));
    const QString ofx = f.Data(QStringLiteral("card.ofx"));

    // Options first (each change would reload a loaded file), then the files.
    f.Open();
    Find<QComboBox>("cbOFXEncoding")->setCurrentText(QStringLiteral("UTF8"));
    Find<QComboBox>("cbCurrency")->setCurrentText(QStringLiteral("EUR"));
    Find<QComboBox>("cbOFXVersion")->setCurrentText(QStringLiteral("QB Online"));
    Find<QComboBox>("ShowDates")->setCurrentText(QStringLiteral("DD/MM/YYYY"));
    Find<QComboBox>("InputDateFormat")->setCurrentText(QStringLiteral("M/D/Y"));
    Find<QLineEdit>("edOFXBankID")->setText(QStringLiteral("021000021"));
    Find<QLineEdit>("OFXBranchID")->setText(QStringLiteral("77"));
    Find<QLineEdit>("edOFXBalance")->setText(QStringLiteral("1402.80"));
    Find<QCheckBox>("ckDeterministicReferences")->setChecked(true);
    Find<QCheckBox>("ckOpenAfterSave")->setChecked(false);
    Find<QCheckBox>("DuplicateMemoPayee")->setChecked(true);
    f.dialogs->OpenAnswers.push_back({qif, ofx});
    Find<QPushButton>("btBrowse")->click();

    QCOMPARE(f.window->GridModel()->rowCount(), 6);
    QCOMPARE(f.Cell(0, "Date"), QStringLiteral("02/05/2026"));
    QCOMPARE(f.Cell(0, "Deposit"), QStringLiteral("1,500.00"));
    QCOMPARE(f.Cell(1, "Doc/Check #"), QStringLiteral("1001"));
    QCOMPARE(f.Cell(2, "Memo"), QStringLiteral("Bank Fee"));  // from the name, as asked
    QCOMPARE(f.Cell(2, "Balance"), QStringLiteral("1,402.80"));
    QCOMPARE(f.Cell(3, "Row #"), QStringLiteral("1"));  // the OFX reader's own numbering
    QCOMPARE(f.Cell(4, "Withdrawal"), QStringLiteral("1,234.56"));
    QCOMPARE(f.Cell(5, "Account #"), QStringLiteral("4111222233334444"));
    QCOMPARE(f.Find<QLineEdit>("edFileName")->text(), ofx);

    QCOMPARE(f.window->MappedAccounts().size(), std::size_t(2));
    QCOMPARE(Find<QLabel>("laAccountMapping0")->text(), QStringLiteral("Bank"));
    QCOMPARE(Find<QLineEdit>("edAccountMapping0")->text(), QStringLiteral("10000001"));
    QCOMPARE(Find<QComboBox>("cbAccountMapping0")->currentText(), QStringLiteral("CHECKING"));
    QCOMPARE(Find<QLabel>("laAccountMapping1")->text(), QStringLiteral("4111222233334444"));
    QCOMPARE(Find<QComboBox>("cbAccountMapping1")->currentText(), QStringLiteral("CREDITCARD"));
    Find<QLineEdit>("edAccountMapping0")->setText(QStringLiteral("12345"));
    Find<QComboBox>("cbAccountMapping0")->setCurrentText(QStringLiteral("SAVINGS"));
    QCOMPARE(f.Cell(0, "Account #"), QStringLiteral("10000001"));  // until converted

    f.dialogs->SaveAnswers.push_back(f.Home() + QStringLiteral("/out/statement.txt"));
    QDir().mkpath(f.Home() + QStringLiteral("/out"));
    Find<QPushButton>("btSave")->click();
    const QString written = f.Home() + QStringLiteral("/out/statement.OFX");
    const QByteArray out = f.Read(written);
    CompareWithGolden(MaskServerDate(out), f.Data(QStringLiteral("session.OFX")));
    QCOMPARE(f.Cell(0, "Account #"), QStringLiteral("12345"));

    // libofx reads what we wrote without complaint.
    if (!QStandardPaths::findExecutable(QStringLiteral("ofxdump")).isEmpty()) {
      QProcess dump;
      dump.start(QStringLiteral("ofxdump"), {written});
      QVERIFY(dump.waitForFinished(60000));
      const QByteArray report = dump.readAllStandardOutput() + dump.readAllStandardError();
      QVERIFY2(!report.contains("LibOFX ERROR"), report.constData());
      QVERIFY(report.contains("12345"));
      QVERIFY(report.contains("4111222233334444"));
      QCOMPARE(report.count("Financial institution's ID for this transaction: "), qsizetype(6));
    }

    f.Close();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint pos = screen.center() - QPoint(406, 302);
    QByteArray golden = f.Read(f.Data(QStringLiteral("session.ini")));
    golden.replace("$DATA", QFileInfo(qif).absolutePath().toUtf8())
        .replace("$HOME", f.Home().toUtf8())
        .replace("$LEFT", QByteArray::number(pos.x()))
        .replace("$TOP", QByteArray::number(pos.y()));
    const QByteArray settings = f.Read(f.SettingsFile());
    if (settings != golden) {
      TWindowFixture::Write(QDir::temp().filePath(QStringLiteral("session.ini.actual")), settings);
      QCOMPARE(settings, golden);
    }

    // A new start: the options are back, and the mapping offers what was chosen.
    f.Open({qif});
    QCOMPARE(Find<QComboBox>("cbOFXEncoding")->currentText(), QStringLiteral("UTF8"));
    QCOMPARE(Find<QComboBox>("cbCurrency")->currentText(), QStringLiteral("EUR"));
    QCOMPARE(Find<QComboBox>("cbOFXVersion")->currentText(), QStringLiteral("QB Online"));
    QCOMPARE(Find<QComboBox>("ShowDates")->currentText(), QStringLiteral("DD/MM/YYYY"));
    QCOMPARE(Find<QLineEdit>("edOFXBankID")->text(), QStringLiteral("021000021"));
    QCOMPARE(Find<QLineEdit>("OFXBranchID")->text(), QStringLiteral("77"));
    QCOMPARE(Find<QLineEdit>("edOFXBalance")->text(), QStringLiteral("0.00"));  // not an option kept
    QVERIFY(Find<QCheckBox>("ckDeterministicReferences")->isChecked());
    QVERIFY(Find<QCheckBox>("ckRegenerateReferences")->isChecked());
    QVERIFY(!Find<QCheckBox>("ckOpenAfterSave")->isChecked());
    QVERIFY(Find<QCheckBox>("DuplicateMemoPayee")->isChecked());
    QCOMPARE(f.window->pos(), pos);
    QCOMPARE(f.dialogs->OpenRequests.back().InitialDir, QFileInfo(qif).absolutePath());
    QCOMPARE(f.dialogs->OpenRequests.back().FileName, QStringLiteral("checking.qif"));
    QCOMPARE(f.window->SaveDialog1().InitialDir, f.Home() + QStringLiteral("/out"));
    QCOMPARE(Find<QLineEdit>("edAccountMapping0")->text(), QStringLiteral("12345"));
    // The statement names its type ("Bank"), so the stored type is not offered; an
    // unknown type text gives the first.
    QCOMPARE(Find<QComboBox>("cbAccountMapping0")->currentText(), QStringLiteral("CHECKING"));
  }
};

QTEST_MAIN(WindowEndToEndTest)
#include "window_e2e_test.moc"
