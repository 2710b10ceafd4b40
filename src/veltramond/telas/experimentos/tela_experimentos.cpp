#include "telas/experimentos/tela_experimentos.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <QDialog>
#include <QFontMetrics>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPen>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "_base.h"
#include "dados/gerenciador.h"
#include "dados/io_atomico.h"
#include "log_arquivo.h"
#include "telas/cores.h"
#include "telas/experimentos/publicacao_tela.h"
#include "telas/i18n.h"
#include "telas/utils.h"
#include "telas/widgets_scroll.h"
#include "veltramond_app.h"
#include "dados/json_entrada.h"

namespace veltramond::telas {

namespace ex = experimentos;
namespace ger = dados::gerenciador;
using i18n::t;
using i18n::tq;
using json = nlohmann::ordered_json;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
QColor cor_de(const std::string& s) { return cores::qcor(s); }
QString css_cor(const QString& nome) { return cores::qcor(nome.toStdString()).name(); }

}  // namespace

// ---- card list -------------------------------------------------------------

_ListaExperimentos::_ListaExperimentos(QWidget* master, int sh, int font_item, int font_botao, int btn_h)
    : CanvasListaBase(master, font_item, true, QStringLiteral("gray15")), _sh(sh), _font_item(font_item), _btn_h(btn_h)
{
    _f_tit = _fonte(font_item, true);
    _f_item = _fonte(font_item);
    _f_sub = _fonte(std::max(10, font_item - 3));
    _f_btn = _fonte(font_botao);
    _f_badge = _fonte(std::max(10, sh / 82), true);
    _f_fase = _fonte(std::max(10, font_item - 4));
    _f_fase.setFamilies({QStringLiteral("Courier New"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    _f_fase.setStyleHint(QFont::Monospace);
}

void _ListaExperimentos::repopular(std::vector<ex::SpecCard> specs, const std::string& texto_vazio)
{
    _specs = std::move(specs);
    _texto_vazio = texto_vazio;
    _tem_dados = true;
    _redesenhar();
}

int _ListaExperimentos::_altura_botoes(const ex::SpecCard& spec) const
{
    int n = 1;
    for (const auto& b : spec.botoes) n = std::max(n, static_cast<int>(std::count(b.texto.begin(), b.texto.end(), '\n')) + 1);
    if (n == 1) return _btn_h;
    return std::max(_btn_h, QFontMetrics(_f_btn).lineSpacing() * n + 12);
}

int _ListaExperimentos::_alt_card(const ex::SpecCard& spec, int lh_tit, int lh_sub, int lh_fase, int btn_h) const
{
    int h = 10 + lh_tit + 2 + lh_sub + 2 + 6 + btn_h + 10;
    if (spec.aviso && !spec.aviso->empty()) h += lh_sub + 2;
    if (spec.fases && !spec.fases->empty()) h += 8 + static_cast<int>(spec.fases->size()) * lh_fase + 8;
    return h;
}

void _ListaExperimentos::_registrar(const std::shared_ptr<RegistroBotao>& reg)
{
    std::weak_ptr<RegistroBotao> fraco = reg;
    auto acao = [fraco] {
        if (auto r = fraco.lock()) {
            auto cb = r->cb;  // the callback may redraw the list and drop the record
            if (cb) cb();
        }
    };
    const Acao a{acao, reg->fg, reg->hover, reg->rect};
    _acoes[reg->rect] = a;
    _acoes[reg->txt] = a;
    for (QGraphicsItem* filho : reg->txt->childItems()) _acoes[filho] = a;
}

int _ListaExperimentos::_desenhar_conteudo(int w)
{
    _botoes.clear();
    _registros.clear();
    _faixas.clear();
    _hover_card = nullptr;
    if (_specs.empty()) {
        if (!_texto_vazio.empty()) _texto(w / 2, 60, q(_texto_vazio), _f_item, cor_de("gray50"), Qt::AlignCenter);
        return 120;
    }
    const int lh_tit = QFontMetrics(_f_tit).lineSpacing();
    const int lh_sub = QFontMetrics(_f_sub).lineSpacing();
    const int lh_fase = QFontMetrics(_f_fase).lineSpacing();
    const QFontMetrics fm_btn(_f_btn);
    const int bw_min = largura_botao_min();
    auto natural = [&](const std::string& texto) {
        int larg = 0;
        for (const QString& l : q(texto).split(QLatin1Char('\n'))) larg = std::max(larg, fm_btn.horizontalAdvance(l));
        return std::max(bw_min, larg + 16);
    };
    std::vector<int> larg_col;
    for (const auto& s : _specs)
        for (size_t i = 0; i < s.botoes.size(); ++i) {
            if (larg_col.size() <= i) larg_col.push_back(0);
            larg_col[i] = std::max(larg_col[i], natural(s.botoes[i].texto));
        }
    if (!larg_col.empty()) {
        int soma = 6 * (static_cast<int>(larg_col.size()) - 1);
        for (int l : larg_col) soma += l;
        if (soma > w - 8 - 20 - 12) larg_col.clear();
    }

    int y = 5;
    for (const auto& spec : _specs) {
        const int x0 = 8, x1 = w - 8;
        const int row_h = _altura_botoes(spec);
        const int altura = _alt_card(spec, lh_tit, lh_sub, lh_fase, row_h);
        auto* card = _rrect(x0, y, x1, y + altura, 8, cor_de("gray20"), cor_de("gray22"), 1);
        _faixas.push_back({y, y + altura, card});
        const int cx = x0 + 12;
        int cy = y + 10;
        int tx = cx;
        if (spec.numero) {
            _texto(cx, cy, QString::number(spec.numero) + QStringLiteral("."), _f_item, cor_de("gray50"));
            tx = cx + std::max(28, _font_item * 2) + 4;
        }
        const int w_datas = spec.datas.empty() ? 0 : QFontMetrics(_f_sub).horizontalAdvance(q(spec.datas));
        _texto(tx, cy, _truncar(q(spec.titulo), _f_tit, (x1 - 12) - tx - w_datas - 16), _f_tit, cor_de("gray90"));
        if (!spec.datas.empty()) _texto(x1 - 12, cy + 2, q(spec.datas), _f_sub, cor_de("gray50"), Qt::AlignRight | Qt::AlignTop);
        cy += lh_tit + 2;
        _texto(cx, cy, q(spec.resumo), _f_sub, cor_de("gray50"));
        cy += lh_sub + 2;
        if (spec.aviso && !spec.aviso->empty()) {
            _texto(cx, cy, q(*spec.aviso), _f_sub, QColor(0xE6, 0x51, 0x00));
            cy += lh_sub + 2;
        }
        cy += 6;
        int bx = cx;
        for (size_t i = 0; i < spec.botoes.size(); ++i) {
            const auto& b = spec.botoes[i];
            const int bw = i < larg_col.size() ? larg_col[i] : natural(b.texto);
            auto reg = std::make_shared<RegistroBotao>();
            reg->cb = b.cb;
            reg->fg = cor_de(b.fg);
            reg->hover = cor_de(b.hover);
            const auto [rect, txt] = _botao_ret(bx, cy, bx + bw, cy + row_h, q(b.texto), reg->fg, reg->hover, nullptr, _f_btn,
                                                b.cor_texto.empty() ? QColor(0xDC, 0xE4, 0xEE) : cor_de(b.cor_texto));
            reg->rect = rect;
            reg->txt = txt;
            _registrar(reg);
            _registros.push_back(reg);
            if (!b.chave.empty()) _botoes[{spec.exp_id, b.chave}] = reg;
            bx += bw + 6;
        }
        if (spec.badge)
            _texto(bx + 2, cy + row_h / 2, q(spec.badge->first), _f_badge, cor_de(spec.badge->second),
                   Qt::AlignLeft | Qt::AlignVCenter);
        cy += row_h;
        if (spec.fases && !spec.fases->empty()) {
            cy += 8;
            const int bloco = static_cast<int>(spec.fases->size()) * lh_fase + 8;
            _rrect(cx, cy, x1 - 12, cy + bloco, 4, cor_de("gray16"));
            int fy = cy + 4;
            for (const auto& linha : *spec.fases) {
                _texto(cx + 6, fy, q(linha), _f_fase, cor_de("gray60"));
                fy += lh_fase;
            }
            cy += bloco;
        }
        y += altura + 10;
    }
    return y;
}

bool _ListaExperimentos::atualizar_botao(const std::string& exp_id, const std::string& chave,
                                         const std::optional<std::string>& texto, const std::optional<std::string>& fg,
                                         const std::optional<std::string>& hover, std::function<void()> cb)
{
    const auto it = _botoes.find({exp_id, chave});
    if (it == _botoes.end()) return false;
    auto& reg = it->second;
    if (texto) reg->txt->setText(q(*texto));
    if (fg) {
        reg->fg = cor_de(*fg);
        reg->rect->setBrush(reg->fg);
    }
    if (hover) reg->hover = cor_de(*hover);
    if (cb) reg->cb = std::move(cb);
    _registrar(reg);
    return true;
}

QGraphicsItem* _ListaExperimentos::_card_sob(const QPoint& pos_vista) const
{
    const double y = _vista()->mapToScene(pos_vista).y();
    for (const auto& f : _faixas)
        if (f.topo <= y && y <= f.base) return f.card;
    return nullptr;
}

void _ListaExperimentos::_ao_mover(const QPoint& pos_vista)
{
    CanvasListaBase::_ao_mover(pos_vista);
    QGraphicsItem* card = _card_sob(pos_vista);
    if (card == _hover_card) return;
    if (auto* antigo = dynamic_cast<QGraphicsPathItem*>(_hover_card)) antigo->setPen(QPen(cor_de("gray22"), 1));
    _hover_card = card;
    if (auto* novo = dynamic_cast<QGraphicsPathItem*>(card)) novo->setPen(QPen(cor_de("gray40"), 1));
}

void _ListaExperimentos::_ao_sair()
{
    CanvasListaBase::_ao_sair();
    if (auto* antigo = dynamic_cast<QGraphicsPathItem*>(_hover_card)) antigo->setPen(QPen(cor_de("gray22"), 1));
    _hover_card = nullptr;
}

// ---- the screen ------------------------------------------------------------

QPushButton* TelaExperimentos::_botao_barra(const QString& texto, int largura, const QString& fg, const QString& hover,
                                            bool negrito, int delta_fonte)
{
    auto* b = new QPushButton(texto, _frame_btns);
    b->setCursor(Qt::PointingHandCursor);
    QFont f = b->font();
    f.setPixelSize(_font_botao + delta_fonte);
    f.setBold(negrito);
    b->setFont(f);
    // The given width is a minimum: a longer translation widens the button
    // instead of being clipped.
    b->setFixedSize(std::max(largura, QFontMetrics(f).horizontalAdvance(texto) + 16), _btn_h);
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:%3px;}"
                                    "QPushButton:hover{background:%2;}")
                         .arg(css_cor(fg), css_cor(hover))
                         .arg(_btn_h / 4));
    return b;
}

