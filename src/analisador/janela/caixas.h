#pragma once
// The analysis program's boxes (its messages, the chart's margins, the file
// choosers, a message box) as the window system meets them:
// - a box offers no minimize: minimized, it would leave the window blocked
//   behind no visible box, and on Wayland no program can bring it back; a
//   box of a fixed size offers no maximize either;
// - where the toolkit draws the title bar itself (Wayland), with every
//   button whatever the flags say, a box answered by buttons of its own has
//   no title bar, and is drawn with a border of its own, as nothing else
//   outlines it there.

#include <optional>

#include <QObject>
#include <QPointer>

class QWidget;

namespace analisador::janela {

class Caixas final : public QObject {
public:
    // Watches every box of the program from now on (an event filter on the
    // application); `janela` is the main window, never treated as a box.
    explicit Caixas(QWidget* janela);

    bool eventFilter(QObject* o, QEvent* e) override;

    // Whether the toolkit draws the title bars itself (Wayland), and a
    // test's answer to that.
    static bool barra_desenhada_pelo_toolkit();
    static std::optional<bool> _barra_desenhada_pelo_toolkit_para_testes;
    // The object name of the border drawn on a box without a title bar.
    static constexpr const char* nome_da_borda = "borda_da_caixa";

private:
    void caixa_mostrada(QWidget* w);
    QPointer<QWidget> janela_;
};

}  // namespace analisador::janela
