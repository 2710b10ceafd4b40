/*
 * Lays out the instruction text of the experiment held by the application object, with one button
 * leading back and one leading on to "execucao". The constructor takes its data from app_, not
 * from its JSON argument, and either builds the widgets or, when there is no text, only schedules
 * the move to the session. Both buttons and the Escape key end in _continuar or _voltar, which
 * choose the next screen from the pre-test state kept in app_. The screen holds no session state
 * of its own.
 */
#include "telas/execucao/tela_instrucoes.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "sessao/esquemas.h"
#include "telas/comum/app_telas.h"
#include "telas/comum/estilo.h"
#include "base/i18n.h"
#include "telas/comum/toque_unico.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::execucao {

using comum::estilo::css;
using comum::estilo::fonte;
using Json = nlohmann::ordered_json;

// Walks from line break to line break and cuts at the 25th. Text with fewer than 25 breaks comes
// back whole after trimming, so blank lines at either end do not use up the limit.
std::string TelaInstrucoes::texto_exibido(const std::string& instrucoes)
{
    const std::string s = sessao::aparar(instrucoes);
    std::size_t pos = 0;
    for (int linha = 0; linha < 25; ++linha) {
        pos = s.find('\n', pos);
        if (pos == std::string::npos) return s;
        if (linha < 24) ++pos;
    }
    return s.substr(0, pos);
}

