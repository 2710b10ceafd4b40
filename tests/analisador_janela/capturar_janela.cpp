// Screenshot tool for looking at the window under a virtual display:
//   VELTRAMOND_CSV=<folder> xvfb-run -a -s "-screen 0 1920x1080x24" capturar_janela <out-folder>
// Loads the folder, draws every chart (individual, then averaged over the
// first three participants), grabs the screen after each one and exports the
// last chart as PNG, PDF and SVG.
#include "janela/analisador.h"
#include "janela/inicio.h"
#include "janela/toolbar_pt.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QThread>

#include <cstdio>

namespace {

void esperar(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

void capturar(const QString& arquivo)
{
    esperar(250);
    QGuiApplication::primaryScreen()->grabWindow(0).save(arquivo);
    std::printf("%s\n", qPrintable(arquivo));
}

void fechar_dialogos(analisador::janela::App& a)
{
    for (QDialog* d : a.findChildren<QDialog*>(QStringLiteral("dialogo"), Qt::FindDirectChildrenOnly))
        delete d;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QDir saida(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    QDir().mkpath(saida.path());
    const auto entradas = analisador::janela::ler_entradas_iniciais();
    analisador::janela::App a(entradas.pasta_csv, entradas.perfil);
    a.show();
    esperar(400);
    // The default folder loads on a worker: wait (bounded) for its files.
    QElapsedTimer carga;
    carga.start();
    while ((a.carregando() || a._todos_csvs.empty()) && carga.elapsed() < 60000)
        esperar(50);
    // No window manager under a bare virtual display: fill the screen as a
    // maximised window would.
    a.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    esperar(300);
    capturar(saida.filePath(QStringLiteral("00_inicial.png")));
    std::printf("figura %dx%d\n", a._fig->width(), a._fig->height());
    fechar_dialogos(a);

    if (a._disponiveis.empty())
        return 1;
    for (size_t i = 0; i < std::min<size_t>(3, a._disponiveis.size()); ++i) {
        a._selecionar(a._disponiveis[i].caminho);
        a._adicionar_a_media();
    }
    a._selecionar(a._disponiveis[0].caminho);
    int n = 1;
    for (const auto* tabela : {&analisador::janela::App::BOTOES_INDIVIDUAL(), &analisador::janela::App::BOTOES_MEDIA()}) {
        for (const auto& b : *tabela) {
            a.findChild<QPushButton*>(QString::fromUtf8(b.manipulador))->click();
            QElapsedTimer media;
            media.start();
            while (a.calculando_media() && media.elapsed() < 60000)
                esperar(50);
            capturar(saida.filePath(QStringLiteral("%1_%2.png").arg(n++, 2, 10, QLatin1Char('0')).arg(QString::fromUtf8(b.manipulador))));
            fechar_dialogos(a);
        }
    }
    a.disparar_grafico("_grafico_individual");
    fechar_dialogos(a);
    a._toolbar->configure_subplots();
    capturar(saida.filePath(QStringLiteral("90_margens.png")));
    delete a._toolbar->dialogo_margens();

    for (const char* ext : {"png", "pdf", "svg"}) {
        const QString nome = saida.filePath(QStringLiteral("grafico.") + QString::fromLatin1(ext));
        a.escolher_nome_salvar = [nome] { return nome; };
        a._salvar();
    }
    capturar(saida.filePath(QStringLiteral("91_salvo.png")));
    fechar_dialogos(a);
    // The SVG drawn back by an independent reader, to look at.
    QSvgRenderer svg(saida.filePath(QStringLiteral("grafico.svg")));
    QImage img(svg.defaultSize(), QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    svg.render(&p);
    p.end();
    img.save(saida.filePath(QStringLiteral("grafico_svg.png")));
    // The banner as a newer published version would show it.
    a._mostrar_banner_update("9.0.1");
    capturar(saida.filePath(QStringLiteral("92_banner.png")));
    return 0;
}
