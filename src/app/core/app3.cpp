/*
 * Provides the single application object through MyApp(), created on the first call; InitStorage
 * only records the two storage pointers.
 */
#include "app/core/app3.h"

TMyApp::TMyApp() : Name(u"Stavrene"), Version(u"3.8.6") {}

std::u16string TMyApp::Caption() const { return Name + u" (" + Version + u")"; }

void TMyApp::InitStorage(TStorage* AppStorage, TStorage* CompanyStorage) {
  FAppStorage = AppStorage;
  FCompanyStorage = CompanyStorage;
}

TMyApp& MyApp() {
  static TMyApp app;
  return app;
}
