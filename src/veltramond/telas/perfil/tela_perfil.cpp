/*
 * Builds the screen where the user picks a profile, and sends the application on to the login or
 * the identification screen. The constructor derives its measurements from the screen size and
 * stacks header, panels and footer in one vertical layout, while the corner cluster lies outside
 * that layout and is positioned by hand. The profile buttons and the technician's button all end
 * in _selecionar, which records the choice in the app before navigating. A repeating poll compares
 * the pointer with the two panels and recolours their borders. The update notice can arrive after
 * the screen is up, so the cluster is placed again when its text changes.
 */
#include "telas/perfil/tela_perfil.h"

#include <algorithm>

#include <QBoxLayout>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "arranque/arranque.h"
#include "base/cores.h"
#include "base/i18n.h"
#include "telas/comum/i18n_seletor.h"
#include "telas/comum/estilo.h"
#include "telas/comum/utils.h"
#include "telas/comum/app_telas.h"
#include "telas/comum/em_fundo.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace estilo = veltramond::telas::comum::estilo;

namespace veltramond::telas::perfil {

namespace {

// One profile button: chave is the translation key of its text, codigo the value handed to
// _selecionar. A new codigo must also be considered in ambiente_do_perfil and proxima_tela, where
// an unlisted one silently takes the fallback.
struct Perfil {
    const char* chave;
    const char* codigo;
    const char* cor;
    const char* hover;
};
// One panel and its two profiles. cor_ghost is the border at rest and cor_glow the border while
// the pointer is inside; cor_cab is passed along again at each border change.
struct Ambiente {
    const char* titulo;
    const char* cor_cab;
    const char* cor_ghost;
    const char* cor_glow;
    Perfil perfis[2];
};
// The order matters: panels are built left to right from it, and _poll_paineis takes the first
// panel to be entry 0 and the other to be entry 1.
const Ambiente AMBIENTES[2] = {
    {"perfil.aula",
     cor::marca,
     cor::aula_fantasma,
     cor::aula_brilho,
     {{"perfil.aluno", "aluno", cor::perfil_aluno, cor::marca},
      {"perfil.professor", "professor", cor::perfil_professor, cor::perfil_professor_escuro}}},
    {"perfil.pesquisa",
     cor::pesquisa_cabecalho,
     cor::pesquisa_fantasma,
     cor::ouro,
     {{"perfil.participante", "participante", cor::perfil_participante, cor::perfil_participante_escuro},
      {"perfil.pesquisador", "pesquisador", cor::perfil_pesquisador, cor::perfil_pesquisador_escuro}}},
};

}  // namespace

// Derives the sizes from the screen, by integer division with a floor on nearly all of them. For
// 1920 x 1080, font_marca is 36, btn_height 108, btn_width 360 and sep_w 9. At a height of 768,
// btn_width would be 256 and is raised to 280.
MedidasPerfil medidas_perfil(int sw, int sh)
{
    MedidasPerfil m{};
    m.font_marca = std::max(26, sh / 30);
    m.font_amb = std::max(15, sh / 52);
    m.font_botao = std::max(18, sh / 40);
    m.btn_height = std::max(70, sh / 10);
    m.btn_width = std::max(280, sh / 3);
    m.pad_botoes = std::max(12, sh / 80);
    m.painel_pad = std::max(24, sh / 35);
    m.sep_w = std::max(6, sw / 200);
    // Depends on font_marca, so it must come after it, and gap after cell: 36 gives cell 12 and
    // gap 3. h_tec depends on font_tec in the same way.
    m.cell = std::max(7, m.font_marca / 3);
    m.gap = std::max(1, m.cell / 4);
    m.font_tec = std::max(11, sh / 75);
    m.h_tec = std::max(26, 2 * m.font_tec);
    m.header_h = std::max(68, sh / 15);
    // The one measure without a floor: it shrinks with the screen, leaving the room to the panels.
    m.margem_painel = sh / 10;
    m.sep_margem = std::max(48, sw / 28);
    m.titulo_top = std::max(10, sh / 80);
    m.titulo_bottom = std::max(8, sh / 90);
    m.botoes_pad = std::max(8, sh / 96);
    m.rodape_padx = std::max(20, sh / 40);
    m.rodape_pady = std::max(12, sh / 60);
    m.sair_font = std::max(19, sh / 47);
    // Multiplying first keeps the precision of the integer division. A height of 1440 gives 4320 /
    // 20 = 216; up to 1200 the floor of 180 holds.
    m.sair_w = std::max(180, (3 * sh) / 20);
    m.sair_h = std::max(48, sh / 20);
    return m;
}

std::string ambiente_do_perfil(const std::string& perfil)
{
    // Any code not listed, a misspelt one included, counts as "pesquisa".
    return (perfil == "professor" || perfil == "aluno" || perfil == "tecnico") ? "aula" : "pesquisa";
}

std::string proxima_tela(const std::string& perfil)
{
    // "aluno" and "participante" go to "identificacao", and so does any code not listed.
    return (perfil == "professor" || perfil == "pesquisador" || perfil == "tecnico") ? "login" : "identificacao";
}

TelaPerfil::TelaPerfil(comum::AppTelas* app_, const nlohmann::ordered_json&) : QFrame(app_), app(app_)
{
    const int sw = app->sw();
    const int sh = app->sh();
    _m = medidas_perfil(sw, sh);
    setObjectName(QStringLiteral("TelaPerfil"));
    // The selector names this object, so the background does not spread to the child frames, which
    // are QFrames too.
    setStyleSheet(QStringLiteral("QFrame#TelaPerfil{background:%1;}").arg(estilo::css(cor::fundo_janela)));
    setAutoFillBackground(true);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    _por_cabecalho(v);
    _por_paineis(v);
    _por_rodape(v);

    // Hover of the panels: pointer polling, no enter/leave bindings.
    comum::utils::agendar_repetido(
        this, 80, [this] { _poll_paineis(); }, 200);

    // Must come before _pedir_aviso_update, which may write to the notice label at once, and that
    // label is created here.
    _por_canto(sh);
    _pedir_aviso_update();

    app->bind_escape([a = app] { a->confirmar_fechar(); });
}

// Header: brand grid and wordmark, centred in a navy band of fixed height.
void TelaPerfil::_por_cabecalho(QVBoxLayout* v)
{
    QFrame* header = estilo::quadro(this, cor::marca);
    header->setFixedHeight(_m.header_h);
    auto* hh = new QHBoxLayout(header);
    hh->setContentsMargins(0, 0, 0, 0);
    hh->addStretch(1);
    // Both values are derived from the cell and gap: for cell 12 and gap 3 they are 12 / 5 = 2 and
    // 3 / 2 = 1.
    hh->addWidget(estilo::grade_marca(header, _m.cell, std::max(1, _m.cell / 5), _m.gap / 2, cor::creme), 0,
                  Qt::AlignVCenter);
    hh->addSpacing(std::max(8, _m.cell));
    hh->addWidget(estilo::palavra_marca(header, _m.font_marca, cor::creme), 0, Qt::AlignVCenter);
    hh->addStretch(1);
    v->addWidget(header);
}

// The class and research panels, each with its two profiles, and the line between them.
void TelaPerfil::_por_paineis(QVBoxLayout* v)
{
    using base::i18n::tq;
    v->addSpacing(_m.margem_painel);
    auto* linha = new QHBoxLayout();
    linha->setSpacing(0);
    linha->addStretch(1);
    for (int i = 0; i < 2; ++i) {
        const Ambiente& a = AMBIENTES[i];
        QFrame* painel = estilo::quadro(this, a.cor_cab, 20, 2, a.cor_ghost);
        // Appended in the order of AMBIENTES, which _poll_paineis relies on when it picks a
        // panel's colours.
        _paineis_hover.emplace_back(painel, a.cor_ghost, a.cor_glow);
        // Starts as outside, matching the resting border just drawn, so the first poll repaints
        // only if the pointer is already over the panel.
        _active_map[painel] = false;
        auto* vp = new QVBoxLayout(painel);
        vp->setContentsMargins(2, _m.titulo_top, 2, 0);
        vp->setSpacing(0);
        vp->addWidget(estilo::rotulo(painel, tq(a.titulo), _m.font_amb, cor::texto_forte, true), 0, Qt::AlignHCenter);
        vp->addSpacing(_m.titulo_bottom);
        QFrame* botoes = estilo::quadro(painel, cor::fundo_cartao, 14);
        auto* vb = new QVBoxLayout(botoes);
        vb->setContentsMargins(_m.painel_pad, _m.pad_botoes, _m.painel_pad, _m.pad_botoes);
        vb->setSpacing(2 * _m.pad_botoes);
        for (const Perfil& p : a.perfis) {
            estilo::Botao b;
            b.largura = _m.btn_width;
            b.altura = _m.btn_height;
            b.fonte_px = _m.font_botao;
            b.negrito = true;
            b.cor = p.cor;
            b.hover = p.hover;
            b.raio = _m.btn_height / 4;
            QPushButton* btn = estilo::botao(botoes, tq(p.chave), b);
            // The code serves three times: captured by the click handler, as the key in _botoes
            // and in the object name, where "aluno" becomes "btn_aluno".
            const std::string codigo = p.codigo;
            connect(btn, &QPushButton::clicked, this, [this, codigo] { _selecionar(codigo); });
            btn->setObjectName(QString::fromStdString("btn_" + codigo));
            _botoes[codigo] = btn;
            vb->addWidget(btn);
        }
        auto* hb = new QHBoxLayout();
        hb->setContentsMargins(_m.botoes_pad, 0, _m.botoes_pad, _m.botoes_pad);
        hb->addWidget(botoes);
        vp->addLayout(hb);
        linha->addWidget(painel);
        // The separator goes in after the first panel only, with the same space on both sides.
        if (i == 0) {
            linha->addSpacing(_m.sep_margem);
            QFrame* sep = estilo::quadro(this, cor::botao);
            sep->setFixedWidth(_m.sep_w);
            linha->addWidget(sep);
            linha->addSpacing(_m.sep_margem);
        }
    }
    // Pairs with the stretch added before the panels, which keeps the group centred.
    linha->addStretch(1);
    v->addLayout(linha);
    v->addStretch(1);
}

// Footer with the quit button on its left.
void TelaPerfil::_por_rodape(QVBoxLayout* v)
{
    using base::i18n::tq;
    auto* rodape = new QHBoxLayout();
    rodape->setContentsMargins(_m.rodape_padx, _m.rodape_pady, _m.rodape_padx, _m.rodape_pady);
    estilo::Botao bs;
    bs.largura = _m.sair_w;
    bs.altura = _m.sair_h;
    bs.fonte_px = _m.sair_font;
    bs.cor = std::string(cor::fundo_destaque);
    bs.hover = std::string(cor::perigo);
    bs.raio = _m.sair_h / 4;
    _btn_sair = estilo::botao(this, tq("perfil.encerrar"), bs);
    _btn_sair->setObjectName(QStringLiteral("btn_sair"));
    connect(_btn_sair, &QPushButton::clicked, this, [this] { app->confirmar_fechar(); });
    rodape->addWidget(_btn_sair);
    rodape->addStretch(1);
    v->addLayout(rodape);
}

// Bottom-right cluster around the language selector: the technician's access,
// the update notice, colour vision and About.
void TelaPerfil::_por_canto(int sh)
{
    using base::i18n::tq;
    // The selector may be null. The buttons then become children of the screen itself and are put
    // in no layout, so every later use of _seletor or caixa is guarded.
    _seletor = comum::i18n::criar_seletor(this, app, _m.font_tec);
    auto* caixa = _seletor ? qobject_cast<QBoxLayout*>(_seletor->layout()) : nullptr;
    estilo::Botao bt;
    bt.largura = std::max(150, sh / 6);
    bt.altura = _m.h_tec;
    bt.fonte_px = _m.font_tec;
    bt.cor = std::string(cor::vinho);
    bt.hover = std::string(cor::vinho_escuro);
    bt.raio = _m.h_tec / 4;
    // As children of the selector, the buttons move with it when _posicionar_seletor places it.
    _btn_tec = estilo::botao(_seletor ? static_cast<QWidget*>(_seletor) : this, tq("perfil.tecnico"), bt);
    _btn_tec->setObjectName(QStringLiteral("btn_tecnico"));
    connect(_btn_tec, &QPushButton::clicked, this, [this] { _selecionar("tecnico"); });
    // Created empty; _mostrar_aviso_update fills it once a newer version is known.
    _lbl_upd = estilo::rotulo(_seletor ? static_cast<QWidget*>(_seletor) : this, QString(), _m.font_tec,
                              base::cores::cor("ATENCAO"), true);
    _lbl_upd->setObjectName(QStringLiteral("lbl_upd"));
    estilo::Botao bsob = bt;
    bsob.largura = std::max(80, sh / 10);
    bsob.cor = std::string(cor::botao);
    bsob.hover = std::string(cor::botao_hover_suave);
    _btn_sobre = estilo::botao(_seletor ? static_cast<QWidget*>(_seletor) : this, tq("perfil.sobre"), bsob);
    _btn_sobre->setObjectName(QStringLiteral("btn_sobre"));
    connect(_btn_sobre, &QPushButton::clicked, this, [this] { _abrir_sobre(); });
    estilo::Botao bd = bsob;
    bd.largura = std::max(90, sh / 11);
    // A colour vision profile other than the default gives the button a different colour, so the
    // user can see that one is active.
    if (base::cores::perfil_atual() != base::cores::PADRAO) {
        bd.cor = base::cores::cor("OK");
        bd.hover = std::string(cor::destaque_escuro);
    }
    _btn_dalt = estilo::botao(_seletor ? static_cast<QWidget*>(_seletor) : this, tq("perfil.daltonismo_botao"), bd);
    _btn_dalt->setObjectName(QStringLiteral("btn_daltonismo"));
    connect(_btn_dalt, &QPushButton::clicked, this, [this] { _abrir_seletor_daltonismo(); });
    if (caixa) {
        // Spacings count as items, hence the indices 0 to 3: technician, gap, notice, gap, then
        // whatever the selector already held. The other two buttons are appended after that.
        caixa->insertWidget(0, _btn_tec);
        caixa->insertSpacing(1, 10);
        caixa->insertWidget(2, _lbl_upd);
        caixa->insertSpacing(3, 8);
        caixa->addSpacing(8);
        caixa->addWidget(_btn_dalt);
        caixa->addSpacing(8);
        caixa->addWidget(_btn_sobre);
    }
    _posicionar_seletor();
}

// Update notice: a known newer version at once, else ask the check.
void TelaPerfil::_pedir_aviso_update()
{
    const auto info = app->info_update();
    if (!info.is_null()) {
        _mostrar_aviso_update(arranque::texto_de(info, "versao_atual"));
    } else {
        // The answer may come after the user has left this screen. The QPointer turns null when
        // the screen is destroyed, where a captured this would dangle.
        QPointer<TelaPerfil> eu(this);
        app->verificar_update([eu](const nlohmann::ordered_json& r) {
            // A null answer means there is nothing to announce, and the label stays empty.
            if (r.is_null()) return;
            const std::string versao = arranque::texto_de(r, "versao_atual");
            comum::entregar(eu, [eu, versao] { eu->_mostrar_aviso_update(versao); });
        });
    }
}

TelaPerfil::~TelaPerfil() = default;

void TelaPerfil::_mostrar_aviso_update(const std::string& versao)
{
    _lbl_upd->setText(base::i18n::tq("perfil.update_disponivel", {{"versao", versao}}));
    // The row grows leftwards with the notice: place it again or the notice
    // is squeezed under the buttons beside it.
    _posicionar_seletor();
}

void TelaPerfil::_posicionar_seletor()
{
    if (!_seletor) return;
    // The size must be brought up to date first, because the position is worked out from it. With
    // a screen 1920 wide, a cluster 600 wide and font_tec 14, x is 1920 - 600 - 14 = 1306.
    _seletor->adjustSize();
    const int dx = std::max(12, _m.font_tec);
    const int dy = std::max(10, _m.font_tec);
    _seletor->move(width() - _seletor->width() - dx, height() - _seletor->height() - dy);
    // The cluster shares the bottom of the screen with the footer, so it is kept on top to stay
    // visible and clickable.
    _seletor->raise();
}

void TelaPerfil::resizeEvent(QResizeEvent* ev)
{
    QFrame::resizeEvent(ev);
    // No layout manages the cluster's position, so it would stay at its old coordinates without
    // this call. An overlay, if there is one, is likewise stretched over the new area.
    _posicionar_seletor();
    if (_overlay) _overlay->setGeometry(rect());
}

void TelaPerfil::_poll_paineis()
{
    // Global coordinates, so each panel's origin is mapped to global as well before comparing.
    const QPoint p = QCursor::pos();
    for (auto& [painel, cor_rep, cor_glow] : _paineis_hover) {
        // The try is inside the loop, so an exception on one panel neither skips the other nor
        // escapes into the timer.
        try {
            if (!painel) continue;
            QFrame* f = painel.data();
            auto g = _geo_map.find(f);
            // The size is stored at the first poll that finds the panel laid out; a width of 1 or
            // less means it is not yet, and the panel waits for a later round. The origin is read
            // afresh every time, so a panel that moves is still followed.
            if (g == _geo_map.end()) {
                if (f->width() <= 1) continue;
                g = _geo_map.emplace(f, std::make_pair(f->width(), f->height())).first;
            }
            const QPoint o = f->mapToGlobal(QPoint(0, 0));
            // Both edges count as inside: an origin of 100 and a width of 300 accept x from 100 to
            // 400.
            const bool dentro = o.x() <= p.x() && p.x() <= o.x() + g->second.first && o.y() <= p.y() &&
                                p.y() <= o.y() + g->second.second;
            // The border is redrawn only when the pointer enters or leaves, not on each poll.
            if (_active_map[f] != dentro) {
                _active_map[f] = dentro;
                estilo::borda_quadro(f,
                                     f == std::get<0>(_paineis_hover[0]).data() ? AMBIENTES[0].cor_cab
                                                                                : AMBIENTES[1].cor_cab,
                                     20, 2, dentro ? cor_glow : cor_rep);
            }
        } catch (...) {
        }
    }
}

// Turns a profile code into the app's state and the next screen: "aluno" sets "aula" and leads to
// "identificacao", "tecnico" sets "aula" too but leads to "login".
void TelaPerfil::_selecionar(const std::string& perfil)
{
    const std::string ambiente = ambiente_do_perfil(perfil);
    app->definir_perfil(perfil);
    app->definir_ambiente(ambiente);
    // Without a vinculo an empty object stands in, so the lookups below still receive an object.
    const nlohmann::ordered_json vinculo = app->vinculo().value_or(nlohmann::ordered_json::object());
    const std::string grupo = arranque::grupo_de(vinculo);
    // ambiente_do_perfil never returns an empty string, so in practice the group decides whether
    // the experiments are synchronised.
    if (!grupo.empty() && !ambiente.empty())
        app->sincronizar_experimentos(grupo, ambiente, arranque::texto_de(vinculo, "campus_id"));
    // Navigation comes last, when the profile and environment are already set in the app for the
    // next screen.
    app->navegar(proxima_tela(perfil));
}

}  // namespace veltramond::telas::perfil

#include "moc_tela_perfil.cpp"
