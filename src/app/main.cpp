// The program: one window, on the one user-interface thread, until it closes.

#include <QApplication>

#include "app/core/settings_helper.h"
#include "app/fm_form_main.h"
#include "transactions/ParsedTransaction.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Stavrene"));
  int result = 0;
  {
    TfmMain fmMain;
    fmMain.show();
    result = QApplication::exec();
  }
  FinalizeStorages();
  ParsedAccounts().Clear();
  FreeSecurities();
  return result;
}
