/*
 * Draws the phases as rows on a canvas and reports clicks, buttons, arrow keys and scrolling
 * through callbacks. It keeps only the schedule code of each phase, and never reorders, removes or
 * selects by itself: the rows and the selection change when repopular is called. Each such change
 * redraws everything through _desenhar_conteudo, which also records the vertical span of every row
 * in _linhas. faixa_na_tela and the key handler rely on those spans, so they describe the last
 * drawing.
 */
#include "telas/editor/lista_fases.h"

#include <algorithm>

#include <QEvent>
#include <QFontMetrics>
#include <QGraphicsPathItem>
#include <QGraphicsSimpleTextItem>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include "base/cores.h"
#include "telas/comum/estilo.h"

namespace cor = veltramond::telas::comum::estilo::cor;
using veltramond::telas::comum::estilo::folha;

namespace veltramond::telas::editor {

namespace {

// A phase that is not an object, or whose "esquema" is missing or null, is listed as CRF. A value
// that is not text is shown as its JSON, so 5 becomes "5".
std::string codigo_de(const nlohmann::ordered_json& fase)
{
    if (fase.is_object()) {
        const auto it = fase.find("esquema");
        if (it != fase.end() && !it->is_null()) return it->is_string() ? it->get<std::string>() : it->dump();
    }
    return "CRF";
}

}  // namespace

_ListaFases::_ListaFases(QWidget* master, int font_ajuda, std::function<void(int)> ao_selecionar,
                         std::function<void(int, int)> ao_mover, std::function<void(int)> ao_remover,
                         std::function<void()> ao_rolar)
    : CanvasListaBase(master, font_ajuda + 1, true, css(cor::fundo_painel)), _ao_selecionar(std::move(ao_selecionar)),
      _ao_mover_fase(std::move(ao_mover)), _ao_remover(std::move(ao_remover)), _ao_rolar(std::move(ao_rolar))
{
    _f_norm = _fonte(font_ajuda);
    _f_bold = _fonte(font_ajuda, true);
    // Wheel events arrive at the viewport, not at this widget, so they have to be caught there.
    _vista()->viewport()->installEventFilter(this);
}

// Anything but an array gives an empty list. An index outside the list highlights no row, and a
// mark set by marcar stays on its index.
void _ListaFases::repopular(const nlohmann::ordered_json& fases, int selecionada)
{
    _fases.clear();
    if (fases.is_array())
        for (const auto& f : fases) _fases.push_back(codigo_de(f));
    _sel = selecionada;
    _tem_dados = true;
    _redesenhar();
}

void _ListaFases::repopular(const std::vector<nlohmann::ordered_json>& fases, int selecionada)
{
    _fases.clear();
    for (const auto& f : fases) _fases.push_back(codigo_de(f));
    _sel = selecionada;
    _tem_dados = true;
    _redesenhar();
}

void _ListaFases::marcar(std::optional<int> idx)
{
    // Repeating the same mark costs no redraw, which matters because a redraw rebuilds every row.
    if (idx == _marcada) return;
    _marcada = idx;
    _redesenhar();
}

// Top and bottom of a row in global screen pixels. With the viewport at 100, a scroll of 10 and a
// row spanning 2 to 30, the result is 92 to 120. It is not clipped, so a row scrolled out of view
// yields a span outside the viewport.
std::optional<std::pair<int, int>> _ListaFases::faixa_na_tela(int idx) const
{
    if (idx < 0 || idx >= static_cast<int>(_linhas.size())) return std::nullopt;
    const auto [y0, y1] = _linhas[static_cast<std::size_t>(idx)];
    const int topo = _vista()->viewport()->mapToGlobal(QPoint(0, 0)).y() + y0 - _vista()->verticalScrollBar()->value();
    return std::make_pair(topo, topo + (y1 - y0));
}

// The handle's radius is half the width left after the 2 pixel margins on both sides, and at least
// 2: a width of 12 gives 4, a width of 6 gives 2.
void _ListaFases::definir_largura_barra(int px)
{
    const QColor bg = QColor(cor::fundo_painel);
    _vista()->verticalScrollBar()->setStyleSheet(
        folha("QScrollBar:vertical { background: %1; width: %2px; margin: 2px; }"
              "QScrollBar::handle:vertical { background: @barra; border-radius: %3px; min-height: 24px; }"
              "QScrollBar::handle:vertical:hover { background: @barra_sob_ponteiro; }"
              "QScrollBar::add-line, QScrollBar::sub-line { height: 0px; }"
              "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
            .arg(bg.name())
            .arg(px)
            .arg(std::max(2, (px - 4) / 2)));
}

// Lays out the rows for width `w` and returns the height they take. With rows of 28 pixels they
// span 2 to 30, 34 to 62 and so on, and two of them give a height of 68. An empty list gives 4.
int _ListaFases::_desenhar_conteudo(int w)
{
    ++_n_desenhos;
    const int L = QFontMetrics(_f_bold).lineSpacing();
    const int alt_item = std::max(28, L + 12);
    const int bt_w = 24, bt_h = 22;
    const int n = static_cast<int>(_fases.size());
    int y = 2;
    _linhas.clear();
    const QColor claro(cor::creme);
    for (int i = 0; i < n; ++i) {
        const bool ativo = i == _sel;
        const bool marcada = _marcada && *_marcada == i;
        const int x0 = 4, x1 = w - 4;
        _linhas.emplace_back(y, y + alt_item);
        // The mark wins over the selection when both fall on the same row.
        const QColor fundo = marcada ? QColor(cor::vinho) : ativo ? QColor(cor::marca) : QColor(cor::fundo_elevado);
        auto* ret = _rrect(x0, y, x1, y + alt_item, 6, fundo);
        // The number counts from 1 and is padded to two digits, as in "F01  FR". The code goes in
        // last, so a percent sign in it is not taken for a placeholder.
        const QString rotulo = QStringLiteral("F%1  %2")
                                   .arg(i + 1, 2, 10, QLatin1Char('0'))
                                   .arg(QString::fromStdString(_fases[static_cast<std::size_t>(i)]));
        auto* txt = _texto(x0 + 8, y + alt_item / 2.0, rotulo, (ativo || marcada) ? _f_bold : _f_norm,
                           (ativo || marcada) ? claro : QColor(cor::texto_descricao), Qt::AlignLeft | Qt::AlignVCenter);
        auto selecionar = [this, i] {
            if (_ao_selecionar) _ao_selecionar(i);
        };
        _zonas[ret] = selecionar;
        // The label lies over the rectangle as an item of its own, so it needs the same action for
        // a click on the text to select the row.
        _zonas[txt] = selecionar;

        const int byc = y + (alt_item - bt_h) / 2;
        // Buttons are placed from the right edge inwards. At a width of 200, remove starts at 166,
        // down at 140 and up at 114. The last row has no down button, so its up button moves to
        // 140, and the first row has no up button.
        int bx = x1 - 6 - bt_w;
        const QColor cinza = QColor(cor::botao);
        _botao_ret(
            bx, byc, bx + bt_w, byc + bt_h, QStringLiteral("\u2715"), cinza, QColor(cor::vinho),
            [this, i] {
                if (_ao_remover) _ao_remover(i);
            },
            _f_norm, cor::texto_lista, 4);
        if (i < n - 1) {
            bx -= bt_w + 2;
            _botao_ret(
                bx, byc, bx + bt_w, byc + bt_h, QStringLiteral("\u2193"), cinza, QColor(cor::marca),
                [this, i] {
                    if (_ao_mover_fase) _ao_mover_fase(i, 1);
                },
                _f_norm, cor::texto_lista, 4);
        }
        if (i > 0) {
            bx -= bt_w + 2;
            _botao_ret(
                bx, byc, bx + bt_w, byc + bt_h, QStringLiteral("\u2191"), cinza, QColor(cor::marca),
                [this, i] {
                    if (_ao_mover_fase) _ao_mover_fase(i, -1);
                },
                _f_norm, cor::texto_lista, 4);
        }
        y += alt_item + 4;
    }
    return y + 2;
}

bool _ListaFases::_ao_roda(int delta)
{
    QScrollBar* barra = _vista()->verticalScrollBar();
    const int antes = barra->value();
    const bool tomou = _rolar(delta);
    // Reported only when the bar really moved, so a turn at either end of the list stays silent.
    if (barra->value() != antes && _ao_rolar) _ao_rolar();
    return tomou;
}

void _ListaFases::keyPressEvent(QKeyEvent* ev)
{
    const int passo = ev->key() == Qt::Key_Up ? -1 : ev->key() == Qt::Key_Down ? 1 : 0;
    // Only plain Up and Down walk the list. Other keys, and arrows with a modifier, keep the base
    // behaviour.
    if (passo == 0 || ev->modifiers() != Qt::NoModifier) {
        CanvasListaBase::keyPressEvent(ev);
        return;
    }
    // Accepted even when there is no row to go to, so an arrow at the end of the list does not
    // pass to the widget around it.
    ev->accept();
    // With nothing selected (-1), Down asks for row 0, and Up gives -2 and is dropped.
    const int alvo = _sel + passo;
    if (alvo < 0 || alvo >= static_cast<int>(_fases.size()) || !_ao_selecionar) return;
    _ao_selecionar(alvo);
    // The row opened stays in view as the keys walk past the visible ones.
    if (alvo < static_cast<int>(_linhas.size())) {
        // The spans are read after the callback because it may have redrawn the list, even with
        // fewer rows. Margins of zero scroll just far enough to show the row.
        const auto [y0, y1] = _linhas[static_cast<std::size_t>(alvo)];
        _vista()->ensureVisible(QRectF(0, y0, 1, y1 - y0), 0, 0);
    }
}

bool _ListaFases::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == _vista()->viewport() && ev->type() == QEvent::Wheel) {
        auto* we = static_cast<QWheelEvent*>(ev);
        // A turn the list does not take is left for the viewport to handle.
        if (_ao_roda(we->angleDelta().y())) {
            we->accept();
            return true;
        }
        return false;
    }
    return CanvasListaBase::eventFilter(obj, ev);
}

}  // namespace veltramond::telas::editor

#include "moc_lista_fases.cpp"