TelaExperimentos::TelaExperimentos(VeltramondApp* app_, const json& /*kwargs*/) : QFrame(app_), app(app_)
{
    setObjectName(QStringLiteral("TelaExperimentos"));
    setStyleSheet(QStringLiteral("#TelaExperimentos{background:%1;}").arg(css_cor(QStringLiteral("gray10"))));
    const json& sessao = app->sessao;
    ambiente = sessao.is_object() && sessao.contains("ambiente") && sessao["ambiente"].is_string()
                   ? sessao["ambiente"].get<std::string>()
                   : std::string("aula");
    const int sh = app->_sh > 0 ? app->_sh : 768;
    _sh = sh;
    _font_item = std::max(14, sh / 58);
    _font_botao = std::max(13, sh / 62);
    _btn_h = std::max(36, sh / 24);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    auto* cab = new QHBoxLayout();
    cab->setContentsMargins(40, sh / 30, 40, 0);
    lbl_titulo = new QLabel(tq(ambiente == "aula" ? "experimentos.titulo_aula" : "experimentos.titulo_pesquisa"), this);
    QFont ft = lbl_titulo->font();
    ft.setPixelSize(std::max(18, sh / 40));
    ft.setBold(true);
    lbl_titulo->setFont(ft);
    lbl_titulo->setStyleSheet(QStringLiteral("color:%1;").arg(css_cor(QStringLiteral("gray85"))));
    cab->addWidget(lbl_titulo);
    cab->addStretch(1);
    raiz->addLayout(cab);

    _eh_responsavel = sessao.contains("eh_responsavel") && sessao["eh_responsavel"].is_boolean()
                          ? sessao["eh_responsavel"].get<bool>()
                          : (sessao.contains("eh_responsavel") && !sessao["eh_responsavel"].is_null() &&
                             sessao["eh_responsavel"] != 0 && sessao["eh_responsavel"] != "");
    if (_eh_responsavel) {
        // The name comes from the local cache only once the institution side
        // offers it; until then the banner carries the title alone.
        auto* banner = new QFrame(this);
        banner->setObjectName(QStringLiteral("banner_resp"));
        banner->setStyleSheet(QStringLiteral("#banner_resp{background:#B5894A;border-radius:8px;}"));
        auto* lb = new QHBoxLayout(banner);
        lb->setContentsMargins(0, 0, 0, 0);
        auto* l1 = new QLabel(QStringLiteral("\U0001F513 ") + tq("experimentos.resp_banner"), banner);
        l1->setTextFormat(Qt::PlainText);
        QFont f1 = l1->font();
        f1.setPixelSize(std::max(13, sh / 60));
        f1.setBold(true);
        l1->setFont(f1);
        l1->setStyleSheet(QStringLiteral("color:#1B365D;margin:8px 14px;"));
        auto* l2 = new QLabel(tq("experimentos.resp_banner_sub"), banner);
        QFont f2 = l2->font();
        f2.setPixelSize(std::max(11, sh / 72));
        l2->setFont(f2);
        l2->setStyleSheet(QStringLiteral("color:#3A2E18;margin:8px 14px 8px 0;"));
        lb->addWidget(l1);
        lb->addWidget(l2);
        lb->addStretch(1);
        _btn_pendencias = new QPushButton(tq("experimentos.pendencias_btn"), banner);
        const int hp = std::max(28, sh / 32);
        _btn_pendencias->setFixedSize(std::max(120, sh / 8), hp);
        QFont fp = _btn_pendencias->font();
        fp.setPixelSize(std::max(11, sh / 70));
        fp.setBold(true);
        _btn_pendencias->setFont(fp);
        _btn_pendencias->setStyleSheet(QStringLiteral("QPushButton{background:#7C2D2F;color:#F8F4EC;border:none;border-radius:%1px;}"
                                                      "QPushButton:hover{background:#5E1F21;}")
                                           .arg(hp / 4));
        lb->addWidget(_btn_pendencias);
        lb->addSpacing(14);
        auto* wrap = new QHBoxLayout();
        wrap->setContentsMargins(40, 10, 40, 0);
        wrap->addWidget(banner);
        raiz->addLayout(wrap);
    }

    // Hidden banners, shown above the list by the package and sync sides.
    auto banner_oculto = [this, sh](const QString& fundo, const QString& cor_txt, QLabel*& lbl) {
        auto* b = new QFrame(this);
        b->setFixedHeight(46);
        b->setStyleSheet(QStringLiteral("background:%1;").arg(fundo));
        auto* l = new QHBoxLayout(b);
        l->setContentsMargins(16, 0, 10, 0);
        lbl = new QLabel(b);
        lbl->setTextFormat(Qt::PlainText);
        QFont f = lbl->font();
        f.setPixelSize(std::max(12, sh / 65));
        lbl->setFont(f);
        lbl->setStyleSheet(QStringLiteral("color:%1;").arg(cor_txt));
        l->addWidget(lbl, 1);
        auto* fechar = new QPushButton(QStringLiteral("\u00D7"), b);
        fechar->setFixedSize(28, 28);
        fechar->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:%1;border:none;font-size:14px;}").arg(cor_txt));
        connect(fechar, &QPushButton::clicked, b, &QWidget::hide);
        l->addWidget(fechar);
        b->hide();
        return b;
    };
    _banner_pacotes = banner_oculto(QStringLiteral("#1A2B4A"), QStringLiteral("#90CAF9"), _lbl_pacotes);
    _banner_sync = banner_oculto(QStringLiteral("#1A3320"), QStringLiteral("#A5D6A7"), _lbl_sync);
    raiz->addWidget(_banner_pacotes);
    raiz->addWidget(_banner_sync);

    auto* area_wrap = new QHBoxLayout();
    area_wrap->setContentsMargins(40, 12, 40, 0);
    _area = new QFrame(this);
    _area->setObjectName(QStringLiteral("area_lista"));
    _area->setStyleSheet(QStringLiteral("#area_lista{background:%1;border-radius:10px;}").arg(css_cor(QStringLiteral("gray15"))));
    auto* la = new QVBoxLayout(_area);
    la->setContentsMargins(3, 3, 3, 3);
    _lista = new _ListaExperimentos(_area, sh, _font_item, _font_botao, _btn_h);
    if (auto* sb = _lista->_vista()->verticalScrollBar()) sb->setFixedWidth(std::max(20, sh / 45));
    la->addWidget(_lista);
    scroll = new CTkScrollRapido(_area);
    scroll->hide();
    la->addWidget(scroll);
    area_wrap->addWidget(_area);
    raiz->addLayout(area_wrap, 1);

    _frame_btns = new QFrame(this);
    auto* lbtn = new QHBoxLayout(_frame_btns);
    lbtn->setContentsMargins(20, 12, 20, 20);
    lbtn->setSpacing(0);
    const QString g30 = QStringLiteral("gray30"), g20 = QStringLiteral("gray20");
    _btn_voltar = _botao_barra(tq("comum.voltar"), std::max(90, sh / 10), g30, g20);
    btn_lixeira = _botao_barra(tq("experimentos.lixeira_btn"), std::max(90, sh / 10), g30, g20);
    _btn_limpar_lixeira = _botao_barra(QStringLiteral("\U0001F5D1 ") + tq("experimentos.limpar_lixeira"), std::max(110, sh / 9),
                                       QStringLiteral("#B71C1C"), QStringLiteral("#7F0000"));
    _btn_sync = _botao_barra(QStringLiteral("\U0001F504 ") + tq("experimentos.sincronizar"), std::max(110, sh / 9), g30, g20);
    auto* btn_senha = _botao_barra(tq("experimentos.alterar_senha"), std::max(125, sh / 8), g30, g20);
    const std::string perfil = sessao.value("perfil", json("")).is_string() ? sessao.value("perfil", std::string()) : "";
    if (perfil == "pesquisador") {
        _btn_mini = _botao_barra(QStringLiteral("Veltramond Mini"), std::max(160, sh / 7), QStringLiteral("#1B365D"),
                                 QStringLiteral("#142748"), true, 2);
    } else {
        _btn_cfg = _botao_barra(tq("experimentos.configuracoes"), std::max(125, sh / 8), g30, g20);
    }
    _btn_novo = _botao_barra(tq("experimentos.novo"), std::max(175, sh / 5), QStringLiteral("#2B5EA7"), QStringLiteral("#1E4580"), true);
    _btn_opcoes = _botao_barra(tq("experimentos.opcoes_btn"), std::max(110, sh / 9), g30, g20);
    lbtn->addWidget(_btn_voltar);
    lbtn->addSpacing(12);
    lbtn->addWidget(btn_lixeira);
    lbtn->addSpacing(8);
    lbtn->addWidget(_btn_limpar_lixeira);
    lbtn->addSpacing(12);
    lbtn->addWidget(_btn_sync);
    lbtn->addStretch(1);
    lbtn->addWidget(_btn_opcoes);
    lbtn->addSpacing(12);
    lbtn->addWidget(_btn_novo);
    lbtn->addSpacing(12);
    lbtn->addWidget(_btn_cfg != nullptr ? _btn_cfg : _btn_mini);
    lbtn->addSpacing(8);
    lbtn->addWidget(btn_senha);
    _btn_limpar_lixeira->hide();
    raiz->addWidget(_frame_btns);

    connect(_btn_voltar, &QPushButton::clicked, this, [this] { _voltar(); });
    connect(btn_lixeira, &QPushButton::clicked, this, [this] { _toggle_lixeira(); });
    connect(_btn_limpar_lixeira, &QPushButton::clicked, this, [this] { _confirmar_limpar_lixeira(); });
    connect(_btn_novo, &QPushButton::clicked, this, [this] { app->navegar("editor", {{"experimento", nullptr}}); });
    if (_btn_cfg != nullptr)
        connect(_btn_cfg, &QPushButton::clicked, this, [this] { app->navegar("tecnico", {{"origem", "experimentos"}}); });
    if (_btn_mini != nullptr) connect(_btn_mini, &QPushButton::clicked, this, [this] { app->navegar("mini"); });

    _pub = new PublicacaoTela(this);
    _pub->construir();
    _log("__init__: antes de render#1");
    _renderizar_lista();
    _log("__init__: depois de render#1");

    // Experiments that arrived since the last visit (sync, import, copies);
    // those created here in this run are not news.
    {
        const std::set<std::string> agora = _ids_render;
        const std::set<std::string> conhecidos = _carregar_ids_conhecidos(ambiente);
        const std::set<std::string> criados = ger::obter_ids_criados_aqui();
        int n = 0;
        for (const auto& id : agora)
            if (!conhecidos.count(id) && !criados.count(id)) ++n;
        _salvar_ids_conhecidos(ambiente, agora);
        _n_novos_construcao = n;
        if (n > 0) {
            QPointer<TelaExperimentos> eu(this);
            utils::after(this, 500, [eu, n] {
                if (eu) eu->_exibir_banner_sync(n, 0);
            });
        }
    }
    _pub->depois_do_primeiro_desenho();

    QPointer<TelaExperimentos> eu(this);
    app->bind_escape([eu] {
        if (eu) eu->_voltar();
    });
    _log("__init__: FIM (thread principal liberada ao mainloop)");
}

