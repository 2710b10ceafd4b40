#pragma once
// Every two-button question of the screens, in one of two forms:
// - montar / mostrar: texts centred across a fixed-size window (a title, a
//   line under it, or one message that takes the height) over two coloured
//   buttons side by side. Each question is its data: keys, fonts, sizes,
//   room, button order and names; texts from the left, buttons as wide as
//   their text or in the program's common look where a screen asks for
//   them. mostrar also answers once, however the question is left; a screen
//   with its own way of answering only lays the question out with montar.
// - perguntar: the program's message box (the one its notices use) with the
//   question's glyph beside a message already translated, waiting for the
//   answer.

#include <functional>
#include <optional>
#include <string>

#include <QMargins>
#include <QString>

#include "telas/comum/estilo_cores.h"

class QDialog;
class QPushButton;
class QWidget;

namespace veltramond::telas::comum::pergunta {

struct Botao {
    const char* chave = nullptr;  // the button's text (a translation key)
    int largura = 0;              // 0: as wide as its text (perguntar: the message box's own width)
    std::string cor;              // colour names (roles)
    std::string hover;
    const char* nome = nullptr;  // its object name; btn_nao / btn_sim when not given
    QString traduzido;           // its text already translated, in place of a key
    bool negrito = false;
    std::string cor_texto;  // white when not given
};

// A text of the question, centred across the window unless it starts at the
// left; left out when it has no text.
struct Texto {
    const char* chave = nullptr;  // a translation key, or
    QString traduzido;            // a text already translated
    int fonte = 0;
    bool negrito = false;
    std::string cor = comum::estilo::cor::texto;
    bool quebra = false;    // wraps, and (unless from the left) stands centred in the height it is given
    int estica = 0;         // its share of the height left over (none: it goes below the buttons)
    int lados = 0;          // room on its left and right
    QString nome;           // its object name, where one is read
    bool esquerda = false;  // starts at the left, at the label's own alignment
};

struct Pergunta {
    QString nome;                                  // the dialog's object name
    const char* titulo_janela = nullptr;           // the window's title (a translation key); none when not given
    int largura = 0, altura = 0;                   // the dialog's size; 0: the caller named, sized and centred it
    int sw = 0, sh = 0;                            // the screen's, to centre it
    std::optional<QMargins> margens = QMargins();  // around everything (none: the style's)
    int espaco = 0;                                // between the parts, the buttons too (-1: the style's)
    Texto titulo, linha;
    Texto nota;                // a third text, under the line
    int entre = 0;             // between the title and the line
    int folga = 0;             // above the buttons
    int folga_baixo = 0;       // below them
    bool sobra_acima = false;  // the height left over goes above the buttons
    int fonte_botao = 0, altura_botao = 0;
    int raio_botao = -1;            // -1: a quarter of the height
    int entre_botoes = 12;          // besides the spacing
    int lados_botao = 0;            // room each side of a button's text (a button with no width is as wide as it)
    std::string cor_desativado;     // the text of a disabled button (none: the style's)
    bool botoes_do_estilo = false;  // the program's common buttons (estilo::botao; a hand over them)
    bool sim_primeiro = false;
    bool mao = false;  // the pointer over the buttons is a hand
    Botao nao, sim;
};

struct Botoes {
    QPushButton* nao;
    QPushButton* sim;
};

// Lays the question out in `dlg` (an empty dialog, its parent set) and
// centres it; nothing is wired or shown.
Botoes montar(QDialog* dlg, const Pergunta& p);

// montar, then shows the dialog, giving it the keyboard once the window
// system has mapped it. `resposta` comes exactly once, after the dialog is
// hidden (it is deleted later): true for `sim`, false for `nao` or a
// rejection (the window's close button).
void mostrar(QDialog* dlg, const Pergunta& p, std::function<void(bool)> resposta);

// A question in the message box: "?" in `cor_glifo` beside `texto`, then
// `nao` and `sim` left to right at the box's own sizes.
struct Mensagem {
    QString texto;  // already translated
    std::string cor_glifo;
    Botao nao, sim;
};

// The question most screens ask: a dark grey No and a navy Yes under a gold
// glyph (the Yes in `cor_sim` where given, wine-dark on hover unless navy).
Mensagem sim_nao(const QString& texto, std::optional<estilo::Cor> cor_sim = std::nullopt);

// Asks `m` over the top-level window of `app`, modal to it, and waits (the
// event loop runs meanwhile): true for `sim` only, false for `nao` or a box
// closed otherwise. Under utils::_responder_dialogos the answer is the
// test's, with the values "nao" and "sim".
bool perguntar(QWidget* app, const Mensagem& m);

}  // namespace veltramond::telas::comum::pergunta
