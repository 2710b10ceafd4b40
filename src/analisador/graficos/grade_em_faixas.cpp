#include "graficos/grade_em_faixas.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace analisador::graficos {

namespace {

// Device rows per band: a line one or two pixels wide gives at most one
// span per row, well under the painter's threshold for going to threads.
constexpr int LINHAS_POR_FAIXA = 64;

const QString CAMADA_PRINCIPAL = QStringLiteral("main");
const QString CAMADA_GRADE = QStringLiteral("grid");
const QString CAMADA_PASSAGEM = QStringLiteral("grade_em_faixas_passagem");

// The layerables' protected drawing members, named through a derived class
// as member pointers (the layer that normally calls them is their friend).
struct MembrosDaCamada : QCPLayerable {
    static auto desenho() { return &MembrosDaCamada::draw; }
    static auto suavizacao() { return &MembrosDaCamada::applyDefaultAntialiasingHint; }
    static auto recorte() { return &MembrosDaCamada::clipRect; }
};

class GradeEmFaixas : public QCPLayerable {
public:
    GradeEmFaixas(QCustomPlot* fig, QCPGrid* grade) : QCPLayerable(fig, CAMADA_PRINCIPAL), grade_(grade) {}

    bool sem_grade() const { return grade_.isNull(); }

protected:
    void applyDefaultAntialiasingHint(QCPPainter*) const override {}

    void draw(QCPPainter* painter) override
    {
        QCPGrid* g = grade_.data();
        // Visible as the layer would see it, leaving out the hidden layer it sits on.
        if (!g || !g->visible() || (g->parentLayerable() && !g->parentLayerable()->realVisibility())) return;
        const QRect recorte = (g->*MembrosDaCamada::recorte())().translated(0, -1);
        const auto* eixo = qobject_cast<QCPAxis*>(g->parentLayerable());
        if (!eixo || eixo->orientation() != Qt::Horizontal) {
            desenhar(painter, g, recorte, nullptr);  // horizontal lines: a span or two a row
            return;
        }
        // The bands in device pixels, from the first row the clip can touch to the last.
        const QRectF no_dispositivo = painter->transform().mapRect(QRectF(recorte));
        const int topo = static_cast<int>(std::floor(no_dispositivo.top()));
        const int fundo = static_cast<int>(std::ceil(no_dispositivo.bottom()));
        const int esquerda = static_cast<int>(std::floor(no_dispositivo.left()));
        const int largura = static_cast<int>(std::ceil(no_dispositivo.right())) - esquerda;
        for (int y = topo; y < fundo; y += LINHAS_POR_FAIXA) {
            const QRect faixa(esquerda, y, largura, std::min(LINHAS_POR_FAIXA, fundo - y));
            desenhar(painter, g, recorte, &faixa);
        }
    }

private:
    // As the layer draws a child, the clip narrowed to `faixa` (device pixels) when given.
    static void desenhar(QCPPainter* painter, QCPGrid* g, const QRect& recorte, const QRect* faixa)
    {
        painter->save();
        painter->setClipRect(recorte);
        if (faixa) {
            const QTransform t = painter->transform();
            painter->resetTransform();
            painter->setClipRect(*faixa, Qt::IntersectClip);
            painter->setTransform(t);
        }
        (g->*MembrosDaCamada::suavizacao())(painter);
        (g->*MembrosDaCamada::desenho())(painter);
        painter->restore();
    }

    QPointer<QCPGrid> grade_;
};

}  // namespace

void grade_em_faixas(QCustomPlot* fig)
{
    QCPLayer* principal = fig->layer(CAMADA_PRINCIPAL);
    QCPLayer* escondida = fig->layer(CAMADA_GRADE);
    if (!principal || !escondida) return;
    escondida->setVisible(false);
    if (!fig->layer(CAMADA_PASSAGEM)) fig->addLayer(CAMADA_PASSAGEM, principal, QCustomPlot::limBelow);
    QCPLayer* passagem = fig->layer(CAMADA_PASSAGEM);
    passagem->setVisible(false);
    // The layer's order rebuilt as it stands, each grid replaced by its stand-in.
    const QList<QCPLayerable*> antes = principal->children();
    bool mudou = false;
    for (QCPLayerable* l : antes) {
        if (auto* s = dynamic_cast<GradeEmFaixas*>(l); s && s->sem_grade())
            mudou = true;
        else if (qobject_cast<QCPGrid*>(l))
            mudou = true;
    }
    if (!mudou) return;
    for (QCPLayerable* l : antes) l->setLayer(passagem);
    for (QCPLayerable* l : antes) {
        if (auto* s = dynamic_cast<GradeEmFaixas*>(l); s && s->sem_grade()) {
            delete s;
        } else if (auto* g = qobject_cast<QCPGrid*>(l)) {
            g->setLayer(escondida);
            new GradeEmFaixas(fig, g);
        } else {
            l->setLayer(principal);
        }
    }
}

}  // namespace analisador::graficos
