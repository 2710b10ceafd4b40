#include "telas/configuracoes/tela_tecnico.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <QCheckBox>
#include <QCursor>
#include <QEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "base/json_entrada.h"
#include "base/config_store.h"
#include "dados/pasta_csv.h"
#include "base/cores.h"
#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/comum/widgets_scroll.h"
#include "telas/comum/toque_unico.h"
#include "telas/comum/app_telas.h"
#include "telas/comum/seletor_arquivos.h"

namespace cor = veltramond::telas::comum::estilo::cor;
using veltramond::telas::comum::estilo::folha;

namespace estilo = veltramond::telas::comum::estilo;

namespace veltramond::telas::configuracoes {

using base::i18n::tq;

namespace {

const char* const BORDA_APAGADA = cor::borda_apagada;
const char* const BORDA_ACESA = cor::borda_acesa;

const char* const PROP_BORDA = "vt_cor_borda";

QString estilo_card(const std::string& borda)
{
    return QStringLiteral("QFrame#card_tecnico{background:%1;border:1px solid %2;border-radius:10px;}")
        .arg(estilo::css(cor::fundo_pagina), estilo::css(borda));
}

}  // namespace

std::function<std::string(QWidget*, const QString&, const QString&)> TelaTecnico::escolher_pasta_fn;
std::function<QPoint()> TelaTecnico::ponteiro_fn;

MedidasTecnico medidas_tecnico(int sw, int sh)
{
    MedidasTecnico m{};
    m.font_titulo = std::max(18, sh / 42);
    m.font_label = std::max(14, sh / 60);
    m.font_botao = std::max(13, sh / 65);
    m.font_small = std::max(12, sh / 68);
    m.btn_h = std::max(40, sh / 24);
    m.btn_w = std::max(180, sh / 7);
    m.wrap = std::max(200, sw / 5);
    m.gap = std::max(6, sw / 160);
    m.header_h = std::max(52, sh / 20);
    m.cell = std::max(7, m.font_titulo / 3);
    m.cell_gap = std::max(1, m.cell / 4);
    m.lado_scroll = std::max(20, sw / 40);
    m.margem_card = std::max(10, sh / 80);
    return m;
}

estilo::Botao botao_card(const MedidasTecnico& m, int largura, const char* cor, const char* hover, bool negrito)
{
    estilo::Botao b;
    b.largura = largura;
    b.altura = m.btn_h;
    b.fonte_px = m.font_botao;
    b.negrito = negrito;
    b.cor = cor;
    b.hover = hover;
    b.raio = m.btn_h / 4;
    return b;
}

TelaTecnico::TelaTecnico(comum::AppTelas* app_, const nlohmann::ordered_json& kwargs) : QFrame(app_), app(app_)
{
    setObjectName(QStringLiteral("TelaTecnico"));
    setStyleSheet(QStringLiteral("QFrame#TelaTecnico{background:%1;}").arg(estilo::css(cor::fundo_janela)));
    _origem = "perfil";
    if (kwargs.is_object()) {
        auto it = kwargs.find("origem");
        if (it != kwargs.end() && it->is_string()) _origem = it->get<std::string>();
    }
    _sh = app->sh();
    _sw = app->sw();
    _m = medidas_tecnico(_sw, _sh);
    _wrap = _m.wrap;

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    _montar_cabecalho(raiz);
    _montar_colunas(raiz);

    _eh_resp = app->eh_responsavel();
    _eh_tec = app->perfil() == "tecnico";

    _montar_card_update();
    _montar_card_modo();
    _montar_card_pasta_csv();
    _montar_card_analisador();
    _montar_card_senhas();
    _montar_card_instituicao();
    _montar_card_analytics();
    _montar_card_sessao();
    // Built here, packed at the foot of the update card.
    _montar_update_auto();
    _montar_card_email();
    _montar_card_seguranca();
    for (QWidget* col : {col_sistema, col_acesso, col_dados}) qobject_cast<QVBoxLayout*>(col->layout())->addStretch(1);

    _montar_rodape(raiz);

    app->bind_escape([this] { _voltar(); });
    _parar_hover = comum::utils::agendar_repetido(
        this, 80, [this] { _poll_hover(); }, 200);
    if (_origem == "perfil") {
        QPointer<TelaTecnico> eu(this);
        app->after(500, [eu] {
            if (eu) eu->_aviso_sync();
        });
    }
    // Scrolling moves cards under a still pointer: the next tick must test
    // every card again. Watched beside the area's own wheel handling.
    scroll->viewport()->installEventFilter(this);
}

TelaTecnico::~TelaTecnico() = default;

void TelaTecnico::_montar_cabecalho(QVBoxLayout* raiz)
{
    auto* header = estilo::quadro(this, cor::marca);
    header->setFixedHeight(_m.header_h);
    auto* h = new QHBoxLayout(header);
    const int lado_marca = std::max(16, _sw / 80);
    h->setContentsMargins(lado_marca, 0, 0, 0);
    h->setSpacing(0);

    h->addWidget(estilo::grade_marca(header, _m.cell, std::max(1, _m.cell / 5), _m.cell_gap / 2, cor::creme,
                                     cor::vinho),
                 0, Qt::AlignVCenter);
    h->addSpacing(std::max(8, _m.cell));
    h->addWidget(estilo::palavra_marca(header, _m.font_titulo, cor::creme), 0, Qt::AlignVCenter);
    h->addSpacing(lado_marca + 14);

    auto* sep = estilo::quadro(header, cor::ouro);
    sep->setFixedWidth(2);
    auto* sep_box = new QVBoxLayout;
    sep_box->setContentsMargins(0, 10, 0, 10);
    sep_box->addWidget(sep);
    h->addLayout(sep_box);
    h->addSpacing(14);

    h->addWidget(estilo::rotulo(header, tq("configuracoes.titulo"), _m.font_label, cor::ouro, true), 0,
                 Qt::AlignVCenter);
    h->addStretch(1);
    raiz->addWidget(header);
}

void TelaTecnico::_montar_colunas(QVBoxLayout* raiz)
{
    auto* caixa = new QVBoxLayout;
    caixa->setContentsMargins(_m.lado_scroll, 0, _m.lado_scroll, 8);
    scroll = new comum::utils::CTkScrollRapido(this);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    caixa->addWidget(scroll);
    raiz->addLayout(caixa, 1);

    auto* linha = new QHBoxLayout;
    linha->setContentsMargins(0, 0, 0, 0);
    linha->setSpacing(0);
    qobject_cast<QVBoxLayout*>(scroll->conteudo()->layout())->addLayout(linha);

    const std::pair<const char*, QWidget**> colunas[3] = {{"configuracoes.coluna_sistema", &col_sistema},
                                                          {"configuracoes.coluna_acesso", &col_acesso},
                                                          {"configuracoes.coluna_dados", &col_dados}};
    const std::pair<int, int> lados[3] = {{0, _m.gap}, {_m.gap, _m.gap}, {_m.gap, 0}};
    for (int i = 0; i < 3; ++i) {
        auto* col = new QWidget(scroll->conteudo());
        col->setObjectName(QStringLiteral("coluna_%1").arg(i));
        col->setAttribute(Qt::WA_TranslucentBackground);
        auto* v = new QVBoxLayout(col);
        v->setContentsMargins(lados[i].first, 0, lados[i].second, 0);
        v->setSpacing(0);
        auto* titulo = estilo::rotulo(col, tq(colunas[i].first).toUpper(), _m.font_small, cor::texto_desativado, true);
        titulo->setContentsMargins(4, 0, 4, 0);
        v->addWidget(titulo);
        v->addSpacing(std::max(4, _sh / 160));
        *colunas[i].second = col;
        linha->addWidget(col, 1);
    }
}

QFrame* TelaTecnico::_card(QWidget* parent, const QString& titulo)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("card_tecnico"));
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    _pintar_borda(card, false);
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* lbl = estilo::rotulo(card, titulo, _m.font_label, cor::texto, true);
    lbl->setObjectName(QStringLiteral("titulo_card"));
    lbl->setContentsMargins(14, 10, 14, 4);
    v->addWidget(lbl);

    auto* col = qobject_cast<QVBoxLayout*>(parent->layout());
    col->addWidget(card);
    col->addSpacing(_m.margem_card);
    _cards_hover.emplace_back(card);
    return card;
}

