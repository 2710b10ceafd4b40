// The profile-password card: one button per staff profile, each opening the
// shared password form.
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "telas/configuracoes/form_senha.h"
#include "telas/configuracoes/nucleo.h"
#include "telas/configuracoes/tela_tecnico.h"
#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/comum/app_telas.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace estilo = veltramond::telas::comum::estilo;

namespace veltramond::telas::configuracoes {

using base::i18n::tq;

// Lays out a row with the profile buttons stacked on the left and a wrapped note on the right. The
// buttons differ only in the profile name they hand to _form_senha.
void TelaTecnico::_montar_card_senhas()
{
    frame_senhas = _card(col_acesso, tq("experimentos.alterar_senha"));
    _empacotar(frame_senhas, estilo::rotulo(frame_senhas, tq("senha.escolher_perfil"), _m.font_small, cor::texto_mudo),
               8);

    auto* linha = new QWidget(frame_senhas);
    linha->setAttribute(Qt::WA_TranslucentBackground);
    auto* h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    auto* col_botoes = new QWidget(linha);
    col_botoes->setAttribute(Qt::WA_TranslucentBackground);
    auto* vb = new QVBoxLayout(col_botoes);
    vb->setContentsMargins(0, 0, 0, 0);
    vb->setSpacing(6);

    // Each pair holds a translation key for the button's text and the internal profile name used
    // for the object name and the form.
    const std::pair<const char*, const char*> perfis[] = {{"perfil.tecnico", "tecnico"},
                                                          {"perfil.professor", "professor"},
                                                          {"perfil.pesquisador", "pesquisador"}};
    const QFont fonte = estilo::fonte(_m.font_botao);
    std::vector<QString> textos;
    // Filled in the order of perfis, because the loop below uses one index for both.
    for (const auto& [k, p] : perfis) textos.push_back(tq(k));
    // One width is computed from all three translated texts in the button font, so the stacked
    // buttons line up in each language.
    const int largura = _fit_btn_w(_m.btn_w + 20, textos, &fonte);
    const estilo::Botao b = botao_card(_m, largura, cor::neutro, cor::neutro_escuro);
    // Emptied first, so that building the card again does not leave pointers to earlier buttons in
    // the list.
    _btns_senha.clear();
    for (std::size_t i = 0; i < std::size(perfis); ++i) {
        const std::string perfil = perfis[i].second;
        auto* btn = estilo::botao(col_botoes, textos[i], b);
        btn->setObjectName(QStringLiteral("btn_senha_") + QString::fromStdString(perfil));
        // Whether the current password is required is decided at the click, from the session at
        // that moment, not when the card is built.
        connect(btn, &QPushButton::clicked, this,
                [this, perfil] { _form_senha(perfil, configuracoes::requer_senha_atual(perfil, app->sessao())); });
        vb->addWidget(btn);
        _btns_senha.push_back(btn);
    }
    h->addWidget(col_botoes, 0, Qt::AlignTop);
    h->addSpacing(16);
    auto* nota = estilo::rotulo(linha, tq("senha.aviso_responsavel_tecnico"), std::max(11, _m.font_small - 1),
                                cor::texto_apagado);
    // Wrapping together with the maximum width makes the note grow downwards beside the buttons
    // instead of widening the card.
    nota->setWordWrap(true);
    nota->setMaximumWidth(_m.btn_w + 80);
    nota->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    h->addWidget(nota, 0, Qt::AlignTop);
    h->addStretch(1);
    _empacotar(frame_senhas, linha, 4, true);
    // Relies on _card having given the frame a QVBoxLayout; with another layout type the cast
    // yields null.
    qobject_cast<QVBoxLayout*>(frame_senhas->layout())->addSpacing(8);
}

void TelaTecnico::_form_senha(const std::string& perfil_alvo, bool requer_senha_atual)
{
    configuracoes::FormSenha::abrir(app, perfil_alvo, requer_senha_atual);
}

}  // namespace veltramond::telas::configuracoes