TelaExperimentos::~TelaExperimentos() = default;

void TelaExperimentos::_log(const std::string& msg) noexcept
{
    try {
        _log_arquivo("DIAG", msg);
    } catch (...) {
    }
}

void TelaExperimentos::_voltar()
{
    if (_modo_pendencias) {
        _modo_pendencias = false;
        _renderizar_lista();
        _rolar_topo();
        return;
    }
    if (_modo_lixeira) {
        _toggle_lixeira();
        return;
    }
    app->navegar("perfil");
}

void TelaExperimentos::_rolar_topo()
{
    QScrollBar* sb = _modo_pendencias ? scroll->verticalScrollBar() : _lista->_vista()->verticalScrollBar();
    if (sb != nullptr) sb->setValue(sb->minimum());
}

ex::SpecCard TelaExperimentos::_spec_card(const json& exp, int numero)
{
    ex::ContextoCard ctx;
    ctx.ambiente = ambiente;
    const json& s = app->sessao;
    ctx.perfil = s.contains("perfil") && s["perfil"].is_string() ? s["perfil"].get<std::string>() : "";
    ctx.modo_lixeira = _modo_lixeira;
    ctx.eh_responsavel = _eh_responsavel;
    ctx.status_pub_carregado = _status_pub_carregado;
    ctx.status_pub = &_status_pub;
    ctx.resumo_expandido = &_resumo_expandido;
    ctx.mini_disponiveis = &_mini_disponiveis;
    if (s.contains("vinculo") && s["vinculo"].is_object()) ctx.vinculo = s["vinculo"];

    QPointer<TelaExperimentos> eu(this);
    auto guarda_exp = [eu](void (TelaExperimentos::*m)(const json&)) {
        return [eu, m](const json& e) {
            if (eu) (eu.data()->*m)(e);
        };
    };
    auto guarda_id = [eu](void (TelaExperimentos::*m)(const std::string&)) {
        return [eu, m](const std::string& id) {
            if (eu) (eu.data()->*m)(id);
        };
    };
    ex::AcoesCard acoes;
    acoes.editar = [eu](const json& e) {
        if (eu) eu->app->navegar("editor", {{"experimento", e}});
    };
    acoes.pre_teste = guarda_exp(&TelaExperimentos::_pre_teste);
    acoes.excluir = guarda_id(&TelaExperimentos::_excluir);
    acoes.restaurar = guarda_id(&TelaExperimentos::_restaurar);
    acoes.excluir_permanente = guarda_id(&TelaExperimentos::_excluir_permanente);
    acoes.toggle_resumo = guarda_id(&TelaExperimentos::_toggle_resumo);
    if (_pub) _pub->ligar_acoes(acoes);
    return ex::_spec_card(exp, numero, ctx, acoes);
}

