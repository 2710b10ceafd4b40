/*
 * Builds a plain substitute for a screen: a title made from the screen's name, a notice and one
 * button. The button and the Escape key carry out the same action, chosen once from the name. For
 * most names that is navigating to "perfil"; for "perfil" itself it is the application's closing
 * confirmation, because navigating there would lead back to the failed screen.
 */
#include "telas/perfil/tela_placeholder.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/comum/app_telas.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace estilo = veltramond::telas::comum::estilo;

namespace veltramond::telas::perfil {

// The last argument is accepted but not used, so parameters meant for the real screen have no
// effect here.
TelaPlaceholder::TelaPlaceholder(comum::AppTelas* app_, const std::string& nome, const nlohmann::ordered_json&)
    : QFrame(app_), app(app_), nome_tela(nome)
{
    using base::i18n::tq;
    setObjectName(QStringLiteral("TelaPlaceholder"));
    // Selecting by object name keeps the background from spreading to child frames.
    setStyleSheet(QStringLiteral("QFrame#TelaPlaceholder{background:%1;}").arg(estilo::css(cor::fundo_janela)));
    setAutoFillBackground(true);
    const int sh = app->sh();
    auto* v = new QVBoxLayout(this);
    v->addStretch(1);
    // The name completes a translation key, so each screen name needs an "app.tela_" entry:
    // "perfil" looks up "app.tela_perfil".
    QLabel* titulo = estilo::rotulo(this, tq("app.tela_" + nome), std::max(22, sh / 36), cor::texto_forte, true);
    v->addWidget(titulo, 0, Qt::AlignHCenter);
    v->addSpacing(12);
    v->addWidget(estilo::rotulo(this, tq("app.tela_indisponivel"), std::max(14, sh / 60), cor::texto_suave), 0,
                 Qt::AlignHCenter);
    v->addSpacing(28);
    estilo::Botao b;
    b.largura = std::max(180, sh / 6);
    b.altura = std::max(40, sh / 24);
    b.fonte_px = std::max(13, sh / 65);
    b.raio = b.altura / 4;
    b.cor = std::string(cor::marca);
    b.hover = std::string(cor::marca_funda);
    // The profile screen is the way back; if that is the screen that failed,
    // quitting is the only way left.
    const bool sem_volta = nome == "perfil";
    QPushButton* voltar = estilo::botao(this, tq(sem_volta ? "perfil.encerrar" : "comum.voltar"), b);
    voltar->setObjectName(QStringLiteral("btn_voltar"));
    comum::AppTelas* a = app;
    connect(voltar, &QPushButton::clicked, this, [a, sem_volta] {
        if (sem_volta)
            a->confirmar_fechar();
        else
            a->navegar("perfil");
    });
    v->addWidget(voltar, 0, Qt::AlignHCenter);
    v->addStretch(1);
    app->bind_escape([a, sem_volta] {
        if (sem_volta)
            a->confirmar_fechar();
        else
            a->navegar("perfil");
    });
}

}  // namespace veltramond::telas::perfil

#include "moc_tela_placeholder.cpp"
