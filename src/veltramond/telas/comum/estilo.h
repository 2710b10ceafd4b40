#pragma once
// The screens' one style home: colour names as style-sheet text, fonts in
// pixels, and the builders of buttons, labels, frames (cards, badges) and
// the brand mark that the screens share.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

#include "base/cores.h"
#include "base/utf8.h"
#include "telas/comum/estilo_cores.h"

namespace veltramond::telas::comum::estilo {

inline constexpr const char* FONTE_MARCA = "Source Serif 4";

namespace detalhe {
// Never defined: a style-sheet template that names a colour not in CORES
// calls it while it is checked at compile time, which stops the build there.
void nome_de_cor_desconhecido();

constexpr bool letra_de_nome(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

constexpr const Cor* valor_de_cor(std::string_view nome)
{
    for (const NomeDeCor& c : CORES)
        if (c.nome == nome) return &c.valor;
    return nullptr;
}
}  // namespace detalhe

// A style-sheet template whose colours are roles written "@nome"
// ("QLabel{color:@marca;}"); every name is checked when the program is built.
class Folha {
public:
    template <std::size_t N>
    consteval Folha(const char (&texto)[N]) : _texto(texto, N - 1)
    {
        for (std::size_t i = 0; i < _texto.size(); ++i) {
            if (_texto[i] != '@') continue;
            std::size_t fim = i + 1;
            while (fim < _texto.size() && detalhe::letra_de_nome(_texto[fim])) ++fim;
            if (!detalhe::valor_de_cor(_texto.substr(i + 1, fim - i - 1))) detalhe::nome_de_cor_desconhecido();
            i = fim - 1;
        }
    }
    std::string_view texto() const { return _texto; }

private:
    std::string_view _texto;
};

// The sheet of `modelo` with each "@nome" replaced by its colour.
QString folha(Folha modelo);

// Text from the core (UTF-8) as a QString.
using base::qs;

// "#rrggbb" of a colour name exactly as the palette gives it: "transparent"
// and a name the palette does not know both come out "#000000". The older
// sheets were written with it; css() below is the one to prefer.
using base::cores::hex;

// "#rrggbb" of a colour name ("gray17", "#1B365D", "white"); "transparent"
// stays as it is, and so does a name the palette does not know.
QString css(std::string_view nome);

// A font of `px` pixels (at least 1), bold or not, of `familia` when given.
QFont fonte(int px, bool negrito = false, const QString& familia = {});
// The widget's own font (its parent's, unless set) at `px` pixels (at least
// 1), bold or not, set on the widget.
void definir_fonte(QWidget* w, int px, bool negrito = false);

// The declarations of a checked mark (a bright fill with a light centre), for
// a style sheet's "::indicator:checked" rule: on the dark cards it reads as
// checked at a glance, where an unchecked mark is an empty outline.
QString marca_ligada();

// Sheet of a label (colour, size in pixels, weight, fill, radius) and of a
// push or tool button, for widgets whose font comes from the sheet.
QString css_rotulo(const char* cor, int fonte_px, bool negrito = false, const char* fundo = "transparent",
                   int raio = 0);
QString css_botao(const char* fundo, const char* hover, const char* texto, int raio, int fonte_px, bool negrito = false,
                  const char* alinhamento = "center");
// The same rules for one named widget only (a sheet set on a container
// before its widgets exist): the push button or the label named `nome`; the
// label has no fill or radius, and `extra` declarations go at the end.
QString css_botao_de(const char* nome, const char* fundo, const char* hover, const char* texto, int raio, int fonte_px,
                     bool negrito = false, const char* alinhamento = "center");
QString css_rotulo_de(const char* nome, const char* cor, int fonte_px, bool negrito = false, const char* extra = "");

// Sheet of a borderless rounded button with a fill and a hover fill.
QString estilo_botao(std::string_view cor, std::string_view hover, int raio,
                     std::string_view texto = cor::texto_sobre_cor, std::string_view texto_off = cor::texto_apagado);

struct Botao {
    int largura = 0;  // 0 = natural
    int altura = 0;
    int fonte_px = 13;
    bool negrito = false;
    std::string cor = cor::botao;
    std::string hover = cor::botao_hover;
    std::string cor_texto = cor::texto_sobre_cor;
    std::string cor_texto_desativado = cor::texto_suave;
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

// A flat button of a fixed size (0 = natural) in its own font, never the
// dialog's default (Return belongs to the fields); the radius is a quarter of
// the height unless given.
QPushButton* botao_liso(QWidget* pai, const QString& texto, int w, int h, const QString& fg, const QString& hover,
                        int fonte_px, bool negrito = false, const QString& cor_texto = css(cor::texto_sobre_cor),
                        int raio = -1);
// A button that reads as a link or a small tag: text colour, optional
// underline, fill ("transparent" for none) and radius.
QPushButton* botao_texto(QWidget* pai, const QString& texto, int fonte_px, const std::string& cor, bool negrito,
                         bool sublinhado, const std::string& fundo = "transparent", int raio = 0);

// Plain-text label; the family is its parent's unless `familia` (or the
// font) names one.
QLabel* rotulo(QWidget* pai, const QString& texto, int fonte_px, std::string_view cor, bool negrito = false,
               const QString& familia = {});
QLabel* rotulo(QWidget* pai, const QString& texto, const QFont& f, std::string_view cor);
// Changes a label's text colour (a message turning red) on no fill.
void cor_rotulo(QLabel* l, std::string_view cor);

// A frame with fill, corner radius and border (a card, a badge); a
// "transparent" fill is allowed. Each frame gets a name of its own, so its
// sheet does not reach the frames inside it.
QFrame* quadro(QWidget* pai, const std::string& cor, int raio = 0, int borda = 0,
               const std::string& cor_borda = "transparent");
void borda_quadro(QFrame* f, const std::string& cor, int raio, int borda, const std::string& cor_borda);

// The 3 x 3 grid: squares of `lado` with radius `raio`, `pad` around each.
QWidget* grade_marca(QWidget* pai, int lado, int raio, int pad, const std::string& cor,
                     const std::string& cor_centro = cor::vinho);
// "Veltra" regular + "mond™" bold, no gap between them.
QWidget* palavra_marca(QWidget* pai, int fonte_px, const std::string& cor, const std::string& fundo = "transparent");

// A top-level dialog window whose window-manager close request runs
// `ao_fechar` (when set) instead of closing it directly.
class Dialogo : public QDialog {
    Q_OBJECT
public:
    explicit Dialogo(QWidget* pai);
    // The close box's action; null: the dialog closes.
    std::function<void()> ao_fechar;
    // Enter and Escape do nothing special in these dialogs, unless this is
    // set: then Escape does what the close box does (a question that can be
    // put aside, a window only to read). No button is the default for
    // Return: the main window's box filter sees to that for every box.
    bool escape_fecha = false;

protected:
    void closeEvent(QCloseEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;
};

// The Mini panel's look: sizes passed in, buttons whose width is a floor and
// that keep 12 px each side, entries on a dark fill, frames named "quadro".
namespace mini {

using estilo::css;
using estilo::fonte;
using estilo::qs;

// A label; text from outside is always plain text.
QLabel* rotulo(QWidget* pai, const QString& texto, int tam, bool negrito, std::string_view cor, bool quebra = false);
using estilo::cor_rotulo;
QPushButton* botao(QWidget* pai, const QString& texto, int tam, bool negrito, std::string_view cor,
                   std::string_view hover, int w, int h, int raio, std::string_view texto_cor = cor::texto_sobre_cor);
void pintar_botao(QPushButton* b, std::string_view cor, std::string_view hover, int raio);
QLineEdit* entrada(QWidget* pai, int tam, bool senha = false);
QFrame* quadro(QWidget* pai, std::string_view cor, int raio, std::string_view borda = {});

}  // namespace mini

}  // namespace veltramond::telas::comum::estilo
