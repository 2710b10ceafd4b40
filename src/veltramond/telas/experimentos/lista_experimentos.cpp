#include "telas/experimentos/tela_experimentos.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include <QFontMetrics>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QPen>
#include <QScrollBar>

#include "base/cores.h"
#include "telas/experimentos/tela_experimentos_interno.h"
#include "telas/comum/estilo_cores.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::experimentos {

namespace ex = experimentos;

namespace {

using interno::q;
QColor cor_de(const std::string& s) { return base::cores::qcor(s); }

}  // namespace

// ---- card list -------------------------------------------------------------

_ListaExperimentos::_ListaExperimentos(QWidget* master, int sh, int font_item, int font_botao, int btn_h)
    : CanvasListaBase(master, font_item, true, css(cor::fundo_lista)), _sh(sh), _font_item(font_item), _btn_h(btn_h)
{
    _f_tit = _fonte(font_item, true);
    _f_item = _fonte(font_item);
    _f_sub = _fonte(std::max(10, font_item - 3));
    _f_btn = _fonte(font_botao);
    _f_badge = _fonte(std::max(10, sh / 82), true);
    _f_fase = _fonte(std::max(10, font_item - 4));
    _f_fase.setFamilies(
        {QStringLiteral("Courier New"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    _f_fase.setStyleHint(QFont::Monospace);
    // Fifteen cards in view are some four hundred texts, painted again on every scroll step.
    _guardar_texto_entre_pinturas(true);
    connect(_vista()->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _desenhar_janela(); });
    // A new drawing draws the cards in view in its own turn and those a
    // viewport either side a turn after the paint: all of them at once held
    // the interface thread for longer than a frame, and so did the paint with
    // them right after it, before the loop turned.
    _resto_da_janela = new QTimer(this);
    _resto_da_janela->setSingleShot(true);
    _resto_da_janela->setTimerType(Qt::PreciseTimer);
    connect(_resto_da_janela, &QTimer::timeout, this, [this] {
        _resto_apos_pintura = false;
        _desenhar_janela();
    });
}

// The scene goes with the base, after this list's members: its last scroll
// must not reach them.
_ListaExperimentos::~_ListaExperimentos()
{
    _resto_da_janela->stop();
    disconnect(_vista()->verticalScrollBar(), nullptr, this, nullptr);
    // Thousands of cards took over a frame of the interface thread to free;
    // the buttons drawn go with them, as they too hold the records.
    if (_modelo.tamanho() > 0)
        interno::descartar_em_segundo_plano([s = std::move(_modelo), m = std::move(_medidas), b = std::move(_botoes),
                                             d = std::move(_desenhados)]() mutable {
            d.clear();
            b.clear();
            s = ModeloLista{};
            m = Medidas{};
        });
}

std::vector<ex::SpecCard> _ListaExperimentos::repopular(std::vector<ex::SpecCard> specs, const std::string& texto_vazio,
                                                        std::optional<Medidas> medidas)
{
    Medidas novas;
    if (medidas && medidas->alturas.size() == specs.size())
        novas = std::move(*medidas);
    else
        for (const auto& s : specs) medir(novas, s);
    Medidas velhas = std::exchange(_medidas, std::move(novas));
    ModeloLista::Anteriores anteriores = _modelo.repor(std::move(specs), std::exchange(_medidas.indice, {}));
    // The index of thousands goes with the cards it was made for, elsewhere.
    if (anteriores.indice.size() > 256)
        interno::descartar_em_segundo_plano([v = std::move(velhas), i = std::move(anteriores.indice)]() mutable {
            i.clear();
            v = Medidas{};
        });
    _texto_vazio = texto_vazio;
    _tem_dados = true;
    _redesenhar();
    return std::move(anteriores.specs);
}

int _ListaExperimentos::_altura_botoes(const ex::SpecCard& spec) const
{
    int n = 1;
    for (const auto& b : spec.botoes)
        n = std::max(n, static_cast<int>(std::count(b.texto.begin(), b.texto.end(), '\n')) + 1);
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

int _ListaExperimentos::_natural_em(std::map<std::string, int>& cache, const std::string& texto) const
{
    // Most buttons share a handful of texts: each is measured once per list.
    if (const auto it = cache.find(texto); it != cache.end()) return it->second;
    const QFontMetrics fm_btn(_f_btn);
    int larg = 0;
    for (const QString& l : q(texto).split(QLatin1Char('\n'))) larg = std::max(larg, fm_btn.horizontalAdvance(l));
    const int r = std::max(largura_botao_min(), larg + 16);
    cache.emplace(texto, r);
    return r;
}

int _ListaExperimentos::_natural(const std::string& texto) { return _natural_em(_medidas.larg_texto, texto); }

void _ListaExperimentos::medir(Medidas& m, const ex::SpecCard& s) const
{
    for (size_t i = 0; i < s.botoes.size(); ++i) {
        if (m.larg_col.size() <= i) m.larg_col.push_back(0);
        m.larg_col[i] = std::max(m.larg_col[i], _natural_em(m.larg_texto, s.botoes[i].texto));
        for (const auto& outro : s.botoes[i].outros_textos)
            m.larg_col[i] = std::max(m.larg_col[i], _natural_em(m.larg_texto, outro));
    }
    const int lh_tit = QFontMetrics(_f_tit).lineSpacing();
    const int lh_sub = QFontMetrics(_f_sub).lineSpacing();
    const int lh_fase = QFontMetrics(_f_fase).lineSpacing();
    m.alturas.push_back(_alt_card(s, lh_tit, lh_sub, lh_fase, _altura_botoes(s)));
    m.indice.emplace(s.exp_id, m.alturas.size() - 1);
}

int _ListaExperimentos::_desenhar_conteudo(int w)
{
    // The base has just cleared the scene: nothing drawn is left.
    _botoes.clear();
    _desenhados.clear();
    _faixas.clear();
    _larg_col.clear();
    _hover_card = nullptr;
    _w = w;
    _desenhou_visivel = _desenhou_visivel || isVisible();
    if (_modelo.tamanho() == 0) {
        if (!_texto_vazio.empty())
            _texto(w / 2, 60, q(_texto_vazio), _f_item, cor_de(cor::texto_apagado), Qt::AlignCenter);
        return 120;
    }
    // Measured when the cards came: only the fit to this width is decided here.
    _larg_col = _medidas.larg_col;
    if (!_larg_col.empty()) {
        int soma = 6 * (static_cast<int>(_larg_col.size()) - 1);
        for (int l : _larg_col) soma += l;
        if (soma > w - 8 - 20 - 12) _larg_col.clear();
    }

    int y = 5;
    _faixas.reserve(_modelo.tamanho());
    for (const int altura : _medidas.alturas) {
        _faixas.push_back({y, y + altura, nullptr});
        y += altura + 10;
    }
    _desenhar_janela(true);
    // Armed again when the paint ends; a list not painted (hidden) gets them anyway.
    _resto_apos_pintura = true;
    _resto_da_janela->start(espera_pela_pintura_ms);
    // Everything in view is new: painted as one rectangle, not as the union
    // of every new item's outline, whose clip made each stroke several times slower.
    _vista()->viewport()->update();
    return y;
}

void _ListaExperimentos::_desenhar_janela(bool so_a_vista)
{
    if (_faixas.empty()) return;
    const int topo = _vista()->verticalScrollBar()->value();
    const int alt = std::max(1, _vista()->viewport()->height());
    // Drawn: the viewport and one viewport either side. Kept until two away,
    // so that scrolling back and forth near a card does not redraw it.
    const int ini = so_a_vista ? topo : topo - alt, fim = so_a_vista ? topo + alt : topo + 2 * alt;
    const int ini_manter = topo - 2 * alt, fim_manter = topo + 3 * alt;
    for (auto it = _desenhados.begin(); it != _desenhados.end();) {
        const auto& f = _faixas[it->first];
        const std::size_t i = it->first;
        ++it;
        if (f.base < ini_manter || f.topo > fim_manter) _apagar_card(i);
    }
    auto primeiro =
        std::lower_bound(_faixas.begin(), _faixas.end(), ini, [](const Faixa& f, int v) { return f.base < v; });
    for (auto it = primeiro; it != _faixas.end() && it->topo <= fim; ++it) {
        const auto i = static_cast<std::size_t>(it - _faixas.begin());
        if (!_desenhados.count(i)) _desenhar_card(i);
    }
}

void _ListaExperimentos::_apagar_card(std::size_t i)
{
    auto it = _desenhados.find(i);
    if (it == _desenhados.end()) return;
    for (QGraphicsItem* item : it->second.clicaveis) {
        if (_hover_item == item) _hover_item = nullptr;
        _acoes.erase(item);
    }
    const ex::SpecCard& spec = _modelo.card(i);
    for (const auto& b : spec.botoes)
        if (!b.chave.empty()) _botoes.erase({spec.exp_id, b.chave});
    if (_hover_card == _faixas[i].card) _hover_card = nullptr;
    _faixas[i].card = nullptr;
    for (QGraphicsItem* item : it->second.itens) delete item;
    _desenhados.erase(it);
}

void _ListaExperimentos::_desenhar_card(std::size_t i)
{
    const auto& spec = _modelo.card(i);
    Desenho& d = _desenhados[i];
    auto guardar = [&d](auto* item) {
        d.itens.push_back(item);
        return item;
    };
    const int w = _w;
    const int lh_tit = QFontMetrics(_f_tit).lineSpacing();
    const int lh_sub = QFontMetrics(_f_sub).lineSpacing();
    const int lh_fase = QFontMetrics(_f_fase).lineSpacing();
    const int y = _faixas[i].topo;
    const int x0 = 8, x1 = w - 8;
    const int row_h = _altura_botoes(spec);
    auto* card = guardar(_rrect(x0, y, x1, _faixas[i].base, 8, cor_de(cor::fundo_elevado), cor_de(cor::fundo_item), 1));
    _faixas[i].card = card;
    const int cx = x0 + 12;
    int cy = y + 10;
    int tx = cx;
    if (spec.numero) {
        guardar(
            _texto(cx, cy, QString::number(spec.numero) + QStringLiteral("."), _f_item, cor_de(cor::texto_apagado)));
        tx = cx + std::max(28, _font_item * 2) + 4;
    }
    const int w_datas = spec.datas.empty() ? 0 : QFontMetrics(_f_sub).horizontalAdvance(q(spec.datas));
    guardar(_texto(tx, cy, _truncar(q(spec.titulo), _f_tit, (x1 - 12) - tx - w_datas - 16), _f_tit,
                   cor_de(cor::texto_forte)));
    if (!spec.datas.empty())
        guardar(
            _texto(x1 - 12, cy + 2, q(spec.datas), _f_sub, cor_de(cor::texto_apagado), Qt::AlignRight | Qt::AlignTop));
    cy += lh_tit + 2;
    guardar(_texto(cx, cy, q(spec.resumo), _f_sub, cor_de(cor::texto_apagado)));
    cy += lh_sub + 2;
    if (spec.aviso && !spec.aviso->empty()) {
        guardar(_texto(cx, cy, q(*spec.aviso), _f_sub, cor::aviso_cartao));
        cy += lh_sub + 2;
    }
    cy += 6;
    int bx = cx;
    for (size_t k = 0; k < spec.botoes.size(); ++k) {
        const auto& b = spec.botoes[k];
        int bw = k < _larg_col.size() ? _larg_col[k] : _natural(b.texto);
        for (const auto& outro : b.outros_textos) bw = std::max(bw, _natural(outro));
        const ModeloLista::Botao agora = _modelo.botao(i, k);
        auto reg = std::make_shared<RegistroBotao>();
        reg->cb = agora.cb;
        reg->fg = cor_de(agora.fg);
        reg->hover = cor_de(agora.hover);
        const std::string& texto = agora.texto;
        const auto [rect, txt] = _botao_ret(bx, cy, bx + bw, cy + row_h, q(texto), reg->fg, reg->hover, nullptr, _f_btn,
                                            b.cor_texto.empty() ? QColor(cor::texto_lista) : cor_de(b.cor_texto));
        guardar(rect);
        guardar(txt);
        reg->rect = rect;
        reg->txt = txt;
        _registrar(reg);
        d.clicaveis.push_back(rect);
        d.clicaveis.push_back(txt);
        for (QGraphicsItem* filho : txt->childItems()) d.clicaveis.push_back(filho);
        d.registros.push_back(reg);
        if (!b.chave.empty()) _botoes[{spec.exp_id, b.chave}] = reg;
        bx += bw + 6;
    }
    if (spec.badge)
        guardar(_texto(bx + 2, cy + row_h / 2, q(spec.badge->first), _f_badge, cor_de(spec.badge->second),
                       Qt::AlignLeft | Qt::AlignVCenter));
    cy += row_h;
    if (spec.fases && !spec.fases->empty()) {
        cy += 8;
        const int bloco = static_cast<int>(spec.fases->size()) * lh_fase + 8;
        guardar(_rrect(cx, cy, x1 - 12, cy + bloco, 4, cor_de(cor::fundo_pagina)));
        int fy = cy + 4;
        for (const auto& linha : *spec.fases) {
            guardar(_texto(cx + 6, fy, q(linha), _f_fase, cor_de(cor::texto_suave)));
            fy += lh_fase;
        }
    }
}

bool _ListaExperimentos::atualizar_botao(const std::string& exp_id, const std::string& chave,
                                         const std::optional<std::string>& texto, const std::optional<std::string>& fg,
                                         const std::optional<std::string>& hover, std::function<void()> cb)
{
    if (!_modelo.mudar_botao(exp_id, chave, texto, fg, hover, cb)) return false;
    const auto it = _botoes.find({exp_id, chave});
    if (it == _botoes.end()) return true;  // drawn with the change when it scrolls into view
    auto& reg = it->second;
    if (texto) {
        reg->txt->setText(q(*texto));
        // A new text is centred again in the button: one longer than the
        // last would otherwise run from the old start past the right edge.
        if (reg->txt->childItems().isEmpty()) {
            const QPointF c = reg->rect->sceneBoundingRect().center();
            const QRectF b = reg->txt->boundingRect();
            reg->txt->setPos(c.x() - b.width() / 2, c.y() - b.height() / 2);
        }
    }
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
    const auto it =
        std::lower_bound(_faixas.begin(), _faixas.end(), y, [](const Faixa& f, double v) { return f.base < v; });
    if (it != _faixas.end() && it->topo <= y && y <= it->base) return it->card;
    return nullptr;
}

void _ListaExperimentos::_ao_configurar(int largura)
{
    // The screen fills its list before it is shown: the first width it shows
    // at is drawn at once, not a moment later like a window being resized.
    if (_tem_dados && !_desenhou_visivel && isVisible() && std::abs(largura - _largura_dsn) > 2) {
        _redesenhar();
        return;
    }
    CanvasListaBase::_ao_configurar(largura);
    // A taller viewport shows cards below the drawn ones at once.
    if (_tem_dados && std::abs(largura - _largura_dsn) <= 2) _desenhar_janela();
}

void _ListaExperimentos::_apos_pintar()
{
    // Due a millisecond after the paint's end, not at its start: a timer due
    // meanwhile ran in the same pass as the paint.
    if (!_resto_apos_pintura) return;
    _resto_apos_pintura = false;
    _resto_da_janela->start(1);
}

void _ListaExperimentos::_ao_mover(const QPoint& pos_vista)
{
    CanvasListaBase::_ao_mover(pos_vista);
    QGraphicsItem* card = _card_sob(pos_vista);
    if (card == _hover_card) return;
    if (auto* antigo = dynamic_cast<QGraphicsPathItem*>(_hover_card)) antigo->setPen(QPen(cor_de(cor::borda_suave), 1));
    _hover_card = card;
    if (auto* novo = dynamic_cast<QGraphicsPathItem*>(card)) novo->setPen(QPen(cor_de(cor::borda_sob_ponteiro), 1));
}

void _ListaExperimentos::_ao_sair()
{
    CanvasListaBase::_ao_sair();
    if (auto* antigo = dynamic_cast<QGraphicsPathItem*>(_hover_card)) antigo->setPen(QPen(cor_de(cor::borda_suave), 1));
    _hover_card = nullptr;
}

// ---- the screen ------------------------------------------------------------

}  // namespace veltramond::telas::experimentos
