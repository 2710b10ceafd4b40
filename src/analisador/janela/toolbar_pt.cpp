/*
 * Builds the chart's toolbar and carries out its actions on the plot: view history, drag and zoom
 * modes, coordinate readout, margin dialog and image saving. The history is a list of views,
 * `pilha_`, with `pos_` at the one shown, or -1 when empty. Mouse presses and releases in an
 * active mode add views, and home, back and forward only move `pos_` and apply what is stored
 * there. Margins are read and written through callbacks the owner sets, and the dialog does not
 * open without them.
 */
#include "janela/toolbar_pt.h"

#include "janela/dialogo_arquivos.h"
#include "janela/estilo.h"

#include "graficos/figura.h"
#include "janela/captura.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace analisador::janela {

// Any name outside the five tested reads `hspace`, without an error. definir_margem has the same
// fallback, so a margin added to one must be added to both.
double valor_margem(const Margens& m, const std::string& nome)
{
    if (nome == "left") return m.left;
    if (nome == "bottom") return m.bottom;
    if (nome == "right") return m.right;
    if (nome == "top") return m.top;
    if (nome == "wspace") return m.wspace;
    return m.hspace;
}

void definir_margem(Margens& m, const std::string& nome, double v)
{
    if (nome == "left")
        m.left = v;
    else if (nome == "bottom")
        m.bottom = v;
    else if (nome == "right")
        m.right = v;
    else if (nome == "top")
        m.top = v;
    else if (nome == "wspace")
        m.wspace = v;
    else
        m.hspace = v;
}

