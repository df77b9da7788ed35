#include <cstdio>

// The window arrives with the desktop program; until then the program only reports
// that it was built.
int main() {
  std::puts("Stavrene: build OK (the main window is not part of this build yet)");
  return 0;
}
