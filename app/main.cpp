// Numerella: start-up.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Numerella"));
    window.resize(790, 580);
    window.show();
    return QApplication::exec();
}
