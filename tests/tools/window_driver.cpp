// Runs the real window offscreen with scripted dialogs: loads files through the open
// dialog, sets controls, converts, and writes out the grid and a screenshot.
//
// Its usage (kUsage below, printed by --help):
//
//   window_driver [--settings-dir DIR] [--set NAME=VALUE]... [--open FILE]...
//                 [--password PW] [--save OUT] [--grid OUT.tsv] [--screenshot OUT.png]
//
// Every message dialog's text goes to stderr. Exit status 0 when everything asked for
// was done (or the usage was asked for), 2 otherwise.

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPixmap>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../app/ScriptedDialogs.h"
#include "app/core/settings_helper.h"
#include "app/fm_form_main.h"
#include "transactions/ParsedTransaction.h"

namespace {

// These are the exit statuses: 2 covers bad options, failed steps and unexpected dialogs alike.
constexpr int ExitDone = 0;
constexpr int ExitFailed = 2;

// Printed to stdout by --help or -h with exit status 0, before Qt is started.
const char* const kUsage =
    "usage: window_driver [--settings-dir DIR] [--set NAME=VALUE]... [--open FILE]...\n"
    "                     [--password PW] [--save OUT] [--grid OUT.tsv] [--screenshot OUT.png]\n"
    "Runs the window offscreen with scripted dialogs.\n"
    "  --settings-dir DIR  the folder the settings files go to (default: a fresh temporary one)\n"
    "  --open FILE         a file for the first open dialog; all of them go at once\n"
    "                      (none: the dialog is cancelled)\n"
    "  --set NAME=VALUE    after loading: a control by object name; combo boxes by item text,\n"
    "                      edits and spin boxes by value, check boxes by 0/1, NAME=click clicks\n"
    "  --password PW       the answer to a password question\n"
    "  --save OUT          clicks Convert and answers the save dialog with OUT\n"
    "  --grid OUT.tsv      the grid's visible columns as tab-separated text, captions first\n"
    "  --screenshot OUT    the window as a PNG\n"
    "  --help              this text\n"
    "Message dialogs' texts go to stderr. Exit status 0 when everything asked for was done,\n"
    "2 otherwise.\n";

// Whether the usage is asked for in the place of an option (every other option takes a
// value).
bool AsksForUsage(int argc, char** argv) {
  // This steps by two from argv[1], because every option takes a value, so only option positions
  // are looked at. In "--grid --help" the second word is a value and is not read as a help
  // request.
  for (int i = 1; i < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

// An empty save, grid or screenshot means that step is not asked for. password is optional so that
// a missing password differs from an empty one. sets and open keep the order they were given in.
struct TOptions {
  QString settingsDir;
  std::vector<std::pair<QString, QString>> sets;
  QStringList open;
  std::optional<QString> password;
  QString save, grid, screenshot;
};

// Both the tool's own errors and the texts of message dialogs go through here, one UTF-8 line each
// on stderr.
void Say(const QString& text) { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); }

// This starts at 1 to skip the program name. Each option takes the next argument, so an option
// given last fails. A repeated single-value option keeps its last value.
bool ParseOptions(const QStringList& args, TOptions& o) {
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    if (i + 1 >= args.size()) {
      Say(QStringLiteral("window_driver: %1 needs a value").arg(a));
      return false;
    }
    const QString v = args[++i];
    if (a == u"--settings-dir") {
      o.settingsDir = v;
    } else if (a == u"--set") {
      const qsizetype eq = v.indexOf(u'=');
      // Rejects a missing '=' (-1) and an empty name (0). Only the first '=' splits, so "a=b=c"
      // sets a to "b=c".
      if (eq <= 0) {
        Say(QStringLiteral("window_driver: --set wants NAME=VALUE, not %1").arg(v));
        return false;
      }
      o.sets.emplace_back(v.left(eq), v.mid(eq + 1));
    } else if (a == u"--open") {
      // The path is made absolute against the current directory now, so the dialog gets the same
      // file wherever the window later looks.
      o.open << QFileInfo(v).absoluteFilePath();
    } else if (a == u"--password") {
      o.password = v;
    } else if (a == u"--save") {
      o.save = QFileInfo(v).absoluteFilePath();
    } else if (a == u"--grid") {
      o.grid = v;
    } else if (a == u"--screenshot") {
      o.screenshot = v;
    } else {
      Say(QStringLiteral("window_driver: unknown option %1 (--help gives the usage)").arg(a));
      return false;
    }
  }
  return true;
}

// A name that matches no child gives a null control, which falls through every cast to the final
// message. QCheckBox is tested before QAbstractButton because a check box is also a button and
// would otherwise only take "click".
bool SetControl(TfmMain& w, const QString& name, const QString& value) {
  QObject* control = w.findChild<QObject*>(name);
  if (auto* box = qobject_cast<QComboBox*>(control)) {
    int i = box->findText(value, Qt::MatchExactly);
    // Falls back to a case-insensitive whole-text match, so "usd" finds "USD" when no exact item
    // exists.
    if (i < 0) i = box->findText(value, Qt::MatchFixedString);
    if (i < 0) {
      Say(QStringLiteral("window_driver: %1 has no item %2").arg(name, value));
      return false;
    }
    box->setCurrentIndex(i);
    return true;
  }
  if (auto* check = qobject_cast<QCheckBox*>(control)) {
    if (value != u"0" && value != u"1") {
      Say(QStringLiteral("window_driver: %1 takes 0 or 1").arg(name));
      return false;
    }
    check->setChecked(value == u"1");
    return true;
  }
  if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    if (value != u"click") {
      Say(QStringLiteral("window_driver: %1 takes click").arg(name));
      return false;
    }
    button->click();
    return true;
  }
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    edit->setText(value);
    return true;
  }
  if (auto* spin = qobject_cast<QSpinBox*>(control)) {
    bool ok = false;
    const int n = value.toInt(&ok);
    // Checks the range here, because QSpinBox::setValue would silently clamp an out-of-range
    // number instead of failing.
    if (!ok || n < spin->minimum() || n > spin->maximum()) {
      Say(QStringLiteral("window_driver: %1 takes a number from %2 to %3").arg(name).arg(spin->minimum()).arg(spin->maximum()));
      return false;
    }
    spin->setValue(n);
    return true;
  }
  Say(QStringLiteral("window_driver: no control %1 that can be set").arg(name));
  return false;
}

