// Ovelin's program file: wiring only.
#include <QApplication>

int main(int argc, char** argv) {
  QApplication qt_app(argc, argv);
  return 0;
}
