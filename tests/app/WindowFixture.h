#pragma once
// What every window test starts from: a fresh home and configuration folder, a clock
// fixed on 15 June 2026, the default English format settings, scripted dialogs, and
// no account left from another test.

#include <QAbstractItemModel>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "ScriptedDialogs.h"
#include "app/TransactionGridModel.h"
#include "app/core/ParsedTransactionView.h"
#include "app/core/settings_helper.h"
#include "app/fm_form_main.h"
#include "rtl/Clock.h"
#include "rtl/DateTime.h"
#include "rtl/FormatSettings.h"
#include "transactions/DateHelper.h"
#include "transactions/OFXParser.h"
#include "transactions/ParsedTransaction.h"

class TWindowFixture {
 public:
  // Call from init(): everything fresh.
  void Init() {
    home_ = std::make_unique<QTemporaryDir>();
    qputenv("HOME", home_->path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home_->path() + QStringLiteral("/.config")).toUtf8());
    rtl::ResetFormatSettings();
    rtl::TDateTime day = 0;
    rtl::TryEncodeDate(2026, 6, 15, day);
    rtl::SetFixedClock({day + rtl::EncodeTime(10, 0, 0, 0), 5000, 0});
    TDateHelper::ResetState();
    TOFXParser::ResetWriterSettings();
    TParsedTransactionView::ResetFormats();
    auto scripted = std::make_unique<TScriptedDialogs>();
    dialogs = scripted.get();
    SetDialogs(std::move(scripted));
  }

  // Call from cleanup(): a dialog nobody scripted fails the test.
  void Cleanup() {
    window.reset();
    const QStringList unexpected = dialogs ? dialogs->Unexpected : QStringList();
    ParsedAccounts().Clear();
    FreeSecurities();
    FinalizeStorages();
    SetDialogs(nullptr);
    dialogs = nullptr;
    TfmMain::SetPDFParseFunction(nullptr);
    rtl::UseSystemClock();
    rtl::ResetFormatSettings();
    TDateHelper::ResetState();
    home_.reset();
    QVERIFY2(unexpected.isEmpty(), qPrintable(QStringLiteral("unexpected dialogs: ") + unexpected.join(u'\n')));
  }

  // Creates and shows the window; its first idle moment opens the open dialog, which
  // gets `files` (an empty list cancels it).
  void Open(const QStringList& files = {}) {
    dialogs->OpenAnswers.push_back(files);
    window = std::make_unique<TfmMain>();
    window->show();
    QTRY_VERIFY(!window->FirstTime());
  }

  // Closes the window (which stores the options) and lets it go, as at program end.
  void Close() {
    window->close();
    window.reset();
    ParsedAccounts().Clear();
    FinalizeStorages();
  }

  QString Home() const { return home_->path(); }
  QString SettingsFile() const { return Home() + QStringLiteral("/.config/Zentavio/Stavrene.ini"); }
  static QString Data(const QString& name) {
    return QStringLiteral(STAVRENE_TEST_DATA "/app/data/") + name;
  }

  template <class T>
  T* Find(const char* name) const {
    T* w = window->findChild<T*>(QString::fromLatin1(name));
    if (!w) qFatal("no control %s", name);
    return w;
  }

  QString Cell(int row, const QString& caption) const {
    const int col = window->ColumnNames().IndexOf(caption.toStdU16String());
    auto* model = window->GridModel();
    return model->data(model->index(row, col), Qt::DisplayRole).toString();
  }

  static QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
  }

  TScriptedDialogs* dialogs = nullptr;
  std::unique_ptr<TfmMain> window;

 private:
  std::unique_ptr<QTemporaryDir> home_;
};
