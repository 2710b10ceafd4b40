// A point on the session screen: the points' pulse, the cell's green flash,
// the "+1" that rises from the cell, and the conditioned-reinforcer square.
#include <algorithm>
#include <random>

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "telas/comum/app_telas.h"
#include "telas/comum/estilo.h"
#include "telas/execucao/tela_execucao.h"
#include "sessao/esquemas.h"
#include "base/i18n.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::execucao {

using comum::estilo::css;
using comum::estilo::fonte;

// Only tells on labels whose style sheet names no colour, since a colour in the sheet wins over
// the palette. The text colour is compared first, so repeated calls with the same colour cost one
// palette read.
void cor_texto(QLabel* l, const QColor& c)
{
    QPalette p = l->palette();
    if (p.color(QPalette::WindowText) == c) return;
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}

// ---------------------------------------------------------------- points and effects

// A point's effects are restyled and laid out in the event loop's next turn:
// an engine deadline that falls due with the point (the per-second row of the
// same instant) runs first, not after the effects' work, and the frame that
// shows them is the same one. A cell's flash belongs to the display it was
// earned on: the grid hidden or changed meanwhile, it is not painted.
void TelaExecucao::apos_prazos(std::function<void()> f)
{
    // The queued connection defers the call even though it is made from the screen's own thread.
    // With `this` as its context, a call still waiting when the screen is destroyed is dropped.
    QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
}

// The total and its text change at once; only the effects wait for the next turn.
void TelaExecucao::ponto(long long pontos, std::optional<int> idx_flash, std::optional<int> idx_mais1, bool)
{
    app_->definir_pontos(pontos);
    lbl_pontos->setText(base::i18n::tq("execucao.pontos") + QStringLiteral(": ") + QString::number(pontos));
    // `grade` keeps the count of shows and hides as it is now. Captured at 12 and found at 13 when
    // the lambda runs, the flash is skipped, while the pulse and the "+1" still play.
    apos_prazos([this, idx_flash, idx_mais1, grade = _trocas_grade]() {
        cor_texto(lbl_pontos, cor::pontos_ganhos);
        if (idx_flash && grade == _trocas_grade) _piscar(*idx_flash);
        // The colour goes back after 150 ms, before the size pulse is over (seven steps of 40 ms).
        // Once the session has ended the label is left as it is.
        depois(150, [this]() {
            if (!motor_->encerrado()) cor_texto(lbl_pontos, cor::ouro);
        });
        _animar_pontos(0);
        if (idx_mais1) _mostrar_mais1(*idx_mais1);
    });
}

void TelaExecucao::piscar_figura(int idx)
{
    apos_prazos([this, idx, grade = _trocas_grade]() {
        if (grade == _trocas_grade) _piscar(idx);
    });
}

void TelaExecucao::_piscar(int idx)
{
    if (idx < 0 || idx > 8) return;
    _pintar_celula(idx, true);
    depois(300, [this, idx]() { _restaurar_btn(idx); });
}

// Puts the resting colours back only where a figure is still on show. `posicoes()` must be empty
// or reach `idx`: the index is not checked here.
void TelaExecucao::_restaurar_btn(int idx)
{
    if (motor_->encerrado()) return;
    const auto& pos = motor_->posicoes();
    if (motor_->grade_visivel() && !pos.empty() && pos[static_cast<std::size_t>(idx)]) _pintar_celula(idx, false);
}

// Each step sets one size and books the next. With a base of 40 the sizes are 40, 46, 54, 60, 54,
// 46, 40, and step 7 sets 40 once more and stops.
void TelaExecucao::_animar_pontos(int passo)
{
    if (motor_->encerrado()) return;
    const int f = tam_.font_pontos;
    const int tamanhos[7] = {f, f + 6, f + 14, f + 20, f + 14, f + 6, f};
    if (passo >= 7) {
        lbl_pontos->setFont(fonte(f, true));
        return;
    }
    lbl_pontos->setFont(fonte(tamanhos[passo], true));
    depois(40, [this, passo]() { _animar_pontos(passo + 1); });
}

// Reuses an idle label from the pool, or makes one while there are fewer than five. `idx` must be
// a cell of `_btns`, as it is not checked.
void TelaExecucao::_mostrar_mais1(int idx)
{
    std::size_t item = _mais1_pool.size();
    for (std::size_t i = 0; i < _mais1_pool.size(); ++i)
        if (!_mais1_pool[i].ativo && _mais1_pool[i].lbl) {
            item = i;
            break;
        }
    // `item` still equal to the pool's size means that no label is idle. With five in the pool, a
    // further "+1" is dropped.
    if (item == _mais1_pool.size()) {
        if (_mais1_pool.size() >= _MAIS1_MAX_SIMULTANEOS) return;
        auto* l = new QLabel(QStringLiteral("+1"), app_->janela());
        l->setFont(fonte(30, true));
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->setStyleSheet(QStringLiteral("background:transparent;"));  // once: the colour then goes through the palette
        cor_texto(l, cor::mais1);
        l->adjustSize();
        l->hide();
        _mais1_pool.push_back({l, false});
    }
    QWidget* janela = app_->janela();
    QPushButton* b = _btns[static_cast<std::size_t>(idx)];
    const QPoint p = b->mapTo(janela, QPoint(0, 0));
    // Qt places in logical pixels and mapTo already measures in them: no scaling factor to undo.
    std::uniform_real_distribution<double> dx(0.0, b->width()), dy(0.0, b->height());
    // A random point inside the cell, in the window's coordinates. It is the centre of the label,
    // not its corner.
    const double x = p.x() + dx(_rng_mais1);
    const double y = p.y() + dy(_rng_mais1);
    // Taken only after the `push_back` above, which may move the pool's items.
    auto& it = _mais1_pool[item];
    it.ativo = true;
    cor_texto(it.lbl, cor::mais1);
    it.lbl->show();
    it.lbl->raise();
    _animar_mais1(item, x, y, 0);
}