// Tabs and line breaks inside a cell become spaces, so every row stays on one line with a fixed
// number of fields.
QString TsvCell(QString s) {
  s.replace(u'\t', u' ');
  s.replace(u'\r', u' ');
  s.replace(u'\n', u' ');
  return s;
}

bool WriteGrid(const TfmMain& w, const QString& fileName) {
  const QTableView* view = w.Grid();
  const QAbstractItemModel* model = view->model();
  QList<int> columns;
  // Columns are taken in model order and hidden ones are skipped. The header row and every data
  // row use the same column list, so the fields line up.
  for (int c = 0; c < model->columnCount(); ++c)
    if (!view->isColumnHidden(c)) columns << c;
  QString out;
  auto line = [&](const std::function<QString(int)>& cell) {
    QStringList cells;
    for (int c : columns) cells << TsvCell(cell(c));
    out += cells.join(u'\t') + u'\n';
  };
  line([&](int c) { return model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(); });
  for (int r = 0; r < model->rowCount(); ++r)
    line([&](int c) { return model->data(model->index(r, c), Qt::DisplayRole).toString(); });
  QFile file(fileName);
  return file.open(QIODevice::WriteOnly) && file.write(out.toUtf8()) >= 0;
}

// This polls events in 50 ms slices for up to 30 s while FirstTime() is true. If it is still true
// afterwards, the run counts as failed.
int Run(const TOptions& o, TScriptedDialogs& dialogs) {
  TfmMain w;
  w.show();
  QElapsedTimer waited;
  waited.start();
  while (w.FirstTime() && waited.elapsed() < 30000) QApplication::processEvents(QEventLoop::AllEvents, 50);
  QApplication::processEvents();
  bool ok = !w.FirstTime();
  // SetControl is called before "&& ok" so that every --set is still applied after an earlier one
  // fails.
  for (const auto& [name, value] : o.sets) ok = SetControl(w, name, value) && ok;
  if (!o.save.isEmpty()) {
    // The old file is removed first, so a leftover from an earlier run cannot pass the existence
    // check.
    QFile::remove(o.save);
    w.findChild<QAbstractButton*>(QStringLiteral("btSave"))->click();
    if (!QFileInfo::exists(o.save)) {
      Say(QStringLiteral("window_driver: %1 was not written").arg(o.save));
      ok = false;
    }
  }
  // Pending events are handled after Convert so that the grid and screenshot show its result.
  QApplication::processEvents();
  if (!o.grid.isEmpty() && !WriteGrid(w, o.grid)) {
    Say(QStringLiteral("window_driver: cannot write %1").arg(o.grid));
    ok = false;
  }
  if (!o.screenshot.isEmpty() && !w.grab().save(o.screenshot, "PNG")) {
    Say(QStringLiteral("window_driver: cannot write %1").arg(o.screenshot));
    ok = false;
  }
  w.close();
  for (const QString& what : dialogs.Unexpected) Say(QStringLiteral("window_driver: unexpected ") + what);
  // Any dialog the script did not expect fails the run, even if every step succeeded.
  return ok && dialogs.Unexpected.isEmpty() ? ExitDone : ExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  if (AsksForUsage(argc, argv)) {
    std::fputs(kUsage, stdout);
    return ExitDone;
  }
  // The offscreen default must be set before QApplication is constructed, and a platform set by
  // the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Stavrene"));
  TOptions o;
  if (!ParseOptions(QApplication::arguments(), o)) return ExitFailed;

  // The settings folder is exported through XDG_CONFIG_HOME before Run creates the window. A
  // temporary folder is used when --settings-dir is not given.
  QTemporaryDir scratch;
  const QString settings = o.settingsDir.isEmpty() ? scratch.path() : QFileInfo(o.settingsDir).absoluteFilePath();
  qputenv("XDG_CONFIG_HOME", settings.toUtf8());

  auto scripted = std::make_unique<TScriptedDialogs>();
  TScriptedDialogs& dialogs = *scripted;
  // The whole list answers a single open dialog. An empty list answers it with nothing, which
  // cancels it.
  dialogs.OpenAnswers.push_back(o.open);
  if (!o.save.isEmpty()) dialogs.SaveAnswers.push_back(o.save);
  if (o.password) dialogs.InputAnswers.push_back(*o.password);
  dialogs.AnswerAllMessages = true;
  dialogs.OnMessage = [](const QString& text) { Say(text); };
  // SetDialogs takes ownership. The reference kept above lets Run read the Unexpected list, and
  // SetDialogs(nullptr) follows Run before the global cleanup calls.
  SetDialogs(std::move(scripted));

  const int result = Run(o, dialogs);
  SetDialogs(nullptr);
  FinalizeStorages();
  ParsedAccounts().Clear();
  FreeSecurities();
  return result;
}