void TelaExperimentos::_renderizar_lista()
{
    try {
        _log_arquivo("INFO", "_renderizar_lista ambiente=" + ambiente);
    } catch (...) {
    }
    if (_modo_pendencias) {
        _lista->hide();
        scroll->show();
        lbl_titulo->setText(tq("experimentos.pendencias_titulo"));
        btn_lixeira->hide();
        _btn_limpar_lixeira->hide();
        if (_pub) _pub->desenhar_pendencias();
        return;
    }
    scroll->hide();
    _lista->show();
    std::vector<json> itens;
    std::string vazio;
    if (_modo_lixeira) {
        const auto lista = ger::listar_lixeira(ambiente);
        itens.assign(lista.begin(), lista.end());
        lbl_titulo->setText(tq(ambiente == "aula" ? "experimentos.lixeira_aula" : "experimentos.lixeira_pesquisa"));
        btn_lixeira->hide();
        _btn_limpar_lixeira->setVisible(!itens.empty());
        vazio = t("experimentos.lixeira_vazia");
    } else {
        const auto lista = ger::listar(ambiente);
        itens = ex::ordenar_para_lista(std::vector<json>(lista.begin(), lista.end()));
        lbl_titulo->setText(tq(ambiente == "aula" ? "experimentos.titulo_aula" : "experimentos.titulo_pesquisa"));
        btn_lixeira->show();
        _btn_limpar_lixeira->hide();
        vazio = t("experimentos.vazio");
    }
    _ids_render.clear();
    for (const auto& e : itens)
        if (e.contains("id") && e["id"].is_string() && !e["id"].get<std::string>().empty()) _ids_render.insert(e["id"].get<std::string>());
    std::vector<ex::SpecCard> specs;
    specs.reserve(itens.size());
    for (size_t i = 0; i < itens.size(); ++i) specs.push_back(_spec_card(itens[i], _modo_lixeira ? 0 : static_cast<int>(i) + 1));
    _lista->repopular(std::move(specs), vazio);
    _render_feito = true;
}

