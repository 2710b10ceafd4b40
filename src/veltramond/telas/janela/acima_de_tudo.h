#pragma once
// The full-screen window above every other window. In full screen the main
// window bypasses the window manager (override-redirect): nothing decorates,
// minimizes, hides or stacks it, so it is this program's own work to keep it
// and its boxes in front and to hold the keyboard:
// - every window of the program shown meanwhile (a question, a notice, a
//   chooser) bypasses the manager too and is raised above the main window
//   and given the keyboard; a managed window could never come in front of an
//   unmanaged one;
// - when one of them closes, the box still open above (or else the main
//   window) takes the keyboard back, which no window manager gives it;
// - a click on a window of the program that lacks the keyboard gives it;
// - while the program has the keyboard, the main window grabs it, so that
//   the window manager's keys (show the desktop, the window menu, switching
//   windows, closing) do not reach the manager; keys still go to the box
//   that has the focus. Another program that takes the keyboard gets it.
// While another program is to be used (`ceder`), the window steps back below
// the other windows and lets go of the keyboard.

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace veltramond::telas::janela {

class AcimaDeTudo final : public QObject {
public:
    // Watches every window of the program from now on (an event filter on
    // the application); inert until `ligar`.
    explicit AcimaDeTudo(QWidget* janela);

    // The window flags of the main window in full screen.
    static Qt::WindowFlags flags_tela_cheia();

    // Full screen on (the main window has the flags above) or off.
    void ligar(bool ligado);
    bool ligado() const { return ligado_; }
    void ceder(bool ceder);

    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool ativo() const { return ligado_ && !cedendo_ && janela_ && janela_->isVisible(); }
    void caixa_mostrada(QWidget* w);
    // The keyboard to the box open on top, or to the main window.
    void devolver();
    void tomar_teclado();

    QPointer<QWidget> janela_;
    bool ligado_ = false;
    bool cedendo_ = false;
    bool devolucao_pendente_ = false;
};

}  // namespace veltramond::telas::janela
