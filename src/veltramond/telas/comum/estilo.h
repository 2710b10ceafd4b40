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

namespace veltramond::telas::comum::estilo {

inline constexpr const char* FONTE_MARCA = "Source Serif 4";

// The screens' colours, each named once by what it is for. A screen asks
// for a role (cor::marca), never for a "#rrggbb" of its own; where one colour
// serves two purposes each purpose has its own name. The state colours that
// follow the colour-blind profile are base::cores::cor("OK"/"ATENCAO"/...),
// not these.
namespace cor {

// The brand: navy, burgundy, gold and cream, and their tones.
inline constexpr const char* marca = "#1B365D";  // the brand's navy: main buttons, headers, the selected tab
// The lighter navy: the hover of a navy button, a checkbox's hover ring.
inline constexpr const char* marca_clara = "#2a4d7a";
inline constexpr const char* marca_escura = "#142748";  // the darker navy the Mini's buttons hover to
inline constexpr const char* marca_funda = "#12244A";   // the start screen's and the placeholder's navy hover
inline constexpr const char* marca_noite = "#0f2840";   // the analyser buttons' navy hover
// The mark's burgundy centre; also the fill of a question that deletes or discards.
inline constexpr const char* vinho = "#7C2D2F";
inline constexpr const char* vinho_escuro = "#5a1f21";   // the burgundy's hover
inline constexpr const char* ouro = "#B5894A";           // the gold accent: rules under titles, section titles, notes
inline constexpr const char* ouro_escuro = "#8a6636";    // the gold's hover
inline constexpr const char* ouro_claro = "#c9a05e";     // the gold's lighter hover
inline constexpr const char* ouro_em_uso = "#C9962E";    // the gallery's "in use" badge
inline constexpr const char* creme = "#F8F4EC";          // the cream of the brand band and of text on navy
inline constexpr const char* creme_trilho = "#E3DCCD";   // the start screen's progress track on cream
inline constexpr const char* ardosia = "#6B7280";        // the start screen's slate text on cream
inline constexpr const char* ardosia_clara = "#8792A8";  // the start screen's disabled button text

// Each profile's own colour on the profile and sign-in screens, and the two columns that group them.
inline constexpr const char* perfil_professor = "#142748";            // the teacher's card
inline constexpr const char* perfil_professor_escuro = "#0E1E38";     // the teacher's hover
inline constexpr const char* perfil_aluno = "#2E5492";                // the student's card
inline constexpr const char* perfil_pesquisador = "#3D2710";          // the researcher's card
inline constexpr const char* perfil_pesquisador_escuro = "#261808";   // the researcher's hover
inline constexpr const char* perfil_participante = "#9B7535";         // the participant's card
inline constexpr const char* perfil_participante_escuro = "#6B4E1E";  // the participant's hover
inline constexpr const char* aula_fantasma = "#233E65";               // the classroom column's ghost fill
inline constexpr const char* aula_brilho = "#3B6CB7";  // the classroom column's glow; the profile dialog's focus ring
inline constexpr const char* pesquisa_cabecalho = "#5C3D15";  // the research column's header
inline constexpr const char* pesquisa_fantasma = "#6B451D";   // the research column's ghost fill

// Buttons and controls that act, and text that stands out.
inline constexpr const char* seguir = "#2B5EA7";  // the blue of the button that goes on (a question's yes, Continue)
inline constexpr const char* seguir_escuro = "#1E4580";  // its hover
inline constexpr const char* acao = "#1565C0";           // the blue of an action button (send, copy, import)
// The darker action blue: the action button's hover, the e-mail choice.
inline constexpr const char* acao_escura = "#0D47A1";
inline constexpr const char* acao_funda = "#062C8A";         // the e-mail choice's hover
inline constexpr const char* acao_clara = "#1E88E5";         // the hover of a selected thumbnail
inline constexpr const char* selecionado = "#1A3A5C";        // the fill of a chosen card
inline constexpr const char* selecionado_borda = "#3D7DD4";  // the border of a chosen card under the pointer
// The blue of a choice control: drop-downs, a checked box, a switch that is on.
inline constexpr const char* controle = "#1F6AA5";
inline constexpr const char* controle_escuro = "#144870";     // its hover and the drop-down's arrow
inline constexpr const char* controle_desligado = "#2B4F6E";  // a disabled drop-down
// The light blue of what stands out: the chosen language, a code, a path.
inline constexpr const char* destaque = "#5b9cf6";
inline constexpr const char* destaque_escuro = "#3a7de0";      // its hover and border
inline constexpr const char* info = "#64B5F6";                 // help text, help marks and links
inline constexpr const char* link = "#6B9FD4";                 // the profile dialog's link
inline constexpr const char* link_sob_ponteiro = "#9DC0E8";    // the same link under the pointer
inline constexpr const char* realce_meu = "#8AB4E8";           // the user's own entry in a list of people
inline constexpr const char* marca_ligada = "#3B8ED0";         // the fill and ring of a checked mark
inline constexpr const char* marca_ligada_centro = "#F2F5F8";  // the light centre of a checked mark

// Entries, drop-downs, boxes and scroll bars on the dark screens.
inline constexpr const char* campo = "#343638";                  // an entry's fill
inline constexpr const char* campo_texto = "#DCE4EE";            // the text of entries, drop-downs and boxes
inline constexpr const char* campo_borda = "#565B5E";            // an entry's border
inline constexpr const char* campo_desligado = "#2B2B2B";        // a disabled entry; a drop-down's list
inline constexpr const char* campo_desligado_borda = "#3E4042";  // a disabled entry's border
inline constexpr const char* caixa_borda = "#949A9F";            // an empty checkbox's ring
inline constexpr const char* texto_escolhido = "#FFFFFF";        // the text of a chosen item
inline constexpr const char* barra = "#4A4D50";  // a scroll bar's handle, a switch that is off, a progress track
inline constexpr const char* barra_sob_ponteiro = "#696969";  // the scroll bar's handle under the pointer

// Neutral fills, and the colours of windows that have their own.
inline constexpr const char* neutro = "#37474F";              // the slate of a secondary button
inline constexpr const char* neutro_escuro = "#263238";       // its hover
inline constexpr const char* faixa = "#2a2a2a";               // the read-only band; the preview's border
inline constexpr const char* faixa_texto = "#aaaaaa";         // the read-only band's text
inline constexpr const char* previa = "#111111";              // the participant preview's fill
inline constexpr const char* previa_campo = "#222222";        // the entry inside the preview
inline constexpr const char* previa_campo_borda = "#444444";  // its border
inline constexpr const char* cobertura = "#0A0A0A";           // the cover shown while the editor closes
inline constexpr const char* dica = "#78909C";                // a hint under a field
inline constexpr const char* progresso = "#242424";           // the import progress window
inline constexpr const char* progresso_texto = "#D9D9D9";     // its text
inline constexpr const char* progresso_trilho = "#333333";    // its track and its button's hover
inline constexpr const char* progresso_borda = "#4D4D4D";     // its border and its button
inline constexpr const char* lote = "#00695C";                // the teal of the history's batch and local-copy buttons
inline constexpr const char* lote_escuro = "#004D40";         // its hover
inline constexpr const char* salvar_enviar = "#4A148C";       // the purple of save-and-send
inline constexpr const char* salvar_enviar_escuro = "#38006B";  // its hover

// Success: buttons that complete, messages that report it, the session's done phases and its "+1".
inline constexpr const char* sucesso = "#2E7D32";  // the green of a button that completes (download, Continue, use)
inline constexpr const char* sucesso_escuro = "#1B5E20";  // its hover; the local-copy choice; a reached count
inline constexpr const char* sucesso_funda = "#0A3D0A";   // the local-copy choice's hover
inline constexpr const char* ok = "#4CAF50";              // status text that reports success
inline constexpr const char* ok_forte = "#43A047";        // a done mark, a password that matches, a copied code
inline constexpr const char* ok_suave = "#81C784";        // a saved message; the count of a done phase
inline constexpr const char* ok_vivo = "#66BB6A";         // the saved title; a done phase's tick
inline constexpr const char* ok_palido = "#A5D6A7";       // the text of an up-to-date notice
inline constexpr const char* ok_fundo = "#1A3E1A";        // the fill of an up-to-date notice
inline constexpr const char* fase_feita = "#162416";      // the fill of a done phase in the session's list
inline constexpr const char* fase_atual = "#1B3A1B";      // the fill of the current phase
inline constexpr const char* alvo = "#1a3a1a";            // the fill of a criterion's target cell
inline constexpr const char* mais1 = "#66FF66";           // the "+1" that rises from a point, at full strength
inline constexpr const char* mais1_1 = "#44BB44";         // the "+1" fading
inline constexpr const char* mais1_2 = "#2D8C2D";         // the "+1" fading
inline constexpr const char* mais1_3 = "#0A280A";         // the "+1" almost gone
inline constexpr const char* mais1_4 = "#010701";         // the "+1" gone

// Danger: errors and the buttons that end or delete.
inline constexpr const char* erro = "#E53935";           // error text and the error mark
inline constexpr const char* erro_claro = "#E57373";     // the sound check's error
inline constexpr const char* erro_palido = "#EF9A9A";    // the text of an error notice
inline constexpr const char* erro_fundo = "#3E1A1A";     // the fill of an error notice
inline constexpr const char* erro_borda = "#7f1010";     // the border of the editor's error box
inline constexpr const char* perigo = "#B71C1C";         // the red of a button that ends or deletes
inline constexpr const char* perigo_escuro = "#7F0000";  // its hover

// Warnings.
inline constexpr const char* aviso = "#E0A030";         // warning text in the key dialogs
inline constexpr const char* aviso_marca = "#E8A020";   // the warning mark and the titles of warnings
inline constexpr const char* aviso_inicio = "#E8A820";  // the start screen's warning
inline constexpr const char* aviso_claro = "#FFB74D";   // a password not yet confirmed
inline constexpr const char* aviso_palido = "#FFCC80";  // the text of an update notice
inline constexpr const char* aviso_fundo = "#3E2800";   // the fill of an update notice
inline constexpr const char* aviso_demora = "#FB8C00";  // an upload taking long
inline constexpr const char* reforco = "#FFD700";       // the count of reinforcers

// The Mini's variant of the states and buttons.
inline constexpr const char* mini_erro = "#ef4444";            // the Mini's error text
inline constexpr const char* mini_ok = "#22c55e";              // the Mini's "active" and "connected"
inline constexpr const char* mini_link = "#89b4fa";            // the Mini's links
inline constexpr const char* mini_aviso = "#F59E0B";           // the Mini's warning mark
inline constexpr const char* mini_ativar = "#1B6B4A";          // the Mini's activate button
inline constexpr const char* mini_copiar = "#5a8a6a";          // the Mini's copy-link button
inline constexpr const char* mini_remover = "#4A1515";         // the Mini's remove and delete buttons
inline constexpr const char* mini_remover_escuro = "#3A0000";  // their hover
inline constexpr const char* mini_excluir = "#7F1D1D";         // the Mini's discard of an unfinished form
inline constexpr const char* mini_excluir_escuro = "#5B1515";  // its hover
inline constexpr const char* mini_rolagem = "#383838";         // the Mini's form scroll area

}  // namespace cor

// Every role above by its name, for folha().
struct NomeDeCor {
    std::string_view nome;
    const char* valor;
};
#define VT_COR(papel) NomeDeCor{#papel, cor::papel}
inline constexpr NomeDeCor CORES[] = {
    VT_COR(marca), VT_COR(marca_clara), VT_COR(marca_escura), VT_COR(marca_funda), VT_COR(marca_noite), VT_COR(vinho),
    VT_COR(vinho_escuro), VT_COR(ouro), VT_COR(ouro_escuro), VT_COR(ouro_claro), VT_COR(ouro_em_uso), VT_COR(creme),
    VT_COR(creme_trilho), VT_COR(ardosia), VT_COR(ardosia_clara), VT_COR(perfil_professor),
    VT_COR(perfil_professor_escuro), VT_COR(perfil_aluno), VT_COR(perfil_pesquisador),
    VT_COR(perfil_pesquisador_escuro), VT_COR(perfil_participante), VT_COR(perfil_participante_escuro),
    VT_COR(aula_fantasma), VT_COR(aula_brilho), VT_COR(pesquisa_cabecalho), VT_COR(pesquisa_fantasma), VT_COR(seguir),
    VT_COR(seguir_escuro), VT_COR(acao), VT_COR(acao_escura), VT_COR(acao_funda), VT_COR(acao_clara),
    VT_COR(selecionado), VT_COR(selecionado_borda), VT_COR(controle), VT_COR(controle_escuro),
    VT_COR(controle_desligado), VT_COR(destaque), VT_COR(destaque_escuro), VT_COR(info), VT_COR(link),
    VT_COR(link_sob_ponteiro), VT_COR(realce_meu), VT_COR(marca_ligada), VT_COR(marca_ligada_centro), VT_COR(campo),
    VT_COR(campo_texto), VT_COR(campo_borda), VT_COR(campo_desligado), VT_COR(campo_desligado_borda),
    VT_COR(caixa_borda), VT_COR(texto_escolhido), VT_COR(barra), VT_COR(barra_sob_ponteiro), VT_COR(neutro),
    VT_COR(neutro_escuro), VT_COR(faixa), VT_COR(faixa_texto), VT_COR(previa), VT_COR(previa_campo),
    VT_COR(previa_campo_borda), VT_COR(cobertura), VT_COR(dica), VT_COR(progresso), VT_COR(progresso_texto),
    VT_COR(progresso_trilho), VT_COR(progresso_borda), VT_COR(lote), VT_COR(lote_escuro), VT_COR(salvar_enviar),
    VT_COR(salvar_enviar_escuro), VT_COR(sucesso), VT_COR(sucesso_escuro), VT_COR(sucesso_funda), VT_COR(ok),
    VT_COR(ok_forte), VT_COR(ok_suave), VT_COR(ok_vivo), VT_COR(ok_palido), VT_COR(ok_fundo), VT_COR(fase_feita),
    VT_COR(fase_atual), VT_COR(alvo), VT_COR(mais1), VT_COR(mais1_1), VT_COR(mais1_2), VT_COR(mais1_3),
    VT_COR(mais1_4), VT_COR(erro), VT_COR(erro_claro), VT_COR(erro_palido), VT_COR(erro_fundo), VT_COR(erro_borda),
    VT_COR(perigo), VT_COR(perigo_escuro), VT_COR(aviso), VT_COR(aviso_marca), VT_COR(aviso_inicio),
    VT_COR(aviso_claro), VT_COR(aviso_palido), VT_COR(aviso_fundo), VT_COR(aviso_demora), VT_COR(reforco),
    VT_COR(mini_erro), VT_COR(mini_ok), VT_COR(mini_link), VT_COR(mini_aviso), VT_COR(mini_ativar),
    VT_COR(mini_copiar), VT_COR(mini_remover), VT_COR(mini_remover_escuro), VT_COR(mini_excluir),
    VT_COR(mini_excluir_escuro), VT_COR(mini_rolagem),
};
#undef VT_COR

namespace detalhe {
// Never defined: a style-sheet template that names a colour not in CORES
// calls it while it is checked at compile time, which stops the build there.
void nome_de_cor_desconhecido();

constexpr bool letra_de_nome(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

constexpr const char* valor_de_cor(std::string_view nome)
{
    for (const NomeDeCor& c : CORES)
        if (c.nome == nome) return c.valor;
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
QString css_rotulo(const char* cor, int fonte_px, bool negrito = false, const char* fundo = "transparent", int raio = 0);
QString css_botao(const char* fundo, const char* hover, const char* texto, int raio, int fonte_px, bool negrito = false,
                  const char* alinhamento = "center");
// The same rules for one named widget only (a sheet set on a container
// before its widgets exist): the push button or the label named `nome`; the
// label has no fill or radius, and `extra` declarations go at the end.
QString css_botao_de(const char* nome, const char* fundo, const char* hover, const char* texto, int raio, int fonte_px,
                     bool negrito = false, const char* alinhamento = "center");
QString css_rotulo_de(const char* nome, const char* cor, int fonte_px, bool negrito = false, const char* extra = "");

// Sheet of a borderless rounded button with a fill and a hover fill.
QString estilo_botao(std::string_view cor, std::string_view hover, int raio, std::string_view texto = "white",
                     std::string_view texto_off = "gray50");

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

// A flat button of a fixed size (0 = natural) in its own font, never the
// dialog's default (Return belongs to the fields); the radius is a quarter of
// the height unless given.
QPushButton* botao_liso(QWidget* pai, const QString& texto, int w, int h, const QString& fg, const QString& hover,
                        int fonte_px, bool negrito = false, const QString& cor_texto = QStringLiteral("white"),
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
    // put aside, a window only to read).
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
                   std::string_view hover, int w, int h, int raio, std::string_view texto_cor = "white");
void pintar_botao(QPushButton* b, std::string_view cor, std::string_view hover, int raio);
QLineEdit* entrada(QWidget* pai, int tam, bool senha = false);
QFrame* quadro(QWidget* pai, std::string_view cor, int raio, std::string_view borda = {});

}  // namespace mini

}  // namespace veltramond::telas::comum::estilo