void TelaTecnico::_empacotar(QFrame* card, QWidget* w, int abaixo, bool esticar)
{
    auto* v = qobject_cast<QVBoxLayout*>(card->layout());
    auto* linha = new QHBoxLayout;
    linha->setContentsMargins(14, 0, 14, 0);
    linha->setSpacing(0);
    // A stretched widget with a maximum width keeps to the left: the spacer
    // only takes what the widget cannot.
    linha->addWidget(w, esticar ? 1 : 0);
    linha->addStretch(esticar ? 0 : 1);
    v->addLayout(linha);
    v->addSpacing(abaixo);
}

QLabel* TelaTecnico::_texto_card(QFrame* card, const QString& texto, int px, const char* cor, int abaixo, bool negrito)
{
    auto* lbl = estilo::rotulo(card, texto, px, cor, negrito);
    lbl->setWordWrap(true);
    lbl->setMaximumWidth(_wrap);
    _empacotar(card, lbl, abaixo, true);
    return lbl;
}

void TelaTecnico::_pintar_borda(QFrame* card, bool acesa)
{
    const std::string cor = acesa ? BORDA_ACESA : BORDA_APAGADA;
    card->setProperty(PROP_BORDA, QString::fromStdString(cor));
    card->setStyleSheet(estilo_card(cor));
}

