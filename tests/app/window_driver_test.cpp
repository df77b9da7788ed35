// The window driver's contract, as later checks call it: its options, its outputs and
// its exit status.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "../Oracles.h"

// Runs the window_driver program as its own process for each check. It judges the program only by
// its exit code, its standard error and output, and the files it writes into the temporary folder.
class WindowDriverTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir;

  struct TRun {
    // -1 stands for a run that did not finish or did not exit normally.
    int exitCode = -1;
    QString err;
    QString out;
  };

  TRun Drive(QStringList args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the driver build its window with no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(STAVRENE_BIN_DIR "/window_driver"), args);
    // A run that has not finished after two minutes is abandoned, and an empty TRun with exit code
    // -1 is returned.
    if (!p.waitForFinished(120000)) return {};
    // A crash counts as -1 rather than any code the process left behind.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError()),
            QString::fromUtf8(p.readAllStandardOutput())};
  }
  QString Out(const QString& name) const { return dir.filePath(name); }
  static QString Data(const char* name) { return QStringLiteral(STAVRENE_TEST_DATA "/app/data/") + QLatin1String(name); }
  static QStringList Lines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // Empty lines are skipped, so a trailing newline adds no line; a file that cannot be opened
    // gives an empty list.
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }
  // The engines a statement is read through: the built-in one, and PDFium where it stands
  // beside the program. False, with the test failed, where CI wants PDFium and it is not there.
  static bool Engines(QStringList& engines) {
    engines = {QStringLiteral("Radev")};
    if (QFile::exists(QStringLiteral(STAVRENE_BIN_DIR "/libpdfium.so"))) {
      engines << QStringLiteral("PDFium");
    } else if (test_oracles::Required()) {
      QTest::qFail("PDFium is not beside the program (CI=true: every oracle must be there)", __FILE__, __LINE__);
      return false;
    }
    return true;
  }
  // A settings folder of its own whose options choose Engine; empty where it cannot be written.
  QString SettingsFor(const QString& name, const QString& engine) const {
    // The ini file sits where the driver looks for settings under the given folder and holds only
    // the pdflib option; the caller passes the returned folder with --settings-dir.
    const QString cfg = Out(name);
    QDir().mkpath(cfg + QStringLiteral("/Zentavio"));
    QFile ini(cfg + QStringLiteral("/Zentavio/Stavrene.ini"));
    if (!ini.open(QIODevice::WriteOnly)) return {};
    ini.write("[main]\npdflib=" + engine.toUtf8() + "\n");
    return cfg;
  }

 private slots:
  void loadsSetsConvertsAndWritesTheGridAndAPicture() {
    // The options apply in order: two files opened, the amount sign flipped by a click, dates
    // shown as yyyy-mm-dd, deterministic references, and account 0 mapped to 777. Then the save,
    // the grid and the screenshot are written.
    const TRun run = Drive({QStringLiteral("--settings-dir"), Out(QStringLiteral("cfg")), QStringLiteral("--open"),
                            Data("checking.qif"), QStringLiteral("--open"), Data("card.ofx"), QStringLiteral("--set"),
                            QStringLiteral("btChangeAmountSign=click"), QStringLiteral("--set"),
                            QStringLiteral("ShowDates=yyyy-mm-dd"), QStringLiteral("--set"),
                            QStringLiteral("ckDeterministicReferences=1"), QStringLiteral("--set"),
                            QStringLiteral("edAccountMapping0=777"), QStringLiteral("--save"), Out(QStringLiteral("o.OFX")),
                            QStringLiteral("--grid"), Out(QStringLiteral("g.tsv")), QStringLiteral("--screenshot"),
                            Out(QStringLiteral("s.png"))});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QStringList grid = Lines(Out(QStringLiteral("g.tsv")));
    // Seven lines: the caption row plus six transactions from the two files.
    QCOMPARE(grid.size(), qsizetype(7));
    QVERIFY(grid[0].startsWith(QStringLiteral("Row #\tDate\tAmount\tDeposit\tWithdrawal\tName (Payee/r)\t")));
    QCOMPARE(grid[0].split(u'\t').size(), qsizetype(32));
    // After the sign flip, the first row's 1,500.00 shows as a withdrawal, and the OFX writes it
    // as -1500.00.
    QVERIFY2(grid[1].startsWith(QStringLiteral("1\t2026-05-02\t-1,500.00\t\t1,500.00\tEmployer Payroll\t")),
             qPrintable(grid[1]));
    QFile ofx(Out(QStringLiteral("o.OFX")));
    QVERIFY(ofx.open(QIODevice::ReadOnly));
    const QByteArray bytes = ofx.readAll();
    QVERIFY(bytes.contains("<TRNAMT>-1500.00\n"));
    QVERIFY(bytes.contains("<ACCTID>777\n"));
    const QImage shot(Out(QStringLiteral("s.png")));
    QCOMPARE(shot.size(), QSize(812, 604));
    // The settings file appears under the folder given by --settings-dir.
    QVERIFY(QFileInfo::exists(Out(QStringLiteral("cfg/Zentavio/Stavrene.ini"))));
  }

  void answersThePasswordQuestion() {
    // Without PDFium beside the program, this check is reported through QMISSING_ORACLE.
    if (!QFile::exists(QStringLiteral(STAVRENE_BIN_DIR "/libpdfium.so"))) QMISSING_ORACLE("PDFium is not beside the program");
    // The settings choose PDFium, so the RC4-protected statement is opened through it with the
    // right password.
    const QString cfg = SettingsFor(QStringLiteral("pdfcfg"), QStringLiteral("PDFium"));
    QVERIFY(!cfg.isEmpty());
    const TRun run = Drive({QStringLiteral("--settings-dir"), cfg, QStringLiteral("--open"),
                            QStringLiteral(STAVRENE_TEST_DATA "/pdfstatement/fixtures/us_checking_rc4.pdf"),
                            QStringLiteral("--password"), QStringLiteral("harbor-rc4"), QStringLiteral("--grid"),
                            Out(QStringLiteral("pdf.tsv"))});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // 26 lines: the caption row plus 25 transactions.
    QCOMPARE(Lines(Out(QStringLiteral("pdf.tsv"))).size(), qsizetype(26));
  }

  // A protected statement that the answer leaves closed, a wrong one or an empty one, is
  // reported by its password through either engine, not as a file without text.
  void aPasswordThatDoesNotOpenIsNamed() {
    QStringList engines;
    if (!Engines(engines)) return;
    for (const QString& engine : engines) {
      // Both a wrong password and an empty one are tried through each engine.
      for (const QString& password : {QStringLiteral("not-it"), QString()}) {
        const QString what = engine + QStringLiteral(" '") + password + u'\'';
        // Each run gets its own settings folder, named by engine and password length, 6 or 0.
        const QString cfg = SettingsFor(QStringLiteral("closed_") + engine + QString::number(password.size()), engine);
        QVERIFY(!cfg.isEmpty());
        const QString grid = cfg + QStringLiteral("/grid.tsv");
        const TRun run = Drive({QStringLiteral("--settings-dir"), cfg, QStringLiteral("--open"),
                                QStringLiteral(STAVRENE_TEST_DATA "/pdfstatement/fixtures/us_checking_aes256.pdf"),
                                QStringLiteral("--password"), password, QStringLiteral("--grid"), grid});
        // Exit code 0 even so: a password that does not open the file is reported on standard
        // error rather than failing the run.
        QVERIFY2(run.exitCode == 0, qPrintable(what + QStringLiteral(": ") + run.err));
        QVERIFY2(run.err.contains(QStringLiteral("Password required or incorrect password")),
                 qPrintable(what + QStringLiteral(": ") + run.err));
        // The password message must not be replaced by the message for a file without text.
        QVERIFY2(!run.err.contains(QStringLiteral("I could not find any text data")), qPrintable(what));
        QCOMPARE(Lines(grid).size(), qsizetype(1));  // the captions alone
      }
    }
  }

  // A statement protected for its attachments only (its pages stored unencrypted) is
  // read through either engine without the password question: an answer given for it
  // is never asked for, so a wrong one does not keep it closed.
  void aStatementWhosePagesNeedNoKeyIsReadWithoutTheQuestion() {
    QStringList engines;
    if (!Engines(engines)) return;
    for (const QString& engine : engines) {
      const QString cfg = SettingsFor(QStringLiteral("identity_") + engine, engine);
      QVERIFY(!cfg.isEmpty());
      const QString grid = cfg + QStringLiteral("/grid.tsv");
      const TRun run = Drive({QStringLiteral("--settings-dir"), cfg, QStringLiteral("--open"),
                              QStringLiteral(STAVRENE_TEST_DATA "/pdfstatement/fixtures/us_checking_identity.pdf"),
                              QStringLiteral("--password"), QStringLiteral("not-it"), QStringLiteral("--grid"), grid});
      QVERIFY2(run.exitCode == 0, qPrintable(engine + QStringLiteral(": ") + run.err));
      // No message that mentions a password at all, though a wrong one was supplied.
      QVERIFY2(!run.err.contains(QStringLiteral("Password")), qPrintable(engine + QStringLiteral(": ") + run.err));
      // 26 lines, as for the RC4 statement opened with its password.
      QCOMPARE(Lines(grid).size(), qsizetype(26));
    }
  }

  void messagesGoToStandardError() {
    // Opening a missing file still exits with 0, and its message is written to standard error.
    const TRun run = Drive({QStringLiteral("--open"), Out(QStringLiteral("absent.qif"))});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.contains(QStringLiteral("Please rename the file, so it does not have accented characters.")),
             qPrintable(run.err));
  }

  void helpPrintsTheUsage() {
    // -h after another option also prints the usage instead of running that option, with exit code
    // 0 and nothing on standard error.
    for (const QStringList& args : {QStringList{QStringLiteral("--help")},
                                    QStringList{QStringLiteral("--grid"), Out(QStringLiteral("h.tsv")),
                                                QStringLiteral("-h")}}) {
      const TRun run = Drive(args);
      QCOMPARE(run.exitCode, 0);
      QVERIFY2(run.out.startsWith(QStringLiteral("usage: window_driver ")), qPrintable(run.out));
      for (const char* option : {"--settings-dir", "--open", "--set", "--password", "--save", "--grid",
                                 "--screenshot"}) {
        QVERIFY2(run.out.contains(QLatin1String(option)), option);
      }
      QVERIFY(run.err.isEmpty());
    }
  }

  void whatCannotBeDoneGivesExitStatusTwo() {
    // Exit status 2 for an unknown option, an option missing its value, an unknown control, values
    // a control does not take, and a save into a folder that does not exist.
    const QStringList failing[] = {
        {QStringLiteral("--frobnicate"), QStringLiteral("1")},
        {QStringLiteral("--open")},
        {QStringLiteral("--set"), QStringLiteral("noSuchControl=1")},
        {QStringLiteral("--set"), QStringLiteral("cbCurrency=XXX")},
        {QStringLiteral("--set"), QStringLiteral("ckOpenAfterSave=yes")},
        {QStringLiteral("--set"), QStringLiteral("edYear=1990")},
        {QStringLiteral("--save"), Out(QStringLiteral("no/such/folder/x.OFX"))},
    };
    for (const QStringList& args : failing) {
      const TRun run = Drive(args);
      QVERIFY2(run.exitCode == 2, qPrintable(args.join(u' ') + QStringLiteral(": ") + run.err));
    }
  }
};

QTEST_GUILESS_MAIN(WindowDriverTest)
#include "window_driver_test.moc"