TelaInstrucoes::TelaInstrucoes(comum::AppTelas* app, const nlohmann::ordered_json&) : QFrame(app->janela()), app_(app)
{
    setObjectName(QStringLiteral("TelaInstrucoes"));
    setStyleSheet(QStringLiteral("#TelaInstrucoes{background:%1;}").arg(css(cor::fundo_janela)));
    // A missing experiment, or one that is not a JSON object, becomes an empty object, so the
    // field lookups below have something to read and the screen takes the path without
    // instructions.
    Json exp = app_->experimento().value_or(Json::object());
    if (!exp.is_object()) exp = Json::object();
    const std::string instrucoes = sessao::aparar(sessao::texto_de(sessao::campo(exp, "instrucoes")));
    if (instrucoes.empty()) {
        // No instructions: straight on to the session.
        comum::AppTelas* a = app_;
        // Waits for the next turn of the event loop, so navigation does not start inside this
        // constructor. With this as context, the call is dropped if the screen is destroyed first.
        // On this path the label and button pointers stay null and Escape is not bound here.
        QTimer::singleShot(0, this, [a]() { a->navegar("execucao", Json::object()); });
        return;
    }
    std::string nome = sessao::texto_de(sessao::campo(exp, "nome_exibido"));
    // The display name wins, then "nome". The fixed word appears only when the "nome" key is
    // absent, not when its text is empty.
    if (nome.empty()) nome = exp.contains("nome") ? sessao::texto_de(exp["nome"]) : "Experimento";

    const int sw = app_->sw(), sh = app_->sh();
    // Sizes follow the screen height, with lower limits for small screens. At 1920x1080 the title
    // font is 28, the buttons are 180 by 54 and the text column is 800 wide; at a width of 800 the
    // column shrinks to 700.
    const int f_tit = std::max(20, sh / 38), f_nome = std::max(14, sh / 58), f_txt = std::max(14, sh / 55),
              f_btn = std::max(14, sh / 55), bh = std::max(44, sh / 20), bw = std::max(180, sh / 6),
              larg = std::min(800, sw - 100);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* titulo = new QLabel(base::i18n::tq("instrucoes.titulo"), this);
    titulo->setFont(fonte(f_tit, true));
    titulo->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(css(cor::texto)));
    v->addSpacing(sh / 30);
    v->addWidget(titulo, 0, Qt::AlignHCenter);
    v->addSpacing(2);
    auto* lbl_nome = new QLabel(QString::fromStdString(nome), this);
    // Plain text keeps Qt from detecting markup in a name that contains tags; they show as typed.
    // The instruction label does the same.
    lbl_nome->setTextFormat(Qt::PlainText);
    lbl_nome->setFont(fonte(f_nome));
    lbl_nome->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(css(cor::texto_mudo)));
    v->addWidget(lbl_nome, 0, Qt::AlignHCenter);
    v->addSpacing(sh / 40);

    auto* area = new QFrame(this);
    area->setObjectName(QStringLiteral("areaTexto"));
    area->setStyleSheet(QStringLiteral("#areaTexto{background:%1;border-radius:8px;}").arg(css(cor::fundo_painel)));
    auto* va = new QVBoxLayout(area);
    va->setContentsMargins(16, 14, 16, 14);
    lbl_texto = new QLabel(QString::fromStdString(texto_exibido(instrucoes)), area);
    lbl_texto->setTextFormat(Qt::PlainText);
    lbl_texto->setWordWrap(true);
    lbl_texto->setFont(fonte(f_txt));
    // The 40 pixels cover the panel's 16-pixel margins on both sides and leave 8 spare.
    lbl_texto->setMaximumWidth(larg - 40);
    lbl_texto->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbl_texto->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(css(cor::texto)));
    // No alignment flag on the item: a wrapped label placed with one is laid
    // out at its narrow size hint and shows a single line. The stretch beside
    // it keeps the text at the left when the area is wider than the wrap width.
    auto* linha = new QHBoxLayout();
    linha->setContentsMargins(0, 0, 0, 0);
    linha->addWidget(lbl_texto, 1);
    linha->addStretch(0);
    va->addLayout(linha);
    auto* ha = new QHBoxLayout();
    // Centres the column by equal side margins: (1920 - 800) / 2 = 560. On narrow windows the
    // margin does not fall below 20.
    const int margem = std::max(20, (sw - larg) / 2);
    ha->setContentsMargins(margem, 0, margem, 0);
    ha->addWidget(area);
    v->addLayout(ha);
    v->addSpacing(sh / 15);
    v->addStretch(1);

    auto* barra = new QFrame(this);
    barra->setObjectName(QStringLiteral("barra"));
    barra->setStyleSheet(QStringLiteral("#barra{background:%1;}").arg(css(cor::fundo_recuado)));
    auto* hb = new QHBoxLayout(barra);
    const int px = std::max(20, sw / 40), py = std::max(12, sh / 60);
    hb->setContentsMargins(px, py, px, py);
    btn_voltar = new QPushButton(base::i18n::tq("comum.voltar"), barra);
    btn_voltar->setObjectName(QStringLiteral("btn_voltar"));
    btn_voltar->setFont(fonte(f_btn));
    btn_voltar->setStyleSheet(comum::estilo::estilo_botao(cor::botao, cor::botao_hover, bh / 4));
    btn_continuar = new QPushButton(base::i18n::tq("comum.continuar"), barra);
    btn_continuar->setObjectName(QStringLiteral("btn_continuar"));
    btn_continuar->setFont(fonte(f_btn, true));
    btn_continuar->setStyleSheet(comum::estilo::estilo_botao(cor::seguir, cor::seguir_escuro, bh / 4));
    for (auto* b : {btn_voltar, btn_continuar}) {
        b->setFixedSize(bw, bh);
        comum::toque_unico::proteger(b);
    }
    hb->addWidget(btn_voltar);
    hb->addStretch(1);
    hb->addWidget(btn_continuar);
    v->addWidget(barra);
    connect(btn_voltar, &QPushButton::clicked, this, [this]() { _voltar(); });
    connect(btn_continuar, &QPushButton::clicked, this, [this]() { _continuar(); });
    // The handler is handed to the application and may outlive this screen. The QPointer turns
    // null when the screen is destroyed, so a late Escape does nothing.
    QPointer<TelaInstrucoes> eu(this);
    app_->bind_escape([eu]() {
        if (eu) eu->_voltar();
    });
}

void TelaInstrucoes::_continuar()
{
    // Outside a pre-test the origin is recorded as "selecao" before leaving; a pre-test keeps the
    // origin it already has.
    if (!app_->pre_teste()) app_->definir_pre_teste_origem("selecao");
    app_->navegar("execucao", Json::object());
}

void TelaInstrucoes::_voltar()
{
    if (!app_->pre_teste()) {
        app_->navegar("selecao", Json::object());
        return;
    }
    // In a pre-test the way back depends on where it was started, and the origin doubles as the
    // screen name to navigate to. The editor alone also gets the experiment as an argument, null
    // if there is none.
    const std::string origem = app_->pre_teste_origem("experimentos");
    if (origem == "editor")
        app_->navegar("editor", Json{{"experimento", app_->experimento().value_or(Json())}});
    else
        app_->navegar(origem, Json::object());
}

}  // namespace veltramond::telas::execucao

#include "moc_tela_instrucoes.cpp"
