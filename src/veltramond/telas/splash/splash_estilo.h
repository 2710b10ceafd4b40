#pragma once
// Small builders for the start screens' widgets: rounded buttons and frames
// with fill and hover colours, labels with a pixel font size, and the brand
// mark (3 x 3 grid and the two-part wordmark).

#include <string>

#include <QColor>
#include <QFont>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace veltramond::telas::estilo {

inline constexpr const char* FONTE_MARCA = "Source Serif 4";

// "#RRGGBB" of a colour name ("gray17", "#1B365D", "white").
QString css(const std::string& nome);

QFont fonte(int px, bool negrito = false, const QString& familia = {});

struct Botao {
    int largura = 0;  // 0 = natural
    int altura = 0;
    int fonte_px = 13;
    bool negrito = false;
    std::string cor = "gray30";
    std::string hover = "gray20";
    std::string cor_texto = "white";
    std::string cor_texto_desativado = "gray60";
    int raio = 8;
    int borda = 0;
};
QPushButton* botao(QWidget* pai, const QString& texto, const Botao& b);
// Re-applies the colours of a button (after a state change).
void pintar_botao(QPushButton* btn, const Botao& b);
// The two buttons of a question, both of the size, font and radius of
// `medida`: the grey one that holds back and the blue, bold one that goes on.
struct BotoesDePergunta {
    QPushButton* recuar;
    QPushButton* seguir;
};
BotoesDePergunta botoes_de_pergunta(QWidget* pai, const QString& recuar, const QString& seguir, const Botao& medida);

// Plain-text label.
QLabel* rotulo(QWidget* pai, const QString& texto, int fonte_px, const std::string& cor, bool negrito = false,
               const QString& familia = {});

// A frame with fill, corner radius and border; "transparent" fill allowed.
QFrame* quadro(QWidget* pai, const std::string& cor, int raio = 0, int borda = 0,
               const std::string& cor_borda = "transparent");
void borda_quadro(QFrame* f, const std::string& cor, int raio, int borda, const std::string& cor_borda);

// The 3 x 3 grid: squares of `lado` with radius `raio`, `pad` around each.
QWidget* grade_marca(QWidget* pai, int lado, int raio, int pad, const std::string& cor,
                     const std::string& cor_centro = "#7C2D2F");
// "Veltra" regular + "mond™" bold, no gap between them.
QWidget* palavra_marca(QWidget* pai, int fonte_px, const std::string& cor, const std::string& fundo = "transparent");

}  // namespace veltramond::telas::estilo

#include <functional>

#include <QDialog>

namespace veltramond::telas::estilo {

// A top-level dialog window whose window-manager close request runs
// `ao_fechar` (when set) instead of closing it directly.
class Dialogo : public QDialog {
    Q_OBJECT
public:
    explicit Dialogo(QWidget* pai);
    std::function<void()> ao_fechar;

protected:
    void closeEvent(QCloseEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;
};

}  // namespace veltramond::telas::estilo
