// The yardstick for OneShotBench: a Qt Widgets program that opens one window and closes it again.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(820, 615);
    window.show();
    QMetaObject::invokeMethod(&application, &QApplication::quit, Qt::QueuedConnection);
    return QApplication::exec();
}
