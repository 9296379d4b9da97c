// ovelin-cli: the core routines for scripts and batch work. Wiring only.
#include <cstdio>

int main() {
  std::puts("ovelin-cli: no commands yet");
  return 0;
}
