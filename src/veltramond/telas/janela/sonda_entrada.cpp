#include "telas/janela/sonda_entrada.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include "telas/comum/app_telas.h"
#include "telas/comum/fila_avisos.h"

namespace veltramond::telas::janela::sonda_entrada {
namespace {

// Rounds through the event queue before the line is written: the handling
// of an input may queue work, and that work may queue more (drawing, for one).
constexpr int RODADAS = 3;

const QEvent::Type TIPO_RODADA = static_cast<QEvent::Type>(QEvent::registerEventType());

class Rodada final : public QEvent {
public:
    Rodada(const char* tipo, int restantes) : QEvent(TIPO_RODADA), tipo(tipo), restantes(restantes) {}
    const char* tipo;
    int restantes;
};

class Sonda final : public QObject {
public:
    Sonda(std::FILE* arquivo, QWidget* janela)
        : QObject(QCoreApplication::instance()), arquivo_(arquivo), janela_(janela)
    {}
    ~Sonda() override { std::fclose(arquivo_); }

protected:
    bool eventFilter(QObject* alvo, QEvent* ev) override
    {
        // An input reaches the window first and its widgets from there: the
        // window's copy is counted, once.
        if (!alvo->isWindowType() || !ev->spontaneous()) return false;
        const char* tipo = nullptr;
        switch (ev->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // Both: with a popup open the press goes to the popup and its
            // window sees only the release; a key that closes a popup may
            // leave its release to no window of the program.
            if (!static_cast<QKeyEvent*>(ev)->isAutoRepeat()) tipo = "tecla";
            break;
        case QEvent::MouseButtonRelease: tipo = "botao"; break;
        case QEvent::MouseMove: tipo = "movimento"; break;
        default: break;
        }
        // Low priority: behind the drawing the handling asks for.
        if (tipo) QCoreApplication::postEvent(this, new Rodada(tipo, RODADAS), Qt::LowEventPriority);
        return false;
    }

    bool event(QEvent* ev) override
    {
        if (ev->type() != TIPO_RODADA) return QObject::event(ev);
        const auto* r = static_cast<Rodada*>(ev);
        if (r->restantes > 1) {
            QCoreApplication::postEvent(this, new Rodada(r->tipo, r->restantes - 1), Qt::LowEventPriority);
            return true;
        }
        // The display has processed every drawing request sent so far.
        QGuiApplication::sync();
        const int avisos = janela_ ? comum::fila_avisos::pendentes(janela_.data()) : 0;
        // The sizes the window and the screen in view are laid out for.
        QSize janela, tela;
        if (janela_) {
            janela = janela_->size();
            if (const auto* app = qobject_cast<const comum::AppTelas*>(janela_.data()); app && app->frame_atual())
                tela = app->frame_atual()->size();
        }
        std::fprintf(arquivo_, "%ld %s avisos=%d janela=%dx%d tela=%dx%d\n", ++linhas_, r->tipo, avisos, janela.width(),
                     janela.height(), tela.width(), tela.height());
        std::fflush(arquivo_);
        return true;
    }

private:
    std::FILE* arquivo_;
    QPointer<QWidget> janela_;
    long linhas_ = 0;
};

}  // namespace

void instalar_se_pedida(QWidget* janela)
{
    const char* caminho = std::getenv(VARIAVEL);
    if (caminho == nullptr || *caminho == '\0' || QCoreApplication::instance() == nullptr) return;
    std::FILE* arquivo = std::fopen(caminho, "a");
    if (arquivo == nullptr) return;
    QCoreApplication::instance()->installEventFilter(new Sonda(arquivo, janela));
}

}  // namespace veltramond::telas::janela::sonda_entrada