std::string TelaTecnico::cor_borda(const QFrame* card) { return card->property(PROP_BORDA).toString().toStdString(); }

int TelaTecnico::_fit_btn_w(int width_min, const std::vector<QString>& labels, const QFont* font) const
{
    const QFont f = font ? *font : estilo::fonte(_m.font_botao);
    const QFontMetrics fm(f);
    int w = width_min;
    for (const auto& texto : labels) w = std::max(w, fm.horizontalAdvance(texto) + 30);
    return w;
}

void TelaTecnico::_poll_hover()
{
    try {
        const QPoint p = ponteiro_fn ? ponteiro_fn() : QCursor::pos();
        const int x = p.x();
        const int y = p.y();
        const bool moveu = _hover_last_ptr[0] != x || _hover_last_ptr[1] != y;
        _hover_last_ptr = {x, y};
        for (const auto& ref : _cards_hover) {
            try {
                QFrame* card = ref.data();
                if (!card) continue;
                auto ativo = _hover_active.find(card);
                const bool was_inside = ativo != _hover_active.end() && ativo->second;
                if (!moveu && !was_inside) continue;
                auto geo = _hover_geo.find(card);
                if (geo == _hover_geo.end()) {
                    if (card->width() <= 1) continue;
                    geo = _hover_geo.emplace(card, std::make_pair(card->width(), card->height())).first;
                }
                const auto [w, h] = geo->second;
                const QPoint c = card->mapToGlobal(QPoint(0, 0));
                const bool inside = c.x() <= x && x <= c.x() + w && c.y() <= y && y <= c.y() + h;
                if (inside != was_inside) {
                    _hover_active[card] = inside;
                    _pintar_borda(card, inside);
                }
            } catch (...) {
                // One card failing must not stop the others from being lit.
            }
        }
    } catch (...) {
        // The hover effect is cosmetic; it never stops the timer.
    }
}

bool TelaTecnico::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::Wheel && scroll && obj == scroll->viewport()) _hover_last_ptr[0].reset();
    // The help mark is a label: its left click arrives here.
    if (ev->type() == QEvent::MouseButtonPress && obj == _btn_ajuda_csv &&
        static_cast<QMouseEvent*>(ev)->button() == Qt::LeftButton) {
        _ajuda_pasta_csv();
        return true;
    }
    return QFrame::eventFilter(obj, ev);
}

