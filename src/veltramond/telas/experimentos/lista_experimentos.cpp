#include "telas/experimentos/tela_experimentos.h"

#include <algorithm>

#include <QFontMetrics>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QPen>

#include "base/cores.h"
#include "telas/experimentos/tela_experimentos_interno.h"

namespace veltramond::telas {

namespace ex = experimentos;

namespace {

using interno::q;
QColor cor_de(const std::string& s) { return cores::qcor(s); }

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
            for (const auto& outro : s.botoes[i].outros_textos) larg_col[i] = std::max(larg_col[i], natural(outro));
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
            int bw = i < larg_col.size() ? larg_col[i] : natural(b.texto);
            for (const auto& outro : b.outros_textos) bw = std::max(bw, natural(outro));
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

}  // namespace veltramond::telas