namespace {

// One slider position in margin units: QSlider holds integers, so 0.125 is position 25.
constexpr double PASSO = 0.005;

// Draws a toolbar icon with the painter on a transparent 24 by 24 pixmap. The coordinates in each
// branch are pixels of that square, and an unknown name gives an empty icon.
QIcon desenhar_icone(const QString& nome)
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor cor = cor_tk(COR_TEXTO_BOTAO);
    p.setPen(QPen(cor, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Draws a line with a filled head at `para`, 5 px long and 8 px wide. For (20,12) to (4,12)
    // the unit vector is (-1,0), so the head's base corners are (9,8) and (9,16). The two points
    // must differ, as the vector is divided by its length.
    auto seta = [&](QPointF de, QPointF para) {
        p.drawLine(de, para);
        const QPointF d = para - de;
        const double len = std::hypot(d.x(), d.y());
        const QPointF u = d / len, n(-u.y(), u.x());
        QPainterPath ponta;
        ponta.moveTo(para);
        ponta.lineTo(para - u * 5 + n * 4);
        ponta.lineTo(para - u * 5 - n * 4);
        ponta.closeSubpath();
        p.fillPath(ponta, cor);
    };
    if (nome == QStringLiteral("home")) {
        p.drawPolyline(QPolygonF({{4, 12}, {12, 4}, {20, 12}}));
        p.drawPolyline(QPolygonF({{6.5, 10}, {6.5, 20}, {17.5, 20}, {17.5, 10}}));
        p.drawRect(QRectF(10.5, 14, 3, 6));
    } else if (nome == QStringLiteral("back")) {
        seta({20, 12}, {4, 12});
    } else if (nome == QStringLiteral("forward")) {
        seta({4, 12}, {20, 12});
    } else if (nome == QStringLiteral("move")) {
        seta({12, 12}, {12, 2});
        seta({12, 12}, {12, 22});
        seta({12, 12}, {2, 12});
        seta({12, 12}, {22, 12});
    } else if (nome == QStringLiteral("zoom_to_rect")) {
        p.drawEllipse(QPointF(10, 10), 6, 6);
        p.setPen(QPen(cor, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14.5, 14.5), QPointF(21, 21));
    } else if (nome == QStringLiteral("subplots")) {
        // Three slider tracks at y 5, 12 and 19, with the middle knob to the right and the other
        // two to the left.
        for (int i = 0; i < 3; ++i) {
            const double y = 5 + i * 7;
            p.drawLine(QPointF(3, y), QPointF(21, y));
            p.setBrush(cor);
            p.drawEllipse(QPointF(i == 1 ? 15 : 8, y), 2.5, 2.5);
            p.setBrush(Qt::NoBrush);
        }
    } else if (nome == QStringLiteral("filesave")) {
        p.drawRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
        p.drawRect(QRectF(8, 4, 8, 5));
        p.drawRect(QRectF(7, 13, 10, 7));
    }
    return QIcon(pm);
}

QFont fonte_tk(int pontos)
{
    QFont f;
    f.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Inter")});
    f.setPointSize(pontos);
    return f;
}

// Rounds to three decimals first; the 'g' format then drops trailing zeros, so 0.9 shows as "0.9"
// and 0.12345 as "0.123".
QString tres_casas(double v) { return QString::number(std::round(v * 1000.0) / 1000.0, 'g', 4); }

}  // namespace

ToolbarPT::ToolbarPT(QCustomPlot* canvas, QWidget* pai) : QWidget(pai), canvas_(canvas)
{
    auto* linha = new QHBoxLayout(this);
    linha->setContentsMargins(2, 0, 2, 0);
    linha->setSpacing(2);
    for (const auto& item : TOOLITEMS) {
        // An entry without a text is a separator: a thin line with space on both sides, and no
        // button.
        if (!item.texto) {
            auto* sep = new QFrame(this);
            sep->setFixedSize(1, 22);
            sep->setStyleSheet(QStringLiteral("background: %1;").arg(COR_SEPARADOR_FERRAMENTAS));
            linha->addSpacing(4);
            linha->addWidget(sep);
            linha->addSpacing(4);
            continue;
        }
        auto* b = new QToolButton(this);
        const QString op = QString::fromUtf8(item.operacao);
        // The operation's name identifies the button here, in `botoes_` for botao(), and in the
        // comparisons that connect it below.
        b->setObjectName(op);
        b->setText(QString::fromUtf8(item.texto));
        b->setToolTip(QString::fromUtf8(item.dica));
        b->setAccessibleName(b->text());
        b->setIcon(desenhar_icone(QString::fromUtf8(item.icone)));
        b->setIconSize(QSize(20, 20));
        b->setFixedSize(28, 28);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setAutoRaise(true);
        // Only the two modes stay pressed; the other buttons act once per click.
        b->setCheckable(op == QStringLiteral("pan") || op == QStringLiteral("zoom"));
        b->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 4px; background: transparent; }"
                                        "QToolButton:hover { background: %1; }"
                                        "QToolButton:checked { background: %2; }")
                             .arg(COR_FERRAMENTA_HOVER, COR_BOTAO));
        linha->addWidget(b);
        botoes_.emplace_back(op, b);
        if (op == QStringLiteral("home"))
            connect(b, &QToolButton::clicked, this, &ToolbarPT::home);
        else if (op == QStringLiteral("back"))
            connect(b, &QToolButton::clicked, this, &ToolbarPT::back);
        else if (op == QStringLiteral("forward"))
            connect(b, &QToolButton::clicked, this, &ToolbarPT::forward);
        else if (op == QStringLiteral("pan"))
            connect(b, &QToolButton::clicked, this, &ToolbarPT::pan);
        else if (op == QStringLiteral("zoom"))
            connect(b, &QToolButton::clicked, this, &ToolbarPT::zoom);
        else if (op == QStringLiteral("configure_subplots"))
            connect(b, &QToolButton::clicked, this, &ToolbarPT::configure_subplots);
        else
            connect(b, &QToolButton::clicked, this, &ToolbarPT::save_figure);
    }
    linha->addStretch(1);
    mensagem_ = new QLabel(this);
    mensagem_->setTextFormat(Qt::PlainText);
    mensagem_->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: transparent; }").arg(COR_TEXTO_FERRAMENTAS));
    linha->addWidget(mensagem_);

    if (canvas_) {
        connect(canvas_, &QCustomPlot::mousePress, this, [this](QMouseEvent* e) {
            // The first press in a mode stores the view from before the gesture; without it home
            // and back would have nothing to return to.
            if (modo_ != Modo::nenhum && e->button() == Qt::LeftButton && pilha_.empty()) push_current();
        });
        connect(canvas_, &QCustomPlot::mouseRelease, this, [this](QMouseEvent*) {
            if (modo_ == Modo::nenhum) return;
            // The rectangle's zoom lands after this signal: look once it has.
            QTimer::singleShot(0, this, [this] {
                // A click that changed nothing equals the view at `pos_` and adds no entry. The
                // comparison also covers an empty history, where `pos_` is -1 and must not be used
                // as an index.
                if (pos_ < 0 || vista_atual() != pilha_[static_cast<size_t>(pos_)]) push_current();
            });
        });
        connect(canvas_, &QCustomPlot::mouseMove, this, &ToolbarPT::ao_mover_mouse);
    }
}