void TelaTecnico::_montar_rodape(QVBoxLayout* raiz)
{
    auto* rodape = new QWidget(this);
    rodape->setAttribute(Qt::WA_TranslucentBackground);
    auto* h = new QHBoxLayout(rodape);
    const int alto = std::max(8, _sh / 80);
    h->setContentsMargins(_m.lado_scroll, alto, _m.lado_scroll, alto);
    const int altura = std::max(40, _sh / 24);
    estilo::Botao b;
    b.largura = std::max(140, _sh / 8);
    b.altura = altura;
    b.fonte_px = std::max(14, _sh / 55);
    b.negrito = true;
    b.cor = std::string(cor::fundo_destaque);
    b.hover = std::string(cor::neutro);
    b.raio = altura / 4;
    btn_voltar = estilo::botao(rodape, tq("comum.voltar"), b);
    btn_voltar->setObjectName(QStringLiteral("btn_voltar"));
    connect(btn_voltar, &QPushButton::clicked, this, [this] { _voltar(); });
    h->addWidget(btn_voltar);
    h->addStretch(1);
    raiz->addWidget(rodape);
}

void TelaTecnico::_voltar()
{
    _parar_jobs_tela();
    // navegar destroys this screen: copy what is needed first.
    comum::AppTelas* a = app;
    const std::string destino = _origem;
    a->navegar(destino);
}

void TelaTecnico::_cripto_parar_vigia()
{
    if (_job_cripto) comum::utils::after_cancel(_job_cripto);
    _job_cripto = 0;
}

void TelaTecnico::_parar_jobs_tela()
{
    _cripto_parar_vigia();
    if (_job_campi) comum::utils::after_cancel(_job_campi);
    _job_campi = 0;
}

// ---- window-mode card ------------------------------------------------------

std::string TelaTecnico::_ler_modo() const
{
    // Read straight from the file, so the card shows what the next start will use.
    try {
        std::ifstream in(base::config_store::caminho_config(), std::ios::binary);
        if (!in) return "tela_cheia";
        const auto cfg = base::json_entrada::ler_ou_lancar<nlohmann::json>(
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        if (!cfg.is_object()) return "tela_cheia";
        auto it = cfg.find("modo_janela");
        if (it == cfg.end()) return "tela_cheia";
        return it->is_string() ? it->get<std::string>() : it->dump();
    } catch (...) {
        return "tela_cheia";
    }
}

void TelaTecnico::_salvar_modo(const std::string& m) { base::config_store::atualizar({{"modo_janela", m}}); }

void TelaTecnico::_montar_card_modo()
{
    frame_modo = _card(col_sistema, tq("configuracoes.modo_janela_titulo"));
    auto* desc = estilo::rotulo(frame_modo, tq("configuracoes.modo_janela_descricao"), _m.font_small, cor::texto_mudo);
    _empacotar(frame_modo, desc, 8);
    lbl_modo_atual = estilo::rotulo(frame_modo, QString(), _m.font_small, cor::texto_mudo, true);
    _empacotar(frame_modo, lbl_modo_atual, 8);
    estilo::Botao b;
    b.largura = _m.btn_w + 60;
    b.altura = _m.btn_h;
    b.fonte_px = _m.font_botao;
    btn_modo = estilo::botao(frame_modo, QString(), b);
    btn_modo->setObjectName(QStringLiteral("btn_modo"));
    connect(btn_modo, &QPushButton::clicked, this, [this] {
        if (_acao_modo) _acao_modo();
    });
    comum::toque_unico::proteger(btn_modo, comum::toque_unico::Tipo::alterna);
    _empacotar(frame_modo, btn_modo, 12);
    _atualizar_modo_ui();
}

void TelaTecnico::_atualizar_modo_ui()
{
    const bool cheia = _ler_modo() == "tela_cheia";
    const QString nome = tq(cheia ? "configuracoes.modo_tela_cheia" : "configuracoes.modo_maximizado");
    lbl_modo_atual->setText(QStringLiteral("\u25CF ") + tq("configuracoes.modo_atual_label") + QLatin1Char(' ') + nome);
    const std::string cor = base::cores::cor(cheia ? "OK" : "INATIVO");
    lbl_modo_atual->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(estilo::css(cor)));
    estilo::Botao b;
    b.largura = _m.btn_w + 60;
    b.altura = _m.btn_h;
    b.fonte_px = _m.font_botao;
    b.cor = std::string(cheia ? cor::sucesso : cor::seguir);
    b.hover = std::string(cheia ? cor::sucesso_escuro : cor::seguir_escuro);
    btn_modo->setText(tq(cheia ? "configuracoes.mudar_para_janela" : "configuracoes.mudar_para_fullscreen"));
    estilo::pintar_botao(btn_modo, b);
    if (cheia)
        _acao_modo = [this] { _mudar_para_janela(); };
    else
        _acao_modo = [this] { _mudar_para_fullscreen(); };
}

