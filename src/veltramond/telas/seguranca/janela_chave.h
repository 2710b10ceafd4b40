#pragma once
// The window of the key dialogs: a top-level window owned by the Settings
// screen, of fixed size, centred, taking all input of the
// program while it is open. Its content frame is emptied and rebuilt by each
// step of a dialog; the close box and Escape run whatever the current step
// binds. Every step is built from the same parts: a heading, wrapped texts, a
// message line, and a row of buttons at the foot, all in the sizes below.

#include <functional>
#include <initializer_list>
#include <string>

#include <QWidget>

#include "telas/comum/estilo.h"

class QCheckBox;
class QFont;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace veltramond::telas::comum {
class AppTelas;
}

namespace veltramond::telas::seguranca {

// Sizes of the key dialogs.
struct MedidasDialogo {
    int font_label, font_botao, entry_w, btn_h, btn_w, dlg_w, dlg_h, topo;
};
MedidasDialogo medidas_dialogo(int sw, int sh, int w_min, int h_min);
// Sizes of a key dialog that asks for a recovery code: as medidas_dialogo,
// and wide enough for the code's entry with its margins at the sides.
MedidasDialogo medidas_dialogo_codigo(int sw, int sh, int w_min, int h_min);
// Width of the entry for a recovery code (39 characters: eight groups of four
// and their dashes) in a font of `px` pixels: room for any code the program
// can make, whichever letters it draws, and for the entry's text margins.
int largura_entrada_codigo(const MedidasDialogo& d, int px);
// Side margin of the text inside a code's entry.
inline constexpr int MARGEM_TEXTO_CODIGO = 8;
// The widest code the code's alphabet can make in `fonte`.
QString codigo_mais_largo(const QFont& fonte);
// Pixel size of the bold font that shows `codigo` whole within the dialog's
// text width: font_label + 4, smaller only where that would not fit
// (a code of the widest letters only).
int fonte_do_codigo(const MedidasDialogo& d, const QString& codigo);

class JanelaChave : public QWidget {
    Q_OBJECT
public:
    // A window of m.dlg_w x m.dlg_h (or of height `alto` when given), centred
    // on a screen of sw x sh.
    JanelaChave(QWidget* tela, comum::AppTelas* app, const QString& titulo, const MedidasDialogo& m, int sw, int sh,
                int alto = 0);
    ~JanelaChave() override;

    // The close box and Escape; a no-op by default.
    std::function<void()> ao_pedido_fechar;

    // Destroys every widget of the content frame.
    void limpar();
    // The window goes (once, however it is asked to).
    void fechar();
    // Closes the window from the close box, Escape and `botao` alike; returns
    // that closing (safe to call after the window is gone).
    std::function<void()> fechar_por(QPushButton* botao);

    // Widgets stacked in the content frame, centred.
    QLabel* texto(const QString& texto, int px, const std::string& cor, bool negrito, int quebra, int acima,
                  int abaixo);
    QHBoxLayout* linha_botoes(int acima, int abaixo);
    QPushButton* botao(const QString& texto, int px, bool negrito, const std::string& cor, const std::string& hover,
                       int w, int h);
    QLineEdit* entrada(int px, int w, int h, bool senha, int abaixo);
    void espaco(int px);

    // The parts of a step, in the dialog's sizes: the heading at the top; a
    // text wrapped at the window's width; the message line (empty until an
    // answer comes, named "lbl_msg"; red unless told).
    QLabel* cabecalho(const QString& titulo);
    QLabel* paragrafo(const QString& t, const std::string& cor, int abaixo, bool negrito = false);
    QLabel* linha_mensagem(int abaixo, const std::string& cor = comum::estilo::cor::erro);
    // The field the step asks for, named "entry": a password, or a key code
    // (wide enough for a whole code).
    QLineEdit* campo(bool senha);
    // Buttons of the dialog's height (and width, unless `largura`): the one
    // that goes ahead blue and bold, the one that goes back grey.
    QPushButton* botao_primario(const QString& t, int largura = 0);
    QPushButton* botao_secundario(const QString& t, int largura = 0);
    // The row of buttons, left to right, centred; with `ao_pe`, the rest of the
    // window's height stays empty below it.
    QHBoxLayout* rodape(std::initializer_list<QPushButton*> botoes, int acima, int abaixo, bool ao_pe = true);
    // Width at which texts wrap.
    int quebra() const { return m.dlg_w - 50; }

    // A wrapped label of fixed width is given the height of all its lines
    // (a layout squeezed by the window's fixed size would cut the last one);
    // called again after each change of text.
    static void ajustar_altura(QLabel* lbl);
    // A check box whose box shows on the dark background.
    static QCheckBox* caixa(QWidget* pai, const QString& texto, int px);

    const MedidasDialogo m;
    QWidget* content = nullptr;
    QVBoxLayout* lay = nullptr;

protected:
    void closeEvent(QCloseEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    void pedir_fechar();

    comum::AppTelas* app_;
    bool fechando_ = false;
};

}  // namespace veltramond::telas::seguranca
