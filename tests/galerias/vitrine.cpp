// A window that holds the two galleries on their own, for looking at them on
// a real X server and driving them with real input (the X walk test and
// screenshots). VT_FIGURAS_TRAVADAS lists picture paths (";"-separated)
// that count as used by a locked experiment.
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <QTabWidget>
#include <QVBoxLayout>

#include "telas/galerias/galeria_estimulos.h"
#include "telas/galerias/galeria_instrucoes.h"
#include "base/i18n.h"

namespace gl = veltramond::telas::galerias;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    veltramond::base::i18n::carregar("pt");
    const QString travadas = qEnvironmentVariable("VT_FIGURAS_TRAVADAS");
    gl::definir_fonte_uso([travadas] {
        gl::MapaUso mapa;
        for (const auto& p : travadas.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            mapa[gl::chave_uso(p.toStdString())] = {{"Experimento publicado"}, {"Experimento publicado"}, true};
        return mapa;
    });
    const QSize tela = app.primaryScreen()->size();
    QWidget janela;
    janela.setObjectName(QStringLiteral("vitrine"));
    janela.setStyleSheet(QStringLiteral("#vitrine { background:#1f1f1f; }"));
    auto* lay = new QVBoxLayout(&janela);
    auto* abas = new QTabWidget(&janela);
    abas->addTab(new gl::GaleriaEstimulos(abas, {}, 13, 11, 36, tela.height(), tela.width(), true),
                 QStringLiteral("Figuras"));
    abas->addTab(new gl::GaleriaInstrucoes(abas, "Bem-vindo!\nLeia com aten\u00e7\u00e3o.", {}, 13, 11, 36,
                                           tela.height()),
                 QStringLiteral("Instru\u00e7\u00f5es"));
    if (qEnvironmentVariableIsSet("VT_ABA")) abas->setCurrentIndex(qEnvironmentVariableIntValue("VT_ABA"));
    lay->addWidget(abas);
    janela.setGeometry(0, 0, tela.width(), tela.height());
    janela.show();

    // VT_BOTOES names a file where the visible buttons are listed every
    // 200 ms (text, object name, picture path, centre on screen), so that a
    // walk knows where to click and what has the keyboard.
    const QString arquivo = qEnvironmentVariable("VT_BOTOES");
    QTimer listar;
    QObject::connect(&listar, &QTimer::timeout, [arquivo] {
        QFile f(arquivo + QStringLiteral(".tmp"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
        QTextStream out(&f);
        for (QWidget* topo : QApplication::topLevelWidgets()) {
            if (!topo->isVisible()) continue;
            for (auto* b : topo->findChildren<QAbstractButton*>()) {
                if (!b->isVisible()) continue;
                const QPoint c = b->mapToGlobal(b->rect().center());
                out << b->text().replace(QLatin1Char('\n'), QLatin1Char(' ')) << '\t' << b->objectName() << '\t'
                    << b->property("_caminho_thumb").toString() << '\t' << c.x() << '\t' << c.y() << '\n';
            }
            // Labels too, as "#rotulo" lines, so a walk can read what is shown.
            for (auto* l : topo->findChildren<QLabel*>())
                if (l->isVisible() && !l->text().isEmpty())
                    out << l->text().replace(QLatin1Char('\n'), QLatin1Char(' ')) << "\t#rotulo\t\t0\t0\n";
        }
        // And the class of the widget that has the keyboard, as a "#foco"
        // line, so a walk types only once the right entry can take the keys.
        if (QWidget* f = QApplication::focusWidget(); f && f->isActiveWindow())
            out << f->metaObject()->className() << "\t#foco\t\t0\t0\n";
        f.close();
        QFile::remove(arquivo);
        QFile::rename(arquivo + QStringLiteral(".tmp"), arquivo);
    });
    if (!arquivo.isEmpty()) listar.start(200);
    return app.exec();
}