void TelaTecnico::_mudar_para_janela()
{
    _salvar_modo("maximizado");
    app->ativar_modo_maximizado();
    _atualizar_modo_ui();
}

void TelaTecnico::_mudar_para_fullscreen()
{
    _salvar_modo("tela_cheia");
    app->ativar_modo_tela_cheia();
    _atualizar_modo_ui();
}

// ---- results-folder card -----------------------------------------------------

void TelaTecnico::_montar_card_pasta_csv()
{
    frame_csv = _card(col_sistema, tq("configuracoes.pasta_csv_titulo"));

    auto* linha_desc = new QWidget(frame_csv);
    linha_desc->setAttribute(Qt::WA_TranslucentBackground);
    auto* h = new QHBoxLayout(linha_desc);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    auto* desc = estilo::rotulo(linha_desc, tq("configuracoes.pasta_csv_descricao"), _m.font_small, cor::texto_mudo);
    h->addWidget(desc);
    h->addSpacing(8);
    _btn_ajuda_csv = new QLabel(QStringLiteral(" ? "), linha_desc);
    _btn_ajuda_csv->setObjectName(QStringLiteral("btn_ajuda_csv"));
    _btn_ajuda_csv->setTextFormat(Qt::PlainText);
    _btn_ajuda_csv->setFont(estilo::fonte(_m.font_small, true));
    _btn_ajuda_csv->setStyleSheet(
        folha("color:@info;background:%1;border-radius:4px;").arg(estilo::css(cor::fundo_destaque)));
    _btn_ajuda_csv->setCursor(Qt::PointingHandCursor);
    _btn_ajuda_csv->installEventFilter(this);
    h->addWidget(_btn_ajuda_csv);
    h->addStretch(1);
    _empacotar(frame_csv, linha_desc, 6, true);

    lbl_csv = _texto_card(frame_csv, QString::fromStdString(dados::pasta_csv::resolver()), _m.font_small, cor::destaque,
                          8, true);

    if (dados::pasta_csv::travada()) {
        // IT fixed the folder in the ini file, which wins at every start: a
        // change made here would not last, so none is offered.
        lbl_csv_travada =
            _texto_card(frame_csv, tq("configuracoes.pasta_csv_definida_ti"), _m.font_small, cor::texto_mudo, 12);
        return;
    }
    const QString texto = tq("configuracoes.pasta_csv_alterar");
    btn_csv_alterar =
        estilo::botao(frame_csv, texto, botao_card(_m, _fit_btn_w(_m.btn_w, {texto}), cor::botao, cor::botao_hover));
    btn_csv_alterar->setObjectName(QStringLiteral("btn_csv_alterar"));
    connect(btn_csv_alterar, &QPushButton::clicked, this, [this] { _alterar_pasta_csv(); });
    _empacotar(frame_csv, btn_csv_alterar, 12);
}

