#pragma once
// Dialogs that answer from a script instead of waiting for a user. A dialog nobody
// scripted is recorded as unexpected and answered with Cancel (or No, or OK), so a test
// that meets one fails instead of hanging.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <functional>
#include <optional>
#include <utility>

#include "app/ui_dialogs.h"

class TScriptedDialogs : public TDialogs {
 public:
  // Answers, used in order.
  std::deque<QStringList> OpenAnswers;  // an empty list cancels
  std::deque<QString> SaveAnswers;      // an empty text cancels
  std::deque<int> MessageAnswers;
  std::deque<std::optional<QString>> InputAnswers;
  // Answer every message with OK (Yes for a question) instead of from MessageAnswers.
  bool AnswerAllMessages = false;

  // What was asked.
  std::deque<TFileDialogRequest> OpenRequests, SaveRequests;
  QStringList Messages;
  QStringList Inputs;  // caption + "|" + prompt
  QList<QUrl> OpenedUrls;
  QStringList Unexpected;
  std::function<void(const QString&)> OnMessage;  // sees every message text

  QStringList OpenFiles(QWidget*, const TFileDialogRequest& request) override {
    OpenRequests.push_back(request);
    if (OpenAnswers.empty()) {
      Fail(QStringLiteral("open dialog: ") + request.Title);
      return {};
    }
    return Take(OpenAnswers);
  }

  QString SaveFile(QWidget*, const TFileDialogRequest& request) override {
    SaveRequests.push_back(request);
    if (SaveAnswers.empty()) {
      Fail(QStringLiteral("save dialog: ") + request.Title);
      return {};
    }
    return Take(SaveAnswers);
  }

  int Message(QWidget*, const QString& text, int flags) override {
    Messages << text;
    if (OnMessage) OnMessage(text);
    const bool question = flags & mbYesNo;
    if (AnswerAllMessages) return question ? mrYes : mrOk;
    if (MessageAnswers.empty()) {
      Fail(QStringLiteral("message: ") + text);
      return question ? mrNo : mrOk;
    }
    return Take(MessageAnswers);
  }

  std::optional<QString> InputQuery(QWidget*, const QString& caption, const QString& prompt, bool) override {
    Inputs << caption + u'|' + prompt;
    if (InputAnswers.empty()) {
      Fail(QStringLiteral("input: ") + prompt);
      return std::nullopt;
    }
    return Take(InputAnswers);
  }

  void OpenUrl(const QUrl& url) override { OpenedUrls << url; }

 private:
  template <class T>
  static T Take(std::deque<T>& answers) {
    T answer = std::move(answers.front());
    answers.pop_front();
    return answer;
  }
  void Fail(const QString& what) { Unexpected << what; }
};
