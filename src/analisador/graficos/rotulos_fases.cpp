#include "graficos/rotulos_fases.h"

#include <QVariant>

#include <algorithm>
#include <cmath>
#include <map>

namespace analisador::graficos {

namespace {

const char* const BLOCO = "va_bloco_fase";
const char* const LINHA = "va_linha_fase";
const char* const ALERTA = "va_alerta_u";
const char* const Y_ORIGINAL = "va_y_original";  // the y the chart asked for, a fraction from the top

void guardar_y(QCPItemText* t) { t->setProperty(Y_ORIGINAL, t->position->coords().y()); }

// Back where the chart put it, shown: each layout starts from the chart's own placement.
void restaurar(QCPItemText* t)
{
    const QVariant y = t->property(Y_ORIGINAL);
    if (y.isValid() && t->position->coords().y() != y.toDouble())
        t->position->setCoords(t->position->coords().x(), y.toDouble());
    if (!t->visible()) t->setVisible(true);
}

void descer(QCPItemText* t, double pixels, double altura_eixos)
{
    const double y = t->property(Y_ORIGINAL).toDouble() + pixels / altura_eixos;
    t->position->setCoords(t->position->coords().x(), y);
}

struct Bloco {
    std::vector<std::pair<int, QCPItemText*>> linhas;  // by line number
    std::vector<double> abaixo;                        // pixels each line is moved down
    QRectF caixa;                                      // of its lines, in pixels
};

// The labels' and boxes' rectangles, as placed.
std::vector<QRectF> arrumar_eixos(QCPAxisRect* ax, std::map<int, Bloco>& blocos,
                                  const std::vector<QCPItemText*>& alertas)
{
    const double altura = ax->rect().height();
    if (altura <= 0.0) return {};
    std::vector<Bloco*> em_ordem;
    std::vector<Extensao> extensoes;
    double mais_alto = 0.0;
    for (auto& [k, b] : blocos) {
        // On a short figure the lines of a block come too close: each starts below the one above.
        std::sort(b.linhas.begin(), b.linhas.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        b.abaixo.assign(b.linhas.size(), 0.0);
        for (std::size_t i = 0; i < b.linhas.size(); ++i) {
            QCPItemText* t = b.linhas[i].second;
            if (i > 0) {
                const double topo = retangulo_do_texto(t).top();
                const double limite = retangulo_do_texto(b.linhas[i - 1].second).bottom() + 1.0;
                if (topo < limite) {
                    b.abaixo[i] = limite - topo;
                    descer(t, b.abaixo[i], altura);
                }
            }
            b.caixa = b.caixa.isNull() ? retangulo_do_texto(t) : b.caixa.united(retangulo_do_texto(t));
        }
        em_ordem.push_back(&b);
        extensoes.push_back({b.caixa.left(), b.caixa.right()});
        mais_alto = std::max(mais_alto, b.caixa.height());
    }
    const double folga = px(4.0);
    const auto fileiras = fileiras_dos_blocos(extensoes, folga);
    std::vector<QRectF> ocupados;
    for (std::size_t i = 0; i < em_ordem.size(); ++i) {
        Bloco& b = *em_ordem[i];
        if (fileiras[i] < 0) {
            for (auto& [linha, t] : b.linhas) t->setVisible(false);
            continue;
        }
        for (std::size_t k = 0; k < b.linhas.size(); ++k) {
            QCPItemText* t = b.linhas[k].second;
            if (fileiras[i] == 1) descer(t, b.abaixo[k] + mais_alto + folga / 2.0, altura);
            ocupados.push_back(retangulo_do_texto(t));
        }
    }
    // The box goes down past every label it meets, as far as the axes reach.
    for (auto* a : alertas) {
        double abaixo = 0.0;
        for (int passo = 0; passo < 8; ++passo) {
            const QRectF caixa = retangulo_do_texto(a);
            double fundo = -1.0;
            for (const QRectF& r : ocupados)
                if (r.intersects(caixa)) fundo = std::max(fundo, r.bottom());
            if (fundo < 0.0 || caixa.bottom() + (fundo - caixa.top()) > ax->rect().bottom()) break;
            abaixo += fundo - caixa.top() + folga;
            descer(a, abaixo, altura);
        }
        ocupados.push_back(retangulo_do_texto(a));
    }
    return ocupados;
}

const char* const MARGEM_TOPO = "va_margem_topo";  // the inset's top margin the legend was given

// A legend in a top corner goes down past every phase label and box whose
// columns it shares, so that it never covers one; each layout starts again
// from the margin the legend was given.
void afastar_legendas(QCPAxisRect* ax, const std::vector<QRectF>& ocupados)
{
    QCPLayoutInset* inset = ax->insetLayout();
    QMargins m = inset->margins();
    QVariant base = inset->property(MARGEM_TOPO);
    if (!base.isValid()) {
        base = m.top();
        inset->setProperty(MARGEM_TOPO, base);
    }
    if (m.top() != base.toInt()) {
        m.setTop(base.toInt());
        inset->setMargins(m);
        inset->update(QCPLayoutElement::upLayout);
    }
    double abaixo = 0.0;
    for (int i = 0; i < inset->elementCount(); ++i) {
        auto* leg = qobject_cast<QCPLegend*>(inset->elementAt(i));
        if (!leg || !leg->visible() || !(inset->insetAlignment(i) & Qt::AlignTop)) continue;
        const QRectF caixa = leg->outerRect();
        double desce = 0.0;
        for (int passo = 0; passo < 8; ++passo) {
            const QRectF aqui = caixa.translated(0.0, desce);
            double fundo = -1.0;
            for (const QRectF& r : ocupados)
                if (r.intersects(aqui)) fundo = std::max(fundo, r.bottom());
            if (fundo < 0.0) break;
            desce = fundo - caixa.top() + px(3.0);
        }
        abaixo = std::max(abaixo, desce);
    }
    if (abaixo <= 0.0) return;
    m.setTop(base.toInt() + static_cast<int>(std::ceil(abaixo)));
    inset->setMargins(m);
    inset->update(QCPLayoutElement::upLayout);
}

}  // namespace

void marcar_rotulo_de_fase(QCPItemText* t, int bloco, int linha)
{
    t->setProperty(BLOCO, bloco);
    t->setProperty(LINHA, linha);
    guardar_y(t);
}

void marcar_alerta(QCPItemText* t)
{
    t->setProperty(ALERTA, true);
    guardar_y(t);
}

bool eh_rotulo_de_fase(const QCPItemText* t) { return t->property(BLOCO).isValid(); }
bool eh_alerta(const QCPItemText* t) { return t->property(ALERTA).toBool(); }

std::vector<int> fileiras_dos_blocos(const std::vector<Extensao>& blocos, double folga, int n_fileiras)
{
    std::vector<int> r(blocos.size(), -1);
    std::vector<double> fim(static_cast<std::size_t>(std::max(0, n_fileiras)), 0.0);
    std::vector<bool> usada(fim.size(), false);
    for (std::size_t i = 0; i < blocos.size(); ++i)
        for (std::size_t f = 0; f < fim.size(); ++f)
            if (!usada[f] || blocos[i].esquerda >= fim[f] + folga) {
                r[i] = static_cast<int>(f);
                fim[f] = blocos[i].direita;
                usada[f] = true;
                break;
            }
    return r;
}

QRectF retangulo_do_texto(const QCPItemText* t)
{
    return QRectF(t->topLeft->pixelPosition(), t->bottomRight->pixelPosition()).normalized();
}

void arrumar_rotulos_de_fases(Figura* fig)
{
    std::map<QCPAxisRect*, std::map<int, Bloco>> por_eixos;
    std::map<QCPAxisRect*, std::vector<QCPItemText*>> alertas;
    for (int i = 0; i < fig->itemCount(); ++i) {
        auto* t = qobject_cast<QCPItemText*>(fig->item(i));
        if (!t || !(eh_rotulo_de_fase(t) || eh_alerta(t))) continue;
        restaurar(t);
        auto* ax = t->position->axisRect();
        if (!ax) continue;
        if (eh_alerta(t))
            alertas[ax].push_back(t);
        else
            por_eixos[ax][t->property(BLOCO).toInt()].linhas.emplace_back(t->property(LINHA).toInt(), t);
    }
    // A box on axes without labels has nothing to keep clear of.
    for (auto& [ax, blocos] : por_eixos) afastar_legendas(ax, arrumar_eixos(ax, blocos, alertas[ax]));
}

}  // namespace analisador::graficos
