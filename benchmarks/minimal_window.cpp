// The yardstick of the window benchmarks: the smallest Qt Widgets program with a window.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle("Minimal");
    w.resize(790, 580);
    w.show();
    return QApplication::exec();
}
