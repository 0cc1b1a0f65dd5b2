// Opens a small window with the windows platform plugin and says whether the system showed it:
// exit code 0 and "shown" when the window was exposed, 1 when not, 2 when nothing happened.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Prova"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Quanto fa 7 \u00D7 8?")));
    window.resize(320, 200);
    window.show();

    int result = 2;
    QTimer::singleShot(1500, &app, [&] {
        const bool exposed = window.windowHandle() != nullptr && window.windowHandle()->isExposed();
        std::printf("platform %s, window %s %dx%d\n", qPrintable(QGuiApplication::platformName()),
                    exposed ? "shown" : "not shown", window.width(), window.height());
        std::fflush(stdout);
        result = exposed && QGuiApplication::platformName() == QStringLiteral("windows") ? 0 : 1;
        app.quit();
    });
    QTimer::singleShot(20000, &app, &QApplication::quit);
    app.exec();
    return result;
}
