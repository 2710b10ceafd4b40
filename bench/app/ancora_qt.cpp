// The anchor of the start-up and memory benchmarks: the plainest Qt Widgets
// program that maps a window with a label and a button. With --memoria it
// prints "rss_kib pss_kib" once the window has been painted, and ends.
#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "x_banco.h"

namespace {

class Janela : public QWidget {
public:
    explicit Janela(bool memoria) : memoria_(memoria)
    {
        auto* v = new QVBoxLayout(this);
        v->addWidget(new QLabel(QStringLiteral("Veltramond"), this));
        v->addWidget(new QPushButton(QStringLiteral("OK"), this));
        resize(640, 480);
    }

protected:
    void paintEvent(QPaintEvent* ev) override
    {
        QWidget::paintEvent(ev);
        if (!memoria_ || pintou_) return;
        pintou_ = true;
        QTimer::singleShot(0, this, [] {
            const auto m = vt_banco::memoria();
            std::printf("%ld %ld\n", m.rss_kib, m.pss_kib);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }

private:
    bool memoria_;
    bool pintou_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    const bool memoria = argc > 1 && std::strcmp(argv[1], "--memoria") == 0;
    QApplication app(argc, argv);
    Janela j(memoria);
    j.show();
    return QApplication::exec();
}