void TelaExperimentos::_toggle_resumo(const std::string& exp_id)
{
    _resumo_expandido[exp_id] = !_resumo_expandido[exp_id];
    _renderizar_lista();
}

void TelaExperimentos::_toggle_lixeira()
{
    _modo_lixeira = !_modo_lixeira;
    _renderizar_lista();
    _rolar_topo();
}

void TelaExperimentos::_sync_status_servidor(const std::string& exp_id, const std::string& status)
{
    if (_pub) _pub->_sync_status_servidor(exp_id, status);
}

void TelaExperimentos::_remover_row(const std::string& /*exp_id*/) { _renderizar_lista(); }
void TelaExperimentos::_atualizar_card(const std::string& /*exp_id*/) { _renderizar_lista(); }

void TelaExperimentos::_excluir(const std::string& exp_id)
{
    ger::excluir(ambiente, exp_id);
    _remover_row(exp_id);
    _sync_status_servidor(exp_id, "lixeira");
}

void TelaExperimentos::_restaurar(const std::string& exp_id)
{
    ger::restaurar(ambiente, exp_id);
    _renderizar_lista();
    _sync_status_servidor(exp_id, "ativo_oculto");
}

void TelaExperimentos::_excluir_permanente(const std::string& exp_id)
{
    ger::excluir_permanente(ambiente, exp_id);
    _renderizar_lista();
    _sync_status_servidor(exp_id, "deletado");
}

