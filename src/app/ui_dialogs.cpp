/*
 * Supplies the window's dialogs through one TDialogs object that can be swapped out. Dialogs()
 * builds the Qt-backed TQtDialogs on first use, and SetDialogs installs another one and returns
 * the previous one. TQtDialogs turns each request into Qt terms: a start path built from folder
 * and name, a filter built from "description|patterns" pairs, and message flags mapped to buttons
 * and results.
 */
#include "app/ui_dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

#include <utility>

namespace {

std::unique_ptr<TDialogs>& Installed() {
  static std::unique_ptr<TDialogs> dialogs;
  return dialogs;
}

// Unlike DialogPath, a folder without a file name comes back as it is, with no separator added.
QString StartPath(const TFileDialogRequest& request) {
  if (request.InitialDir.isEmpty()) return request.FileName;
  if (request.FileName.isEmpty()) return request.InitialDir;
  return QDir(request.InitialDir).filePath(request.FileName);
}

}  // namespace

// Pairs are read two parts at a time, and a trailing part with no pattern is dropped. For example,
// "Text|*.txt;*.csv|All|*.*" becomes "Text (*.txt *.csv);;All (*)".
QString TQtDialogs::QtFilter(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  QStringList entries;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
    for (QString& p : patterns) {
      p = p.trimmed();
      if (p == u"*.*") p = QStringLiteral("*");
    }
    entries << parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')';
  }
  return entries.join(QStringLiteral(";;"));
}

QStringList TQtDialogs::OpenFiles(QWidget* parent, const TFileDialogRequest& request) {
  return QFileDialog::getOpenFileNames(parent, request.Title, StartPath(request), QtFilter(request.Filter));
}

QString TQtDialogs::SaveFile(QWidget* parent, const TFileDialogRequest& request) {
  return QFileDialog::getSaveFileName(parent, request.Title, StartPath(request), QtFilter(request.Filter));
}

std::unique_ptr<QMessageBox> TQtDialogs::MakeMessageBox(QWidget* parent, const QString& text, int flags) {
  auto box = std::make_unique<QMessageBox>(parent);
  box->setIcon(QMessageBox::Question);
  box->setWindowTitle(QStringLiteral("Confirmation"));
  box->setTextFormat(Qt::PlainText);
  box->setText(text);
  if (flags & mbYesNo) {
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box->setDefaultButton(QMessageBox::Yes);
  } else {
    box->setStandardButtons(QMessageBox::Ok);
  }
  return box;
}

int TQtDialogs::Message(QWidget* parent, const QString& text, int flags) {
  const auto box = MakeMessageBox(parent, text, flags);
  switch (box->exec()) {
    case QMessageBox::Yes:
      return mrYes;
    case QMessageBox::No:
      return mrNo;
    // A box closed without a button, such as with Escape, counts as No when Yes/No was offered and
    // as Ok otherwise.
    default:
      return (flags & mbYesNo) ? mrNo : mrOk;
  }
}

std::optional<QString> TQtDialogs::InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                                              bool secret) {
  bool ok = false;
  const QString text = QInputDialog::getText(parent, caption, prompt, secret ? QLineEdit::Password : QLineEdit::Normal,
                                             QString(), &ok);
  // Cancel gives nullopt, so the caller can tell it apart from an empty answer.
  if (!ok) return std::nullopt;
  return text;
}

void TQtDialogs::OpenUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

TDialogs& Dialogs() {
  auto& dialogs = Installed();
  if (!dialogs) dialogs = std::make_unique<TQtDialogs>();
  return *dialogs;
}

// Installing a null object makes the next Dialogs() call create a fresh TQtDialogs.
std::unique_ptr<TDialogs> SetDialogs(std::unique_ptr<TDialogs> dialogs) {
  return std::exchange(Installed(), std::move(dialogs));
}