// Gives null for an unknown operation, which callers test before using the button.
QToolButton* ToolbarPT::botao(const QString& operacao) const
{
    for (const auto& [op, b] : botoes_)
        if (op == operacao) return b;
    return nullptr;
}

// Collects the range of every axis of every axis rect, hidden ones included. The order follows the
// canvas, so two views of an unchanged layout can be compared directly.
ToolbarPT::Vista ToolbarPT::vista_atual() const
{
    Vista v;
    if (!canvas_) return v;
    for (QCPAxisRect* r : canvas_->axisRects())
        for (QCPAxis* a : r->axes()) v.emplace_back(a, a->range());
    return v;
}

// Restores the stored ranges, skipping axes that are null, and redraws once after all are set. It
// leaves the history alone, so its callers move `pos_` themselves.
void ToolbarPT::aplicar_vista(const Vista& v)
{
    for (const auto& [eixo, faixa] : v)
        if (eixo) eixo->setRange(faixa);
    if (canvas_) canvas_->replot();
}

void ToolbarPT::push_current()
{
    // A new view after going back drops the views ahead of it: with 4 views and `pos_` at 1, views
    // 2 and 3 go and the new one becomes index 2.
    if (pos_ + 1 < static_cast<int>(pilha_.size())) pilha_.resize(static_cast<size_t>(pos_ + 1));
    pilha_.push_back(vista_atual());
    pos_ = static_cast<int>(pilha_.size()) - 1;
}

void ToolbarPT::home()
{
    if (pilha_.empty()) return;
    // The later views are kept, so forward still works after home.
    pos_ = 0;
    aplicar_vista(pilha_.front());
}

void ToolbarPT::back()
{
    if (pos_ <= 0) return;
    --pos_;
    aplicar_vista(pilha_[static_cast<size_t>(pos_)]);
}

void ToolbarPT::forward()
{
    // Stops at the newest view; with 3 views `pos_` can reach 2 at most.
    if (pos_ < 0 || pos_ + 1 >= static_cast<int>(pilha_.size())) return;
    ++pos_;
    aplicar_vista(pilha_[static_cast<size_t>(pos_)]);
}

// Forgets all stored views, which belong to the axes and ranges shown until now, and sets up the
// axes present. It shares its name with QWidget::update but does not ask for a repaint.
void ToolbarPT::update()
{
    pilha_.clear();
    pos_ = -1;
    configurar_eixos();
}

// Makes dragging and zooming act on all four sides of each axis rect. QCustomPlot by default moves
// only the bottom and left axes, which would leave a second scale on the right or top out of step
// with its curves.
void ToolbarPT::configurar_eixos()
{
    if (!canvas_) return;
    for (QCPAxisRect* r : canvas_->axisRects()) {
        const auto h = r->axes(QCPAxis::atBottom | QCPAxis::atTop);
        const auto v = r->axes(QCPAxis::atLeft | QCPAxis::atRight);
        r->setRangeDrag(Qt::Horizontal | Qt::Vertical);
        r->setRangeZoom(Qt::Horizontal | Qt::Vertical);
        r->setRangeDragAxes(h, v);
        r->setRangeZoomAxes(h, v);
    }
}

// Switches between no mode, drag and zoom, which exclude each other.
void ToolbarPT::definir_modo(Modo m)
{
    modo_ = (modo_ == m) ? Modo::nenhum : m;  // a second click turns the mode off
    // A click has already toggled the clicked button, but the other may still be pressed, so both
    // are set from `modo_`. setChecked does not emit clicked, so this does not call back into pan
    // or zoom.
    if (auto* b = botao(QStringLiteral("pan"))) b->setChecked(modo_ == Modo::mover);
    if (auto* b = botao(QStringLiteral("zoom"))) b->setChecked(modo_ == Modo::zoom);
    if (!canvas_) return;
    // Repeated on each change of mode, so axis rects added since the last call are covered too.
    configurar_eixos();
    canvas_->setInteraction(QCP::iRangeDrag, modo_ == Modo::mover);
    canvas_->setSelectionRectMode(modo_ == Modo::zoom ? QCP::srmZoom : QCP::srmNone);
    canvas_->setCursor(modo_ == Modo::mover  ? Qt::OpenHandCursor
                       : modo_ == Modo::zoom ? Qt::CrossCursor
                                             : Qt::ArrowCursor);
}