void TelaExperimentos::_confirmar_limpar_lixeira()
{
    const auto itens = ger::listar_lixeira(ambiente);
    if (itens.empty()) return;
    const int n = static_cast<int>(itens.size());
    const int sh = _sh;
    const int sw = app->_sw > 0 ? app->_sw : 1366;
    const int w = std::max(340, sw / 5), h = std::max(170, sh / 7);
    auto* dlg = new QDialog(this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setWindowTitle(tq("experimentos.limpar_lixeira"));
    dlg->setFixedSize(w, h);
    dlg->move((sw - w) / 2, (sh - h) / 2);
    dlg->setStyleSheet(QStringLiteral("QDialog{background:%1;}").arg(css_cor(QStringLiteral("gray14"))));
    auto* lay = new QVBoxLayout(dlg);
    const int fs = std::max(12, sh / 68);
    auto* msg = new QLabel(tq(n > 1 ? "experimentos.excluir_lixeira_confirm_plural" : "experimentos.excluir_lixeira_confirm_singular",
                              {{"n", std::to_string(n)}}),
                           dlg);
    msg->setAlignment(Qt::AlignCenter);
    QFont f = msg->font();
    f.setPixelSize(fs);
    msg->setFont(f);
    msg->setStyleSheet(QStringLiteral("color:%1;margin:0 20px;").arg(css_cor(QStringLiteral("gray85"))));
    lay->addWidget(msg, 1);
    auto* linha = new QHBoxLayout();
    linha->setContentsMargins(0, 0, 0, 16);
    auto botao = [&](const QString& texto, int largura, const char* fg, const char* hover) {
        auto* b = new QPushButton(texto, dlg);
        b->setFixedSize(largura, std::max(32, sh / 26));
        b->setFont(f);
        b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:8px;}"
                                        "QPushButton:hover{background:%2;}")
                             .arg(css_cor(QString::fromUtf8(fg)), css_cor(QString::fromUtf8(hover))));
        return b;
    };
    auto* tudo = botao(tq("experimentos.excluir_tudo"), std::max(120, w / 3), "#B71C1C", "#7F0000");
    tudo->setObjectName(QStringLiteral("excluir_tudo"));
    auto* cancelar = botao(tq("comum.cancelar"), std::max(90, w / 4), "gray30", "gray20");
    cancelar->setObjectName(QStringLiteral("cancelar"));
    linha->addStretch(1);
    linha->addWidget(tudo);
    linha->addSpacing(8);
    linha->addWidget(cancelar);
    linha->addStretch(1);
    lay->addLayout(linha);
    QPointer<TelaExperimentos> eu(this);
    connect(tudo, &QPushButton::clicked, dlg, [dlg, eu] {
        dlg->close();
        if (eu) eu->_limpar_lixeira();
    });
    connect(cancelar, &QPushButton::clicked, dlg, &QDialog::close);
    _dlg_limpar = dlg;
    utils::after(dlg, 150, [dlg] {
        dlg->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        dlg->show();
        dlg->raise();
        utils::after(dlg, 100, [dlg] { dlg->setWindowModality(Qt::ApplicationModal); });
    });
}

