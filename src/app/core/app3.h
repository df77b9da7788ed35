#pragma once
// The application's identity: its name, version and language, one instance per program.
// Kept free of the user interface so that the recogniser can show the name (it is the
// caption of the PDF password prompt).

#include <string>

class TStorage;

class TMyApp {
 public:
  TMyApp();
  TMyApp(const TMyApp&) = delete;
  TMyApp& operator=(const TMyApp&) = delete;

  // Name, " (", version and ")".
  std::u16string Caption() const;

  // Keeps the program's and the company-wide settings storages (both live elsewhere).
  void InitStorage(TStorage* AppStorage, TStorage* CompanyStorage);
  TStorage* AppStorage() const { return FAppStorage; }
  TStorage* CompanyStorage() const { return FCompanyStorage; }

  std::u16string Name;
  // "3.8.6" until the main window puts its own version text in.
  std::u16string Version;
  // The user's preferred language, set by the main window.
  std::u16string Language;

 private:
  TStorage* FAppStorage = nullptr;
  TStorage* FCompanyStorage = nullptr;
};

// The one TMyApp, created on first use.
TMyApp& MyApp();
