#pragma once
// The boxes of the main window and the keys the desktop keeps. Full screen is
// the window system's own full-screen state: the window manager stacks the
// window and its boxes and moves the keyboard between them, as for any other
// program. What is left to the program:
// - every box (a question, a notice, a form, a chooser) is a dialog of the
//   window that opened it: transient for it, modal to that window only,
//   centred on it (again when a box of a fixed size grows or shrinks while
//   shown) and never kept above other programs' windows. Boxes built with
//   no owner, with the whole program modal or kept on top are made so as
//   they show;
// - a box offers the title-bar buttons that keep it with its window: close,
//   never minimize, and no maximize at a fixed size; where the toolkit draws
//   the title bar itself (Wayland) a box with buttons of its own has none,
//   and is drawn with a border of its own, as nothing else outlines it;
// - a box's button is pressed by a click only: Space never presses it, and
//   no button is the box's default for Return;
// - a window that a box blocks and that becomes active (a click on it)
//   hands the keyboard straight back to the box: keys typed into a blocked
//   window would go nowhere;
// - a key that comes with Super (Meta) or with Alt and no Control is a
//   desktop's or a program's shortcut, not typing: it never reaches a field
//   or a list as text.
// The keyboard's way back when a box closes is comum::foco_de_volta's.

#include <optional>

#include <QObject>
#include <QPointer>
#include <QWidget>

class QKeyEvent;
class QResizeEvent;

namespace veltramond::telas::janela {

class CaixasDaJanela final : public QObject {
public:
    // Watches every window of the program from now on (an event filter on
    // the application).
    explicit CaixasDaJanela(QWidget* janela);

    bool eventFilter(QObject* o, QEvent* e) override;

    // A shortcut key, not typing: Super with anything, or Alt without
    // Control (Control with Alt is AltGr on some systems, which types).
    static bool atalho_sem_texto(const QKeyEvent& k);

    // Whether the toolkit draws the boxes' title bars itself (on Wayland),
    // and a test's answer to that.
    static bool sem_barra_propria_quando_tem_botoes();
    static std::optional<bool> _barra_desenhada_pelo_toolkit_para_testes;
    // The object name of the border drawn on a box without a title bar.
    static constexpr const char* nome_da_borda = "borda_da_caixa";

private:
    void caixa_mostrada(QWidget* w);
    void caixa_mudou_de_tamanho(QWidget* w, const QResizeEvent& r);
    void centrar(QWidget* w);
    // Moved by the window system: centred again once its frame is known.
    void caixa_movida(QWidget* w);
    QPointer<QWidget> janela_;
};

}  // namespace veltramond::telas::janela
