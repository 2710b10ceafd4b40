#include "telas/comum/fila_avisos.h"

#include <deque>

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "telas/comum/utils.h"

namespace veltramond::telas::comum::fila_avisos {
namespace {

class Fila final : public QObject {
public:
    explicit Fila(QWidget* janela) : QObject(janela) { setObjectName(QStringLiteral("fila_avisos")); }

    void pedir(std::function<QWidget*()> abrir)
    {
        espera_.push_back(std::move(abrir));
        agendar();
    }

    int pendentes() const { return static_cast<int>(espera_.size()) + (ocupada() ? 1 : 0); }

protected:
    bool eventFilter(QObject* alvo, QEvent* ev) override
    {
        if (alvo == atual_ && ev->type() == QEvent::Hide) liberar();
        return false;
    }

private:
    static constexpr int LIMITE_PARA_APARECER_MS = 3000;

    bool ocupada() const { return abrindo_ || !atual_.isNull(); }

    void agendar()
    {
        QPointer<Fila> eu(this);
        QTimer::singleShot(0, this, [eu] {
            if (eu) eu->proximo();
        });
    }

    void liberar()
    {
        if (atual_) atual_->removeEventFilter(this);
        disconnect(ao_destruir_);
        atual_ = nullptr;
        agendar();
    }

    void proximo()
    {
        if (ocupada() || espera_.empty()) return;
        auto abrir = std::move(espera_.front());
        espera_.pop_front();
        QWidget* w = nullptr;
        abrindo_ = true;
        // A notice that fails to open must not hold back the ones after it.
        utils::executar_protegido([&] { w = abrir(); });
        abrindo_ = false;
        if (w != nullptr && (w->isVisible() || vai_aparecer(w))) {
            atual_ = w;
            w->installEventFilter(this);
            ao_destruir_ = connect(w, &QObject::destroyed, this, [this] { liberar(); });
            // One that was to show itself a moment later and never did does
            // not hold back the ones after it. The bound is one of the
            // screens' timers, on the clock the notices' own delayed shows
            // run on, and belongs to the program rather than the window: a
            // sweep of the window's pending timers, which may take that show
            // with it, leaves the bound to free the queue.
            if (!w->isVisible()) {
                QPointer<QWidget> esperado(w);
                QPointer<Fila> eu(this);
                utils::after(nullptr, LIMITE_PARA_APARECER_MS, [eu, esperado] {
                    if (eu && esperado && eu->atual_ == esperado && !esperado->isVisible()) eu->liberar();
                });
            }
        } else {
            agendar();
        }
    }

    std::deque<std::function<QWidget*()>> espera_;
    QPointer<QWidget> atual_;
    QMetaObject::Connection ao_destruir_;
    bool abrindo_ = false;
};

Fila* fila_de(QWidget* janela, bool criar)
{
    if (janela == nullptr) return nullptr;
    QWidget* topo = janela->window();
    auto* f = topo->findChild<Fila*>(QStringLiteral("fila_avisos"), Qt::FindDirectChildrenOnly);
    if (f == nullptr && criar) f = new Fila(topo);
    return f;
}

}  // namespace

bool vai_aparecer(const QWidget* aviso)
{
    // Built and never shown nor hidden yet: a notice that shows itself on a
    // timer (a modal box raised a moment after it is built).
    return aviso != nullptr && !aviso->isVisible() && !aviso->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

void enfileirar(QWidget* janela, std::function<QWidget*()> abrir)
{
    if (Fila* f = fila_de(janela, true)) f->pedir(std::move(abrir));
}

int pendentes(QWidget* janela)
{
    const Fila* f = fila_de(janela, false);
    return f ? f->pendentes() : 0;
}

}  // namespace veltramond::telas::comum::fila_avisos