// The label is passed by index because the pool may grow between two steps, which would leave a
// reference dangling. Ten steps of 25 ms raise it 5 px each, 45 px in all, and the last four
// change its tone.
void TelaExecucao::_animar_mais1(std::size_t item, double x, double y, int passo)
{
    auto& it = _mais1_pool[item];
    // The label belongs to the main window and can be gone before its animation ends; the chain
    // then stops.
    if (!it.lbl) {
        it.ativo = false;
        return;
    }
    if (passo >= 10) {
        it.lbl->hide();
        it.ativo = false;
        return;
    }
    static const char* tons[10] = {cor::mais1, cor::mais1,   cor::mais1,   cor::mais1,   cor::mais1,
                                   cor::mais1, cor::mais1_1, cor::mais1_2, cor::mais1_3, cor::mais1_4};
    cor_texto(it.lbl, QColor(QString::fromLatin1(tons[passo])));
    const QSize s = it.lbl->sizeHint();
    it.lbl->move(static_cast<int>(x - s.width() / 2.0), static_cast<int>(y - 5.0 * passo - s.height() / 2.0));
    depois(25, [this, item, x, y, passo]() { _animar_mais1(item, x, y, passo + 1); });
}

// ---------------------------------------------------------------- conditioned-reinforcer square

void TelaExecucao::_construir_reforco_condicionado(QFrame* parent)
{
    const int lado = tam_.rc_lado;
    _rc_widget = new QFrame(parent);
    _rc_widget->setStyleSheet(QStringLiteral("background:transparent;"));
    _rc_widget->setFixedSize(lado, lado);
    // With a side of 84 the gap is 3, the cell (84 - 12) / 3 = 24 and the radius 3. The minimums
    // keep a tiny square drawable.
    const int gap = std::max(1, lado / 28);
    const int cel = std::max(4, (lado - 4 * gap) / 3);
    const int raio = std::max(2, cel / 8);
    auto* g = new QGridLayout(_rc_widget);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(0);
    for (int p = 1; p <= 9; ++p) {
        auto* c = new QFrame(_rc_widget);
        c->setFixedSize(cel, cel);
        c->setStyleSheet(QStringLiteral("background:%1;border-radius:%2px;").arg(css(_RC_OFF)).arg(raio));
        // Kept on the cell so that `_rc_pintar` can write the same radius into each new sheet.
        c->setProperty("raio", raio);
        g->addWidget(c, (p - 1) / 3, (p - 1) % 3, Qt::AlignCenter);
        g->setRowMinimumHeight((p - 1) / 3, cel + 2 * gap);
        g->setColumnMinimumWidth((p - 1) % 3, cel + 2 * gap);
        _rc_cells[p] = c;
        _rc_cor_cel[p] = _RC_OFF;
    }
    _rc_pintar(motor_->rc_passos());
    // By then the grid is normally laid out. If the button is still hidden, `_rc_alinhar` does
    // nothing and the next `ciclo_exibido` measures again.
    depois(500, [this]() { _rc_alinhar(); });
}

void TelaExecucao::rc_atualizar(long long passos)
{
    apos_prazos([this, passos]() { _rc_pintar(passos); });
}

// Restyles only the cells whose colour differs from the one recorded in `_rc_cor_cel`. A lit cell
// 5, the centre, has a colour of its own.
void TelaExecucao::_rc_pintar(long long passos)
{
    if (_rc_cells.empty()) return;
    const auto acesas = sessao::_rc_estado(passos);
    for (auto& [p, cel] : _rc_cells) {
        const bool acesa = std::find(acesas.begin(), acesas.end(), p) != acesas.end();
        const std::string cor = acesa ? (p == 5 ? _RC_CENTRO : _RC_ON) : _RC_OFF;
        if (_rc_cor_cel[p] == cor || !cel) continue;
        cel->setStyleSheet(
            QStringLiteral("background:%1;border-radius:%2px;").arg(css(cor)).arg(cel->property("raio").toInt()));
        _rc_cor_cel[p] = cor;
    }
}

// Takes the horizontal centre of the third button: at x 900 and 200 wide, `_rc_cx` is 1000. A
// hidden button or one not yet laid out (width 1 or less) has no usable place, so the earlier
// alignment stays.
void TelaExecucao::_rc_alinhar()
{
    if (!_rc_widget || _btns.size() < 3) return;
    QPushButton* b = _btns[2];
    if (!b->isVisible() || b->width() <= 1) return;
    const QPoint esq = b->mapTo(this, QPoint(0, 0));
    _rc_cx = esq.x() + b->width() / 2;
    _rc_alinhado = true;
    _posicionar_absolutos();
}

void TelaExecucao::ciclo_exibido() { _rc_alinhar(); }

}  // namespace veltramond::telas::execucao
