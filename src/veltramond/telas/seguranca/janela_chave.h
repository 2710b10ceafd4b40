#pragma once
// The window of the key dialogs: a top-level window owned by the Settings
// screen, of fixed size, centred, always on top, taking all input of the
// program while it is open. Its content frame is emptied and rebuilt by each
// step of a dialog; the close box runs whatever the current step binds.

#include <functional>
#include <string>

#include <QWidget>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace veltramond {
class VeltramondApp;
}

namespace veltramond::telas::seguranca {

class JanelaChave : public QWidget {
    Q_OBJECT
public:
    JanelaChave(QWidget* tela, VeltramondApp* app, const QString& titulo, int w, int h, int sw, int sh);
    ~JanelaChave() override;

    // The close box; a no-op by default.
    std::function<void()> ao_pedido_fechar;

    // Destroys every widget of the content frame.
    void limpar();
    // The main window on top again, then the window goes.
    void fechar();

    // Widgets stacked in the content frame, centred.
    QLabel* texto(const QString& texto, int px, const std::string& cor, bool negrito, int quebra, int acima,
                  int abaixo);
    QHBoxLayout* linha_botoes(int acima, int abaixo);
    QPushButton* botao(const QString& texto, int px, bool negrito, const std::string& cor, const std::string& hover,
                       int w, int h);
    QLineEdit* entrada(int px, int w, int h, bool senha, int abaixo);
    void espaco(int px);
    // A wrapped label of fixed width is given the height of all its lines
    // (a layout squeezed by the window's fixed size would cut the last one);
    // called again after each change of text.
    static void ajustar_altura(QLabel* lbl);
    // A check box whose box shows on the dark background.
    static QCheckBox* caixa(QWidget* pai, const QString& texto, int px);

    QWidget* content = nullptr;
    QVBoxLayout* lay = nullptr;

protected:
    void closeEvent(QCloseEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    VeltramondApp* app_;
    bool fechando_ = false;
};

}  // namespace veltramond::telas::seguranca
