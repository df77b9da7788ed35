#pragma once
// Every modal dialog of the program goes through this small interface: the program
// installs the Qt dialogs, tests and the window driver install scripted answers, so no
// test ever waits for a user.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

class QMessageBox;
class QWidget;

// What an open or save dialog starts with. Filter is written as pairs of a name and
// its patterns, all separated by "|" (";" between patterns of one entry).
struct TFileDialogRequest {
  QString Title;
  QString Filter;
  QString InitialDir;
  QString FileName;
};

// Answers of the message dialog, as the program compares them.
inline constexpr int mrOk = 1;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
// The flag bit that asks for Yes and No instead of OK.
inline constexpr int mbYesNo = 4;

class TDialogs {
 public:
  virtual ~TDialogs() = default;
  // The chosen files with their full names; empty when cancelled.
  virtual QStringList OpenFiles(QWidget* parent, const TFileDialogRequest& request) = 0;
  // The chosen file name, after asking before replacing an existing file; empty when
  // cancelled.
  virtual QString SaveFile(QWidget* parent, const TFileDialogRequest& request) = 0;
  // Shows text with Yes and No when flags holds mbYesNo, else with OK; returns the
  // button pressed (mrYes, mrNo, mrOk).
  virtual int Message(QWidget* parent, const QString& text, int flags) = 0;
  // Asks for one line of text (hidden while typed when secret); nothing when cancelled.
  virtual std::optional<QString> InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                                            bool secret) = 0;
  // Hands a web address to the desktop's browser.
  virtual void OpenUrl(const QUrl& url) = 0;
};

// The Qt dialogs of the running program.
class TQtDialogs : public TDialogs {
 public:
  QStringList OpenFiles(QWidget* parent, const TFileDialogRequest& request) override;
  QString SaveFile(QWidget* parent, const TFileDialogRequest& request) override;
  int Message(QWidget* parent, const QString& text, int flags) override;
  std::optional<QString> InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                                    bool secret) override;
  void OpenUrl(const QUrl& url) override;

  // The message dialog Message shows: its text is always plain text, whatever it holds.
  static std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& text, int flags);
  // "name|*.a;*.b|name2|*.*" in the form the Qt file dialog reads.
  static QString QtFilter(const QString& filter);
};

// The installed dialogs; the Qt dialogs until another set is installed.
TDialogs& Dialogs();
// Installs a set of dialogs and returns the one it replaces.
std::unique_ptr<TDialogs> SetDialogs(std::unique_ptr<TDialogs> dialogs);