void ToolbarPT::pan() { definir_modo(Modo::mover); }
void ToolbarPT::zoom() { definir_modo(Modo::zoom); }

void ToolbarPT::ao_mover_mouse(QMouseEvent* e)
{
    if (!canvas_) return;
    QCPAxisRect* r = canvas_->axisRectAt(e->position());
    // axisRectAt also matches the margins that hold the tick labels; the second test keeps the
    // readout to the plotting area itself.
    if (!r || !r->rect().contains(e->position().toPoint())) {
        mensagem_->clear();
        return;
    }
    const double x = r->axis(QCPAxis::atBottom)->pixelToCoord(e->position().x());
    const double y = r->axis(QCPAxis::atLeft)->pixelToCoord(e->position().y());
    mensagem_->setText(QStringLiteral("x=%1  y=%2").arg(QString::number(x, 'g', 4), QString::number(y, 'g', 4)));
}

void ToolbarPT::configure_subplots()
{
    if (!canvas_ || !ler_margens || !aplicar_margens) return;
    const Margens atuais = ler_margens();

    auto* d = new QDialog(parentWidget() ? parentWidget()->window() : nullptr,
                          Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Closing the dialog destroys it with its controls, and every opening builds a new one from
    // the figure's current margins.
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setObjectName(QStringLiteral("dialogo_margens"));
    d->setWindowTitle(QStringLiteral("Configuração do gráfico"));
    // Plain light widgets, not the window's dark ones.
    d->setStyleSheet(QStringLiteral("QWidget { background-color: %1; color: %2; }"
                                    "QPushButton { border: 1px solid %3; padding: 4px 10px; background: %4; }"
                                    "QPushButton:hover { background: %5; }")
                         .arg(COR_MARGENS_FUNDO, COR_MARGENS_TEXTO, COR_MARGENS_BORDA_BOTAO, COR_MARGENS_BOTAO,
                              COR_MARGENS_BOTAO_HOVER));
    auto* col = new QVBoxLayout(d);
    col->setSizeConstraint(QLayout::SetFixedSize);
    col->setContentsMargins(0, 12, 0, 14);
    col->setSpacing(0);
    auto* titulo = new QLabel(QStringLiteral("Arraste os controles para ajustar as margens"), d);
    titulo->setFont(fonte_tk(11));
    titulo->setAlignment(Qt::AlignHCenter);
    col->addWidget(titulo);
    col->addSpacing(6);

    sliders.clear();
    std::vector<std::pair<QSlider*, QLabel*>> controles;
    for (const auto& par : PARAMETROS_MARGEM) {
        auto* linha = new QHBoxLayout;
        linha->setContentsMargins(20, 3, 20, 3);
        auto* rot = new QLabel(QString::fromUtf8(par.rotulo), d);
        rot->setFont(fonte_tk(10));
        // Fixed widths, here 20 digits and 6 for the value, line up the sliders of all rows and
        // keep the row still as the number changes length.
        rot->setFixedWidth(QFontMetrics(rot->font()).horizontalAdvance(QLatin1Char('0')) * 20);
        linha->addWidget(rot);
        const QString nome = QString::fromUtf8(par.nome);
        const double inicial = std::round(valor_margem(atuais, par.nome) * 1000.0) / 1000.0;
        sliders[nome] = inicial;
        auto* s = new QSlider(Qt::Horizontal, d);
        s->setObjectName(nome);
        // The division may land just beside a whole number, so the limits are rounded, not cut:
        // 0.9 / 0.005 must give 180, never 179.
        s->setRange(static_cast<int>(std::lround(par.minimo / PASSO)),
                    static_cast<int>(std::lround(par.maximo / PASSO)));
        s->setFixedWidth(320);
        // Set before the signal is connected, so opening the dialog applies nothing. A margin
        // between two positions keeps its own number in the label: 0.123 shows as such while the
        // handle sits at 25, which is 0.125.
        s->setValue(static_cast<int>(std::lround(inicial / PASSO)));
        linha->addWidget(s);
        auto* val = new QLabel(tres_casas(inicial), d);
        val->setFont(fonte_tk(10));
        val->setFixedWidth(QFontMetrics(val->font()).horizontalAdvance(QLatin1Char('0')) * 6);
        linha->addWidget(val);
        col->addLayout(linha);
        controles.emplace_back(s, val);
        const std::string chave = par.nome;
        // The dialog is the context object, so the connection ends with it. `val` is its child and
        // is not reached after that.
        connect(s, &QSlider::valueChanged, d, [this, chave, nome, val](int passo) {
            const double v = passo * PASSO;
            sliders[nome] = v;
            val->setText(tres_casas(v));
            // Starts from the margins the figure has now and changes one, so the other five keep
            // their values.
            Margens m = ler_margens();
            definir_margem(m, chave, v);
            // The figure refuses crossed edges and keeps its previous margins.
            if (m.left >= m.right || m.bottom >= m.top) return;
            aplicar_margens(m);
            // A queued replot lets several slider steps within one pass of the event loop share
            // one redraw.
            canvas_->replot(QCustomPlot::rpQueuedReplot);
        });
    }

    auto* restaurar = new QPushButton(QStringLiteral("Restaurar padrão"), d);
    restaurar->setObjectName(QStringLiteral("restaurar"));
    restaurar->setFont(fonte_tk(10));
    col->addSpacing(8);
    col->addWidget(restaurar, 0, Qt::AlignHCenter);
    // `controles` is captured by value because the local vector is gone when the button is
    // clicked. Its entries follow the order of PARAMETROS_MARGEM, which lets one index serve both.
    connect(restaurar, &QPushButton::clicked, d, [this, controles] {
        // The figure takes the defaults of Margens while the controls below show `padrao` from the
        // table, so the two must agree.
        Margens padrao;
        aplicar_margens(padrao);
        for (size_t i = 0; i < PARAMETROS_MARGEM.size(); ++i) {
            const auto& par = PARAMETROS_MARGEM[i];
            // Without the blocker each setValue would run the slider's handler and apply margins
            // one at a time, on top of the complete set just applied.
            QSignalBlocker bloqueio(controles[i].first);
            controles[i].first->setValue(static_cast<int>(std::lround(par.padrao / PASSO)));
            controles[i].second->setText(tres_casas(par.padrao));
            sliders[QString::fromUtf8(par.nome)] = par.padrao;
        }
        canvas_->replot(QCustomPlot::rpQueuedReplot);
    });

    dialogo_ = d;
    // show() returns at once, so the chart stays visible and usable while the sliders move.
    d->show();
    Captura::instancia().capturar(d);
}

void ToolbarPT::save_figure()
{
    if (!canvas_) return;
    QString nome;
    // An owner that sets this callback supplies the file name itself, and no file chooser opens.
    if (pedir_nome_salvar) {
        nome = pedir_nome_salvar();
    } else {
        const QString pasta = pasta_para_salvar ? pasta_para_salvar() : QDir::homePath();
        QFileDialog d(window(), QStringLiteral("Salvar imagem do gráfico"), pasta,
                      QStringLiteral("PNG (*.png);;PDF (*.pdf);;SVG (*.svg)"));
        preparar_dialogo_de_arquivos(d);
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.selectFile(QStringLiteral("grafico.png"));
        if (d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty()) nome = d.selectedFiles().front();
    }
    // An empty name means the choice was cancelled: nothing is written and the remembered folder
    // stays.
    if (nome.isEmpty()) return;
    // Reported before the export, so the chosen folder is passed on even when writing the image
    // fails.
    if (pasta_para_salvar_usada) pasta_para_salvar_usada(QFileInfo(nome).absolutePath());
    // The plain save writes the whole canvas as it is on screen.
    if (const auto erro =
            graficos::exportar_figura(canvas_, nome.toStdU16String(), graficos::PIXELS_POR_POLEGADA, false))
        QMessageBox::critical(window(), QStringLiteral("Erro ao salvar"), QString::fromStdString(*erro));
}

}  // namespace analisador::janela

#include "moc_toolbar_pt.cpp"
