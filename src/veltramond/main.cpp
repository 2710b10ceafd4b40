#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow janela;
    janela.setWindowTitle(QStringLiteral("Veltramond"));
    janela.resize(1200, 800);
    janela.show();
    return QApplication::exec();
}