void TelaTecnico::_ajuda_pasta_csv() { comum::utils::dialogo_info(app, tq("configuracoes.pasta_csv_ajuda")); }

void TelaTecnico::_alterar_pasta_csv()
{
    const QString titulo = tq("configuracoes.pasta_csv_titulo");
    const QString inicio = QString::fromStdString(dados::pasta_csv::resolver());
    std::string escolhida;
    if (escolher_pasta_fn)
        escolhida = escolher_pasta_fn(app, titulo, inicio);
    else
        escolhida = comum::seletor_arquivos::pasta(app, titulo, inicio).toStdString();
    if (escolhida.empty()) return;
    if (dados::pasta_csv::definir(escolhida)) {
        lbl_csv->setText(QString::fromStdString(dados::pasta_csv::resolver()));
        return;
    }
    comum::utils::dialogo_erro(app, tq("primeira_execucao.pasta_nao_gravavel", {{"pasta", escolhida}}));
}

// ---- analysis-program release card ------------------------------------------

bool TelaTecnico::_ler_analisador_liberado() const
{
    // Only a stored true releases the program to students: anything else
    // (a text, a number, a damaged file) keeps it closed.
    try {
        std::ifstream in(base::config_store::caminho_config(), std::ios::binary);
        if (!in) return false;
        const auto cfg = base::json_entrada::ler_ou_lancar<nlohmann::json>(
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        if (!cfg.is_object()) return false;
        auto it = cfg.find("analisador_liberado_alunos");
        return it != cfg.end() && it->is_boolean() && it->get<bool>();
    } catch (...) {
        return false;
    }
}

void TelaTecnico::_salvar_analisador_liberado(bool v)
{
    base::config_store::atualizar({{"analisador_liberado_alunos", v}});
}

void TelaTecnico::_toggle_analisador() { _salvar_analisador_liberado(_sw_anal->isChecked()); }

QCheckBox* TelaTecnico::_switch(QWidget* pai, const QString& rotulo)
{
    const auto d = comum::utils::dims_switch(_sh);
    auto* sw = new QCheckBox(rotulo, pai);
    sw->setFont(estilo::fonte(_m.font_small));
    sw->setMinimumHeight(d.height);
    sw->setStyleSheet(
        QStringLiteral("QCheckBox{color:%1;background:transparent;spacing:8px;}"
                       "QCheckBox::indicator{width:%2px;height:%3px;border-radius:%4px;}"
                       "QCheckBox::indicator:unchecked{background:%5;}"
                       "QCheckBox::indicator:checked{background:%6;}"
                       "QCheckBox:disabled{color:%7;}")
            .arg(estilo::css(cor::texto))
            .arg(d.switch_width)
            .arg(d.switch_height)
            .arg(d.switch_height / 2)
            .arg(estilo::css(cor::botao_claro), estilo::css(cor::controle), estilo::css(cor::texto_apagado)));
    return sw;
}

void TelaTecnico::_montar_card_analisador()
{
    // The program's name is not translated.
    frame_analisador = _card(col_sistema, QStringLiteral("Analisador\nVeltramond"));
    _texto_card(frame_analisador, tq("configuracoes.analisador_descricao"), _m.font_small, cor::texto_mudo, 6);
    _sw_anal = _switch(frame_analisador, tq("configuracoes.analisador_liberar"));
    _sw_anal->setObjectName(QStringLiteral("sw_analisador"));
    _sw_anal->setChecked(_ler_analisador_liberado());
    connect(_sw_anal, &QCheckBox::toggled, this, [this] { _toggle_analisador(); });
    _empacotar(frame_analisador, _sw_anal, 4);
    // The card's lower edge keeps the same breathing room as the others.
    qobject_cast<QVBoxLayout*>(frame_analisador->layout())->addSpacing(8);
}

}  // namespace veltramond::telas::configuracoes

#include "moc_tela_tecnico.cpp"
