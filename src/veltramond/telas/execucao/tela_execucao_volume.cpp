// The session's volume control: its caption, the minus and plus buttons and
// the five bars between them.
#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "telas/comum/estilo.h"
#include "telas/execucao/tela_execucao.h"
#include "base/i18n.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::execucao {

using comum::estilo::css;
using comum::estilo::fonte;

// Builds the control once per screen: the bars are appended to _vol_barras, and the refresh styles
// just the first five entries. The frame becomes a child of this screen but is not positioned
// here.
void TelaExecucao::_construir_volume()
{
    const int sh = tam_.sh;
    // Sizes scale with the screen height but have floors: a height of 1080 gives a font of 15 and
    // buttons of 31, while 700 gives 11 and 26.
    const int fs = std::max(11, sh / 70), lado = std::max(26, sh / 34);
    _vol_frame = new QFrame(this);
    _vol_frame->setStyleSheet(QStringLiteral("background:transparent;"));
    auto* h = new QHBoxLayout(_vol_frame);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    auto* cap = new QLabel(base::i18n::tq("execucao.volume"), _vol_frame);
    cap->setFont(fonte(fs));
    cap->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(css(cor::texto_dica)));
    h->addWidget(cap);
    h->addSpacing(8);
    const QString estilo = comum::estilo::estilo_botao(cor::fundo_elevado, cor::fundo_elevado_hover,
                                                       std::max(4, lado / 5), cor::texto_secundario,
                                                       cor::texto_desligado);
    _btn_vol_menos = new QPushButton(QStringLiteral("\u2212"), _vol_frame);
    _btn_vol_mais = new QPushButton(QStringLiteral("+"), _vol_frame);
    _btn_vol_menos->setObjectName(QStringLiteral("btn_vol_menos"));
    _btn_vol_mais->setObjectName(QStringLiteral("btn_vol_mais"));
    for (auto* b : {_btn_vol_menos, _btn_vol_mais}) {
        b->setFixedSize(lado, lado);
        b->setFont(fonte(fs + 2, true));
        b->setStyleSheet(estilo);
        // Clicking a button must not take keyboard focus from the widget that has it.
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(_btn_vol_menos, &QPushButton::clicked, this, [this]() { _baixar_volume(); });
    connect(_btn_vol_mais, &QPushButton::clicked, this, [this]() { _subir_volume(); });
    h->addWidget(_btn_vol_menos);
    auto* barras = new QFrame(_vol_frame);
    auto* hb = new QHBoxLayout(barras);
    hb->setContentsMargins(6, 0, 6, 0);
    hb->setSpacing(2);
    const int larg = std::max(5, sh / 170);
    for (int k = 0; k < 5; ++k) {
        auto* barra = new QFrame(barras);
        // Heights climb from 40% to 100% of the button side; with a side of 26 they are 10, 14,
        // 18, 22 and 26.
        barra->setFixedSize(larg, static_cast<int>(lado * (0.4 + 0.15 * k)));
        hb->addWidget(barra, 0, Qt::AlignBottom);
        _vol_barras.push_back(barra);
    }
    h->addWidget(barras, 0, Qt::AlignBottom);
    h->addWidget(_btn_vol_mais);
    // Has to come last, since it touches both buttons and all five bars.
    _atualizar_volume_ui();
}

void TelaExecucao::_atualizar_volume_ui()
{
    // Without the frame there are no bars or buttons to update.
    if (!_vol_frame) return;
    // The engine's step counts downwards from loudest: step 0 lights five bars and step 4 lights
    // one.
    const int acesas = 5 - motor_->passo_volume();
    for (int k = 0; k < 5; ++k)
        _vol_barras[static_cast<std::size_t>(k)]->setStyleSheet(
            QStringLiteral("background:%1;border-radius:1px;")
                .arg(css(k < acesas ? cor::fundo_claro : cor::fundo_destaque)));
    // Disabling a button at its end of the range keeps clicks within steps 0 to 4.
    _btn_vol_menos->setEnabled(motor_->passo_volume() < 4);
    _btn_vol_mais->setEnabled(motor_->passo_volume() > 0);
}

void TelaExecucao::_baixar_volume()
{
    // The engine changes first because the refresh reads the step back from it.
    motor_->baixar_volume();
    _atualizar_volume_ui();
}

void TelaExecucao::_subir_volume()
{
    motor_->subir_volume();
    _atualizar_volume_ui();
}

// Climbs the parent chain from w, so the frame itself and anything nested in it count as inside; a
// null widget or an unbuilt control gives false.
bool TelaExecucao::_dentro_do_volume(QWidget* w) const
{
    if (!_vol_frame || !w) return false;
    for (QWidget* p = w; p; p = p->parentWidget())
        if (p == _vol_frame) return true;
    return false;
}

}  // namespace veltramond::telas::execucao
