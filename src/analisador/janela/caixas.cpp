#include "janela/caixas.h"

#include "janela/estilo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>
#include <QWindow>

namespace analisador::janela {

namespace {

// Drawn over the box's rim, above its contents, taking no clicks; it
// follows the box's size.
class BordaDaCaixa final : public QWidget {
public:
    explicit BordaDaCaixa(QWidget* caixa) : QWidget(caixa)
    {
        setObjectName(QLatin1String(Caixas::nome_da_borda));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        caixa->installEventFilter(this);
        acompanhar();
    }

    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Resize || e->type() == QEvent::ChildAdded || e->type() == QEvent::Show) acompanhar();
        return false;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(cor_tk(COR_BORDA_CAIXA), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    void acompanhar()
    {
        setGeometry(parentWidget()->rect());
        raise();
    }
};

}  // namespace

std::optional<bool> Caixas::_barra_desenhada_pelo_toolkit_para_testes;

bool Caixas::barra_desenhada_pelo_toolkit()
{
    if (_barra_desenhada_pelo_toolkit_para_testes) return *_barra_desenhada_pelo_toolkit_para_testes;
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

Caixas::Caixas(QWidget* janela) : QObject(janela), janela_(janela) { qApp->installEventFilter(this); }

void Caixas::caixa_mostrada(QWidget* w)
{
    QWindow* wh = w->windowHandle();
    if (wh == nullptr) return;
    // The show event comes before the window is mapped: the flags set here
    // are the ones the window system first sees. Only the native window is
    // told, so that the widget is not re-created under the person using it.
    Qt::WindowFlags f = wh->flags();
    f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    f &= ~Qt::WindowMinimizeButtonHint;
    if (w->minimumSize() == w->maximumSize()) f &= ~Qt::WindowMaximizeButtonHint;
    const bool sem_barra = barra_desenhada_pelo_toolkit() && !w->findChildren<QAbstractButton*>().isEmpty();
    if (sem_barra) f |= Qt::FramelessWindowHint;
    wh->setFlags(f);
    if (barra_desenhada_pelo_toolkit() && f.testFlag(Qt::FramelessWindowHint) &&
        w->findChild<QWidget*>(QLatin1String(nome_da_borda), Qt::FindDirectChildrenOnly) == nullptr)
        (new BordaDaCaixa(w))->show();
}

bool Caixas::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::Show || !o->isWidgetType() || !janela_) return false;
    auto* w = static_cast<QWidget*>(o);
    if (w->isWindow() && w != janela_.data() && qobject_cast<QDialog*>(w) != nullptr) caixa_mostrada(w);
    return false;
}

}  // namespace analisador::janela
