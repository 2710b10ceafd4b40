// A window that holds the two galleries on their own, for looking at them on
// a real X server and driving them with real input (the X walk test and
// screenshots). VT_FIGURAS_TRAVADAS lists picture paths (";"-separated)
// that count as used by a locked experiment.
#include <QApplication>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "telas/galerias/galeria_estimulos.h"
#include "telas/galerias/galeria_instrucoes.h"
#include "telas/i18n.h"

namespace gl = veltramond::telas::galerias;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    veltramond::telas::i18n::carregar("pt");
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
    abas->addTab(new gl::GaleriaEstimulos(abas, {}, 13, 11, 36, tela.height(), tela.width(), true), QStringLiteral("Figuras"));
    abas->addTab(new gl::GaleriaInstrucoes(abas, "Bem-vindo!\nLeia com aten\u00e7\u00e3o.", {}, 13, 11, 36, tela.height()),
                 QStringLiteral("Instru\u00e7\u00f5es"));
    if (qEnvironmentVariableIsSet("VT_ABA")) abas->setCurrentIndex(qEnvironmentVariableIntValue("VT_ABA"));
    lay->addWidget(abas);
    janela.setGeometry(0, 0, tela.width(), tela.height());
    janela.show();
    return app.exec();
}