void TelaExperimentos::_limpar_lixeira()
{
    for (const auto& e : ger::listar_lixeira(ambiente)) {
        const std::string id = e.contains("id") && e["id"].is_string() ? e["id"].get<std::string>() : "";
        ger::excluir_permanente(ambiente, id);
        _sync_status_servidor(id, "deletado");
    }
    _renderizar_lista();
}

std::set<std::string> TelaExperimentos::_carregar_ids_conhecidos(const std::string& ambiente) noexcept
{
    try {
        std::ifstream in(base::PASTA_LOCAL() / ("exp_conhecidos_" + ambiente + ".json"), std::ios::binary);
        if (!in) return {};
        std::stringstream ss;
        ss << in.rdbuf();
        const json arr = dados::json_entrada::ler<json>(ss.str());
        std::set<std::string> ids;
        if (!arr.is_array()) return ids;
        for (const auto& e : arr)
            if (e.is_string()) ids.insert(e.get<std::string>());
        return ids;
    } catch (...) {
        return {};
    }
}

void TelaExperimentos::_salvar_ids_conhecidos(const std::string& ambiente, const std::set<std::string>& ids) noexcept
{
    try {
        const auto pasta = base::PASTA_LOCAL();
        std::filesystem::create_directories(pasta);
        // Compact, ", "-separated, non-ASCII escaped: the form other machines'
        // copies of this file were written in.
        std::string txt = "[";
        bool primeiro = true;
        for (const auto& id : ids) {
            if (!primeiro) txt += ", ";
            primeiro = false;
            txt += json(id).dump(-1, ' ', true);
        }
        txt += "]";
        dados::io_atomico::escrever_atomico(pasta / ("exp_conhecidos_" + ambiente + ".json"), txt);
    } catch (...) {
    }
}

void TelaExperimentos::_exibir_banner_sync(int n_novos, int n_atualizados)
{
    if (_pub) _pub->_exibir_banner_sync(n_novos, n_atualizados);
}

void TelaExperimentos::_pre_teste(const json& exp)
{
    app->sessao["experimento"] = exp;
    app->sessao["pre_teste"] = true;
    app->sessao["pre_teste_origem"] = "experimentos";
    app->navegar("instrucoes");
}

}  // namespace veltramond::telas
