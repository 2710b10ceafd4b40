// Screenshot tool for looking at the window under a virtual display:
//   VELTRAMOND_CSV=<folder> xvfb-run -a -s "-screen 0 1920x1080x24" capturar_janela <out-folder>
// Loads the folder, draws every chart (individual, then averaged over the
// first three participants), grabs the screen after each one and exports the
// last chart as PNG, PDF and SVG. With VA_CAPTURA_EXTRA set it also opens
// the file dialogs and draws the files whose names it looks for in the
// folder ("unica_linha.csv", "cortado.csv", "longo.csv": a single row, a
// file cut short, one refused), each grabbed.
#include "janela/analisador.h"
#include "janela/idiomas.h"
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
#include <QTimer>

#include <cstdio>
#include <functional>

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
    for (QDialog* d : a.findChildren<QDialog*>(QStringLiteral("dialogo"), Qt::FindDirectChildrenOnly)) delete d;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    analisador::janela::instalar_textos_do_qt(analisador::janela::idioma());
    const QDir saida(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    QDir().mkpath(saida.path());
    const auto entradas = analisador::janela::ler_entradas_iniciais();
    analisador::janela::App a(entradas.pasta_csv, entradas.perfil);
    a.show();
    esperar(400);
    // The default folder loads on a worker: wait (bounded) for its files.
    QElapsedTimer carga;
    carga.start();
    while ((a.carregando() || a._todos_csvs.empty()) && carga.elapsed() < 60000) esperar(50);
    // No window manager under a bare virtual display: fill the screen as a
    // maximised window would.
    a.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    esperar(300);
    capturar(saida.filePath(QStringLiteral("00_inicial.png")));
    std::printf("figura %dx%d\n", a._fig->width(), a._fig->height());
    fechar_dialogos(a);

    if (a._disponiveis.empty()) return 1;
    for (size_t i = 0; i < std::min<size_t>(3, a._disponiveis.size()); ++i) {
        a._selecionar(a._disponiveis[i].caminho);
        a._adicionar_a_media();
    }
    a._selecionar(a._disponiveis[0].caminho);
    int n = 1;
    for (const auto* tabela :
         {&analisador::janela::App::BOTOES_INDIVIDUAL(), &analisador::janela::App::BOTOES_MEDIA()}) {
        for (const auto& b : *tabela) {
            a.findChild<QPushButton*>(QString::fromUtf8(b.manipulador))->click();
            QElapsedTimer media;
            media.start();
            while (a.calculando_media() && media.elapsed() < 60000) esperar(50);
            capturar(saida.filePath(
                QStringLiteral("%1_%2.png").arg(n++, 2, 10, QLatin1Char('0')).arg(QString::fromUtf8(b.manipulador))));
            fechar_dialogos(a);
        }
    }
    a.disparar_grafico("_grafico_individual");
    fechar_dialogos(a);
    if (qEnvironmentVariableIsSet("VA_CAPTURA_EXTRA")) {
        const auto caminho_de = [&](const char* nome) -> std::string {
            for (const auto& e : a._todos_csvs)
                if (e.nome == nome) return e.caminho;
            return {};
        };
        int k = 80;
        for (const char* nome : {"unica_linha.csv", "cortado.csv"}) {
            const std::string c = caminho_de(nome);
            if (c.empty()) continue;
            a._selecionar(c);
            a.disparar_grafico("_grafico_individual");
            capturar(saida.filePath(QStringLiteral("%1_%2.png").arg(k++).arg(QString::fromLatin1(nome))));
            fechar_dialogos(a);
        }
        // An average with a file cut short and a refused one: the status line's notes.
        a._para_media.clear();
        for (const char* nome : {"cortado.csv", "longo.csv"})
            if (const std::string c = caminho_de(nome); !c.empty()) a._para_media.push_back({nome, c});
        if (!a._disponiveis.empty()) a._para_media.push_back({a._disponiveis[0].nome, a._disponiveis[0].caminho});
        a._renderizar_media();
        a.disparar_grafico("_grafico_media");
        QElapsedTimer media;
        media.start();
        while (a.calculando_media() && media.elapsed() < 60000) esperar(50);
        capturar(saida.filePath(QStringLiteral("%1_media_com_notas.png").arg(k++)));
        fechar_dialogos(a);
        a.disparar_grafico("_grafico_acumulado_fase_media");
        while (a.calculando_media() && media.elapsed() < 60000) esperar(50);
        capturar(saida.filePath(QStringLiteral("%1_acumulado_fase_media.png").arg(k++)));
        fechar_dialogos(a);
        // The file dialogs, grabbed while open and then closed.
        const auto abrir = [&](const QString& arquivo, const std::function<void()>& chamar) {
            QTimer::singleShot(900, [arquivo] {
                capturar(arquivo);
                if (QWidget* w = QApplication::activeModalWidget()) w->close();
            });
            chamar();
        };
        abrir(saida.filePath(QStringLiteral("%1_dialogo_outro.png").arg(k++)), [&] { a.escolher_arquivos(); });
        abrir(saida.filePath(QStringLiteral("%1_dialogo_salvar.png").arg(k++)), [&] { a.escolher_nome_salvar(); });
        a._usar_pasta_padrao();
        capturar(saida.filePath(QStringLiteral("%1_pasta_padrao.png").arg(k++)));
        fechar_dialogos(a);
        a.disparar_grafico("_grafico_individual");
        fechar_dialogos(a);
    }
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
