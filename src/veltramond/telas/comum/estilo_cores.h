#pragma once
// The screens' colour roles, apart from the widget builders of estilo.h so
// that a screen's model, which draws nothing, can name the colours it hands
// to its view.

#include <cstdint>
#include <string>
#include <string_view>

#include <QColor>
#include <QString>

namespace veltramond::telas::comum::estilo {

namespace detalhe {
// Never defined: a role written with a value Cor cannot read calls it while
// the role is built at compile time, which stops the build there.
void valor_de_cor_desconhecido();

constexpr int algarismo_hexa(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    valor_de_cor_desconhecido();
    return 0;
}

// The grey grayN: round(N * 2.55) per channel, as base::cores reads it.
constexpr int cinza(int n) { return static_cast<int>(n * 2.55 + 0.5); }
}  // namespace detalhe

// The screens' colours, each named once by what it is for. A screen asks
// for a role (cor::marca), never for a "#rrggbb" of its own; where one colour
// serves two purposes each purpose has its own name. The state colours that
// follow the colour-blind profile are base::cores::cor("OK"/"ATENCAO"/...),
// not these.
namespace cor {

// A colour role's value: red, green and blue, read when the program is built
// from "#rrggbb", a grey "grayN", or one of the few names the screens wrote
// ("white", "red", "green", "lightgreen", "orange", "gray"), each read as the
// palette of base::cores reads it. A role is a colour: it converts to QColor,
// and it goes into a style sheet as css(role) (or "@role" inside folha()).
// Where a builder takes a colour name, a role goes in as its "#rrggbb".
class Cor {
public:
    consteval explicit Cor(const char* texto)
    {
        const std::string_view t(texto);
        if (t.size() == 7 && t[0] == '#') {
            _r = static_cast<std::uint8_t>(detalhe::algarismo_hexa(t[1]) * 16 + detalhe::algarismo_hexa(t[2]));
            _g = static_cast<std::uint8_t>(detalhe::algarismo_hexa(t[3]) * 16 + detalhe::algarismo_hexa(t[4]));
            _b = static_cast<std::uint8_t>(detalhe::algarismo_hexa(t[5]) * 16 + detalhe::algarismo_hexa(t[6]));
        } else if (t.size() > 4 && t.substr(0, 4) == "gray") {
            int n = 0;
            for (const char c : t.substr(4)) {
                if (c < '0' || c > '9') detalhe::valor_de_cor_desconhecido();
                n = n * 10 + (c - '0');
            }
            if (n > 100) detalhe::valor_de_cor_desconhecido();
            _r = _g = _b = static_cast<std::uint8_t>(detalhe::cinza(n));
        } else if (t == "white") {
            _r = _g = _b = 255;
        } else if (t == "gray") {  // the X11 grey, not the web's
            _r = _g = _b = 0xBE;
        } else if (t == "red") {
            _r = 255;
        } else if (t == "green") {  // the X11 green, not the web's
            _g = 255;
        } else if (t == "lightgreen") {
            _r = 0x90, _g = 0xEE, _b = 0x90;
        } else if (t == "orange") {
            _r = 0xFF, _g = 0xA5;
        } else {
            detalhe::valor_de_cor_desconhecido();
        }
        constexpr char digitos[] = "0123456789abcdef";
        const std::uint8_t canais[] = {_r, _g, _b};
        _nome[0] = '#';
        for (int i = 0; i < 3; ++i) {
            _nome[1 + 2 * i] = digitos[canais[i] >> 4];
            _nome[2 + 2 * i] = digitos[canais[i] & 0xF];
        }
    }

    constexpr int r() const { return _r; }
    constexpr int g() const { return _g; }
    constexpr int b() const { return _b; }
    // "#rrggbb" in lower case, as QColor::name() writes it.
    constexpr std::string_view nome() const { return {_nome, 7}; }

    operator QColor() const { return QColor(_r, _g, _b); }
    // The same colour with an opacity of its own (0..255).
    QColor com_alfa(int alfa) const { return QColor(_r, _g, _b, alfa); }
    // For the builders that take a colour name ("transparent", a state's
    // colour from base::cores, or a role): its "#rrggbb".
    constexpr operator std::string_view() const { return nome(); }
    constexpr operator const char*() const { return _nome; }
    operator std::string() const { return std::string(nome()); }

    friend constexpr bool operator==(const Cor&, const Cor&) = default;

private:
    std::uint8_t _r = 0, _g = 0, _b = 0;
    char _nome[8] = {};
};

// A role in a style sheet: its "#rrggbb". The one way a role goes into one.
inline QString css(Cor c) { return QString::fromLatin1(c.nome().data(), static_cast<qsizetype>(c.nome().size())); }

// Down to the list of every role, laid out by hand: the comments stand in
// columns aligned group by group.
// clang-format off
// The brand: navy, burgundy, gold and cream, and their tones.
inline constexpr Cor marca{"#1B365D"};  // the brand's navy: main buttons, headers, the selected tab
// The lighter navy: the hover of a navy button, a checkbox's hover ring.
inline constexpr Cor marca_clara{"#2a4d7a"};
inline constexpr Cor marca_escura{"#142748"};  // the darker navy the Mini's buttons hover to
inline constexpr Cor marca_funda{"#12244A"};   // the start screen's and the placeholder's navy hover
inline constexpr Cor marca_noite{"#0f2840"};   // the analyser buttons' navy hover
// The mark's burgundy centre; also the fill of a question that deletes or discards.
inline constexpr Cor vinho{"#7C2D2F"};
inline constexpr Cor vinho_escuro{"#5a1f21"};   // the burgundy's hover
inline constexpr Cor ouro{"#B5894A"};           // the gold accent: rules under titles, section titles, notes
inline constexpr Cor ouro_escuro{"#8a6636"};    // the gold's hover
inline constexpr Cor ouro_claro{"#c9a05e"};     // the gold's lighter hover
inline constexpr Cor ouro_em_uso{"#C9962E"};    // the gallery's "in use" badge
inline constexpr Cor creme{"#F8F4EC"};          // the cream of the brand band and of text on navy
inline constexpr Cor creme_trilho{"#E3DCCD"};   // the start screen's progress track on cream
inline constexpr Cor ardosia{"#6B7280"};        // the start screen's slate text on cream
inline constexpr Cor ardosia_clara{"#8792A8"};  // the start screen's disabled button text

// Each profile's own colour on the profile and sign-in screens, and the two columns that group them.
inline constexpr Cor perfil_professor{"#142748"};            // the teacher's card
inline constexpr Cor perfil_professor_escuro{"#0E1E38"};     // the teacher's hover
inline constexpr Cor perfil_aluno{"#2E5492"};                // the student's card
inline constexpr Cor perfil_pesquisador{"#3D2710"};          // the researcher's card
inline constexpr Cor perfil_pesquisador_escuro{"#261808"};   // the researcher's hover
inline constexpr Cor perfil_participante{"#9B7535"};         // the participant's card
inline constexpr Cor perfil_participante_escuro{"#6B4E1E"};  // the participant's hover
inline constexpr Cor aula_fantasma{"#233E65"};               // the classroom column's ghost fill
inline constexpr Cor aula_brilho{"#3B6CB7"};  // the classroom column's glow; the profile dialog's focus ring
inline constexpr Cor pesquisa_cabecalho{"#5C3D15"};  // the research column's header
inline constexpr Cor pesquisa_fantasma{"#6B451D"};   // the research column's ghost fill

// Buttons and controls that act, and text that stands out.
inline constexpr Cor seguir{"#2B5EA7"};  // the blue of the button that goes on (a question's yes, Continue)
inline constexpr Cor seguir_escuro{"#1E4580"};  // its hover
inline constexpr Cor acao{"#1565C0"};           // the blue of an action button (send, copy, import)
// The darker action blue: the action button's hover, the e-mail choice.
inline constexpr Cor acao_escura{"#0D47A1"};
inline constexpr Cor acao_funda{"#062C8A"};         // the e-mail choice's hover
inline constexpr Cor acao_clara{"#1E88E5"};         // the hover of a selected thumbnail
inline constexpr Cor selecionado{"#1A3A5C"};        // the fill of a chosen card
inline constexpr Cor selecionado_borda{"#3D7DD4"};  // the border of a chosen card under the pointer
// The blue of a choice control: drop-downs, a checked box, a switch that is on.
inline constexpr Cor controle{"#1F6AA5"};
inline constexpr Cor controle_escuro{"#144870"};     // its hover and the drop-down's arrow
inline constexpr Cor controle_desligado{"#2B4F6E"};  // a disabled drop-down
// The light blue of what stands out: the chosen language, a code, a path.
inline constexpr Cor destaque{"#5b9cf6"};
inline constexpr Cor destaque_escuro{"#3a7de0"};      // its hover and border
inline constexpr Cor info{"#64B5F6"};                 // help text, help marks and links
inline constexpr Cor link{"#6B9FD4"};                 // the profile dialog's link
inline constexpr Cor link_sob_ponteiro{"#9DC0E8"};    // the same link under the pointer
inline constexpr Cor realce_meu{"#8AB4E8"};           // the user's own entry in a list of people
inline constexpr Cor marca_ligada{"#3B8ED0"};         // the fill and ring of a checked mark
inline constexpr Cor marca_ligada_centro{"#F2F5F8"};  // the light centre of a checked mark

// Entries, drop-downs, boxes and scroll bars on the dark screens.
inline constexpr Cor campo{"#343638"};                  // an entry's fill
inline constexpr Cor campo_texto{"#DCE4EE"};            // the text of entries, drop-downs and boxes
inline constexpr Cor campo_borda{"#565B5E"};            // an entry's border
inline constexpr Cor campo_desligado{"#2B2B2B"};        // a disabled entry; a drop-down's list
inline constexpr Cor campo_desligado_borda{"#3E4042"};  // a disabled entry's border
inline constexpr Cor caixa_borda{"#949A9F"};            // an empty checkbox's ring
inline constexpr Cor texto_escolhido{"#FFFFFF"};        // the text of a chosen item
inline constexpr Cor barra{"#4A4D50"};  // a scroll bar's handle, a switch that is off, a progress track
inline constexpr Cor barra_sob_ponteiro{"#696969"};  // the scroll bar's handle under the pointer

// Neutral fills, and the colours of windows that have their own.
inline constexpr Cor neutro{"#37474F"};              // the slate of a secondary button
inline constexpr Cor neutro_escuro{"#263238"};       // its hover
inline constexpr Cor faixa{"#2a2a2a"};               // the read-only band; the preview's border
inline constexpr Cor faixa_texto{"#aaaaaa"};         // the read-only band's text
inline constexpr Cor previa{"#111111"};              // the participant preview's fill
inline constexpr Cor previa_campo{"#222222"};        // the entry inside the preview
inline constexpr Cor previa_campo_borda{"#444444"};  // its border
inline constexpr Cor cobertura{"#0A0A0A"};           // the cover shown while the editor loads or closes
inline constexpr Cor fundo_miniatura{"#262626"};     // the fill around a figure's thumbnail
inline constexpr Cor fundo_arranque{"#000000"};      // the main window's own fill, before the splash stands above it
inline constexpr Cor texto_lista{"#DCE4EE"};         // the text of a drawn list's buttons
inline constexpr Cor lista_hover{"#E5E5E5"};         // a drawn list's glyph under the pointer
inline constexpr Cor aviso_cartao{"#E65100"};        // the warning line of an experiment's card
inline constexpr Cor dica{"#78909C"};                // a hint under a field
inline constexpr Cor progresso{"#242424"};           // the import progress window
inline constexpr Cor progresso_texto{"#D9D9D9"};     // its text
inline constexpr Cor progresso_trilho{"#333333"};    // its track and its button's hover
inline constexpr Cor progresso_borda{"#4D4D4D"};     // its border and its button
inline constexpr Cor lote{"#00695C"};                // the teal of the history's batch and local-copy buttons
inline constexpr Cor lote_escuro{"#004D40"};         // its hover
inline constexpr Cor salvar_enviar{"#4A148C"};       // the purple of save-and-send
inline constexpr Cor salvar_enviar_escuro{"#38006B"};  // its hover

// Success: buttons that complete, messages that report it, the session's done phases and its "+1".
inline constexpr Cor sucesso{"#2E7D32"};  // the green of a button that completes (download, Continue, use)
inline constexpr Cor sucesso_escuro{"#1B5E20"};  // its hover; the local-copy choice; a reached count
inline constexpr Cor sucesso_funda{"#0A3D0A"};   // the local-copy choice's hover
inline constexpr Cor ok{"#4CAF50"};              // status text that reports success
inline constexpr Cor ok_forte{"#43A047"};        // a done mark, a password that matches, a copied code
inline constexpr Cor ok_suave{"#81C784"};        // a saved message; the count of a done phase
inline constexpr Cor ok_vivo{"#66BB6A"};         // the saved title; a done phase's tick
inline constexpr Cor ok_palido{"#A5D6A7"};       // the text of an up-to-date notice
inline constexpr Cor ok_fundo{"#1A3E1A"};        // the fill of an up-to-date notice
inline constexpr Cor fase_feita{"#162416"};      // the fill of a done phase in the session's list
inline constexpr Cor fase_atual{"#1B3A1B"};      // the fill of the current phase
inline constexpr Cor alvo{"#1a3a1a"};            // the fill of a criterion's target cell
inline constexpr Cor pontos_ganhos{"#FFFFFF"};       // the points' count in the moment a point is won
inline constexpr Cor mais1{"#66FF66"};           // the "+1" that rises from a point, at full strength
inline constexpr Cor mais1_1{"#44BB44"};         // the "+1" fading
inline constexpr Cor mais1_2{"#2D8C2D"};         // the "+1" fading
inline constexpr Cor mais1_3{"#0A280A"};         // the "+1" almost gone
inline constexpr Cor mais1_4{"#010701"};         // the "+1" gone

// Danger: errors and the buttons that end or delete.
inline constexpr Cor erro{"#E53935"};           // error text and the error mark
inline constexpr Cor erro_claro{"#E57373"};     // the sound check's error
inline constexpr Cor erro_palido{"#EF9A9A"};    // the text of an error notice
inline constexpr Cor erro_fundo{"#3E1A1A"};     // the fill of an error notice
inline constexpr Cor erro_borda{"#7f1010"};     // the border of the editor's error box
inline constexpr Cor perigo{"#B71C1C"};         // the red of a button that ends or deletes
inline constexpr Cor perigo_escuro{"#7F0000"};  // its hover

// Warnings.
inline constexpr Cor aviso{"#E0A030"};         // warning text in the key dialogs
inline constexpr Cor aviso_marca{"#E8A020"};   // the warning mark and the titles of warnings
inline constexpr Cor aviso_inicio{"#E8A820"};  // the start screen's warning
inline constexpr Cor aviso_claro{"#FFB74D"};   // a password not yet confirmed
inline constexpr Cor aviso_palido{"#FFCC80"};  // the text of an update notice
inline constexpr Cor aviso_fundo{"#3E2800"};   // the fill of an update notice
inline constexpr Cor aviso_demora{"#FB8C00"};  // an upload taking long
inline constexpr Cor reforco{"#FFD700"};       // the count of reinforcers

// The Mini's variant of the states and buttons.
inline constexpr Cor mini_erro{"#ef4444"};            // the Mini's error text
inline constexpr Cor mini_ok{"#22c55e"};              // the Mini's "active" and "connected"
inline constexpr Cor mini_link{"#89b4fa"};            // the Mini's links
inline constexpr Cor mini_aviso{"#F59E0B"};           // the Mini's warning mark
inline constexpr Cor mini_ativar{"#1B6B4A"};          // the Mini's activate button
inline constexpr Cor mini_copiar{"#5a8a6a"};          // the Mini's copy-link button
inline constexpr Cor mini_remover{"#4A1515"};         // the Mini's remove and delete buttons
inline constexpr Cor mini_remover_escuro{"#3A0000"};  // their hover
inline constexpr Cor mini_excluir{"#7F1D1D"};         // the Mini's discard of an unfinished form
inline constexpr Cor mini_excluir_escuro{"#5B1515"};  // its hover
inline constexpr Cor mini_rolagem{"#383838"};         // the Mini's form scroll area

// The Experiments screen and its dialogs.
inline constexpr Cor vinho_escuro_pub{"#5E1F21"};  // the burgundy's hover on the publication dialogs and the list
inline constexpr Cor vinho_escuro_senhas{"#5E2123"};  // the responsible profile's hover in the password dialog
inline constexpr Cor info_palido{"#90CAF9"};          // the packages banner's text and the package tags
inline constexpr Cor info_fundo{"#1A2B4A"};           // the packages banner's fill
inline constexpr Cor pacote{"#1E3A6E"};               // the install and packages buttons
inline constexpr Cor pacote_escuro{"#162D58"};        // their hover
inline constexpr Cor pacote_experimentos{"#42A5F5"};  // the tag of a package of experiments
inline constexpr Cor publicar_lab{"#E65100"};  // the orange of updating the lab and of confirming a removal from the Mini
inline constexpr Cor publicar_lab_escuro{"#BF360C"};  // its hover
inline constexpr Cor publicar{"#BF6000"};             // the button that opens the publication choices
inline constexpr Cor publicar_escuro{"#8D4600"};      // its hover
inline constexpr Cor testar{"#F9A825"};  // the amber of the pre-test button; the tag of a package of figures
inline constexpr Cor testar_escuro{"#F57F17"};        // its hover
inline constexpr Cor duplicar{"#5D4E8A"};             // the purple of Duplicate
inline constexpr Cor duplicar_escuro{"#3E2F6A"};      // its hover; the fill of the second duplicate choice
inline constexpr Cor duplicar_funda{"#2A1F4A"};       // that choice's hover
inline constexpr Cor exportar{"#5D4037"};             // the brown of Export
inline constexpr Cor exportar_escuro{"#3E2723"};      // its hover
inline constexpr Cor expandido{"#1E4D2B"};            // the summary button while the card is expanded
inline constexpr Cor expandido_escuro{"#145220"};     // its hover
inline constexpr Cor mini_enviar{"#0d6b35"};          // the confirmation of an upload to the Mini
inline constexpr Cor mini_enviar_escuro{"#084d25"};   // its hover
inline constexpr Cor autorizar{"#1E7D32"};            // the authorise button
inline constexpr Cor autorizar_escuro{"#155724"};     // its hover
inline constexpr Cor pendencia_fundo{"#3A2E18"};      // the fill of a card with a problem
inline constexpr Cor pendencia_titulo{"#F0C987"};     // a problem card's title
inline constexpr Cor pendencia_acao{"#D9B87A"};       // a problem card's action line
inline constexpr Cor texto_sobre_ouro{"#3A2E18"};     // dark text on the gold banner
inline constexpr Cor sync_fundo{"#1A3320"};           // the sync banner's fill
inline constexpr Cor dica_fundo{"#FFF9C4"};           // a tooltip's fill
inline constexpr Cor dica_texto{"#212121"};           // a tooltip's text and border
inline constexpr Cor config_piscando_escuro{"#0a2a0a"};  // the text of the settings button while it blinks

// The neutral greys, each named once by what it is for; two roles share a
// grey where it serves two purposes. Values are the names the screens
// always wrote (grayN is round(N * 2.55) per channel, as base::cores reads it).

// Fills by depth, from the window down to what sits on a card.
inline constexpr Cor fundo_cobertura{"gray8"};  // the dim cover behind a box shown over its screen
inline constexpr Cor fundo_janela{"gray10"};  // the window's own fill, the deepest
inline constexpr Cor fundo_faixa_alternada{"gray11"};  // a striped table's other stripe (beside fundo_recuado)
inline constexpr Cor fundo_recuado{"gray12"};  // footers, dialogs and scroll areas set back from the window
inline constexpr Cor fundo_barra{"gray13"};  // tab strips and bars
inline constexpr Cor fundo_painel{"gray14"};  // panels, side columns, text boxes
inline constexpr Cor fundo_lista{"gray15"};  // list areas
inline constexpr Cor fundo_pagina{"gray16"};  // a tab's page, the cards shown while something loads
inline constexpr Cor fundo_cartao{"gray17"};  // cards, bubbles and boxes
inline constexpr Cor fundo_cartao_interno{"gray18"};  // a frame inside a card
inline constexpr Cor fundo_elevado{"gray20"};  // a raised fill: entries, rows and cards on a panel
inline constexpr Cor fundo_item{"gray22"};  // list items and rows
inline constexpr Cor fundo_destaque{"gray25"};  // an item that stands out, a track
inline constexpr Cor fundo_claro{"gray60"};  // a light grey fill: a lit segment, a quiet button on the splash

// The grey buttons and the hovers of grey fills.
inline constexpr Cor botao_discreto{"gray28"};  // a small quiet button
inline constexpr Cor botao{"gray30"};  // the grey button that holds back (Cancel, Back, Close) and grey tags
inline constexpr Cor botao_claro{"gray35"};  // the lighter grey button: a locked or waiting action
inline constexpr Cor botao_hover{"gray20"};  // the grey button's hover
inline constexpr Cor botao_hover_suave{"gray22"};  // the grey button's softer hover, where a screen keeps it
inline constexpr Cor botao_claro_hover{"gray25"};  // the lighter grey button's hover
inline constexpr Cor fundo_elevado_hover{"gray28"};  // a raised fill's hover
inline constexpr Cor fundo_claro_hover{"gray50"};  // its hover; a scroll handle's hover
inline constexpr Cor hover_neutro{"gray30"};  // a hover that stays grey: a menu item, a waiting button
inline constexpr Cor botao_discreto_hover{"gray35"};  // the quiet button's hover
inline constexpr Cor botao_hover_claro{"gray38"};  // the grey button's lighter hover (the history's dialogs)

// Borders.
inline constexpr Cor borda_apagada{"gray18"};  // a card's border at rest, the colour of its fill
inline constexpr Cor borda_suave{"gray22"};  // a card's thin border
inline constexpr Cor borda_discreta{"gray25"};  // separators and a scroll area's border
inline constexpr Cor borda{"gray30"};  // the usual border of boxes and entries
inline constexpr Cor borda_acesa{"gray32"};  // a card's border under the pointer (settings)
inline constexpr Cor borda_campo{"gray35"};  // an entry's or a bubble's border
inline constexpr Cor borda_sob_ponteiro{"gray40"};  // a card's border under the pointer
inline constexpr Cor borda_marca{"gray50"};  // the outline of an empty mark (a checkbox, a radio button)
inline constexpr Cor borda_clara{"gray60"};  // the bright border of a box's entry

// Text, from the strongest to the faintest.
inline constexpr Cor texto_sobre_claro{"gray10"};  // dark text on a light or gold fill
inline constexpr Cor texto_desligado{"gray30"};  // the text of a dim control that is off
inline constexpr Cor texto_oculto{"gray22"};  // the mark of a hidden cell on the monitor's grid
inline constexpr Cor texto_inativo{"gray35"};  // text that is out of play (a count not yet reached)
inline constexpr Cor texto_aviso_discreto{"gray38"};  // a quiet notice (the history's removal note)
inline constexpr Cor texto_desativado{"gray40"};  // disabled or absent: a note, a missing value
inline constexpr Cor texto_dica{"gray45"};  // hints and small print
inline constexpr Cor texto_titulo_painel{"gray48"};  // the execution panel's titles
inline constexpr Cor texto_apagado{"gray50"};  // faint text: placeholders, empty lists, dates
inline constexpr Cor texto_pendente{"gray52"};  // a step not yet done
inline constexpr Cor texto_mudo{"gray55"};  // muted text: descriptions, secondary lines
inline constexpr Cor texto_detalhe{"gray58"};  // a detail under a line
inline constexpr Cor texto_suave{"gray60"};  // soft text: units, labels of values
inline constexpr Cor texto_descricao{"gray65"};  // descriptions in cards and dialogs
inline constexpr Cor texto_secundario{"gray70"};  // secondary text
inline constexpr Cor texto_brando{"gray75"};  // gentle text: notes beside a value
inline constexpr Cor texto_claro{"gray80"};  // light text: values and lines on a card
inline constexpr Cor texto_cabecalho{"gray84"};  // a header's title
inline constexpr Cor texto{"gray85"};  // the usual text
inline constexpr Cor texto_forte{"gray90"};  // strong text: titles, names, entries

// Other colour names: text on colour, the session grid's flash and the
// experimenter's monitor.
inline constexpr Cor texto_sobre_cor{"white"};  // text on a coloured button or tag
inline constexpr Cor sinal_verde{"green"};  // a grid cell's flash on a point; the monitor's "visible"
inline constexpr Cor sinal_vermelho{"red"};  // the monitor's title and its "hidden"
inline constexpr Cor monitor_alvo{"lightgreen"};  // the monitor's target figure
inline constexpr Cor monitor_fase{"orange"};  // the monitor's current-phase mark
inline constexpr Cor dica_cinza{"gray"};  // the Escape hint, the monitor's status: "gray" is #BEBEBE

}  // namespace cor

using cor::Cor;
using cor::css;

// Every role above by its name, for folha().
struct NomeDeCor {
    std::string_view nome;
    Cor valor;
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
    VT_COR(previa_campo_borda), VT_COR(cobertura), VT_COR(fundo_miniatura), VT_COR(fundo_arranque), VT_COR(texto_lista), VT_COR(lista_hover),
    VT_COR(aviso_cartao), VT_COR(dica), VT_COR(progresso), VT_COR(progresso_texto),
    VT_COR(progresso_trilho), VT_COR(progresso_borda), VT_COR(lote), VT_COR(lote_escuro), VT_COR(salvar_enviar),
    VT_COR(salvar_enviar_escuro), VT_COR(sucesso), VT_COR(sucesso_escuro), VT_COR(sucesso_funda), VT_COR(ok),
    VT_COR(ok_forte), VT_COR(ok_suave), VT_COR(ok_vivo), VT_COR(ok_palido), VT_COR(ok_fundo), VT_COR(fase_feita),
    VT_COR(fase_atual), VT_COR(alvo), VT_COR(pontos_ganhos), VT_COR(mais1), VT_COR(mais1_1), VT_COR(mais1_2), VT_COR(mais1_3),
    VT_COR(mais1_4), VT_COR(erro), VT_COR(erro_claro), VT_COR(erro_palido), VT_COR(erro_fundo), VT_COR(erro_borda),
    VT_COR(perigo), VT_COR(perigo_escuro), VT_COR(aviso), VT_COR(aviso_marca), VT_COR(aviso_inicio),
    VT_COR(aviso_claro), VT_COR(aviso_palido), VT_COR(aviso_fundo), VT_COR(aviso_demora), VT_COR(reforco),
    VT_COR(mini_erro), VT_COR(mini_ok), VT_COR(mini_link), VT_COR(mini_aviso), VT_COR(mini_ativar),
    VT_COR(mini_copiar), VT_COR(mini_remover), VT_COR(mini_remover_escuro), VT_COR(mini_excluir),
    VT_COR(mini_excluir_escuro), VT_COR(mini_rolagem), VT_COR(vinho_escuro_pub), VT_COR(vinho_escuro_senhas),
    VT_COR(info_palido), VT_COR(info_fundo), VT_COR(pacote), VT_COR(pacote_escuro), VT_COR(pacote_experimentos),
    VT_COR(publicar_lab), VT_COR(publicar_lab_escuro), VT_COR(publicar), VT_COR(publicar_escuro), VT_COR(testar),
    VT_COR(testar_escuro), VT_COR(duplicar), VT_COR(duplicar_escuro), VT_COR(duplicar_funda), VT_COR(exportar),
    VT_COR(exportar_escuro), VT_COR(expandido), VT_COR(expandido_escuro), VT_COR(mini_enviar),
    VT_COR(mini_enviar_escuro), VT_COR(autorizar), VT_COR(autorizar_escuro), VT_COR(pendencia_fundo),
    VT_COR(pendencia_titulo), VT_COR(pendencia_acao), VT_COR(texto_sobre_ouro), VT_COR(sync_fundo),
    VT_COR(dica_fundo), VT_COR(dica_texto), VT_COR(config_piscando_escuro),
    VT_COR(fundo_cobertura), VT_COR(fundo_janela), VT_COR(fundo_faixa_alternada), VT_COR(fundo_recuado),
    VT_COR(fundo_barra), VT_COR(fundo_painel), VT_COR(fundo_lista), VT_COR(fundo_pagina), VT_COR(fundo_cartao),
    VT_COR(fundo_cartao_interno), VT_COR(fundo_elevado), VT_COR(fundo_item), VT_COR(fundo_destaque),
    VT_COR(botao_discreto), VT_COR(botao), VT_COR(botao_claro), VT_COR(fundo_claro), VT_COR(botao_hover),
    VT_COR(botao_hover_suave), VT_COR(botao_claro_hover), VT_COR(fundo_elevado_hover), VT_COR(fundo_claro_hover),
    VT_COR(hover_neutro), VT_COR(botao_discreto_hover), VT_COR(botao_hover_claro), VT_COR(borda_apagada),
    VT_COR(borda_suave), VT_COR(borda_discreta), VT_COR(borda), VT_COR(borda_acesa), VT_COR(borda_campo),
    VT_COR(borda_sob_ponteiro), VT_COR(borda_marca), VT_COR(borda_clara), VT_COR(texto_sobre_claro),
    VT_COR(texto_desligado), VT_COR(texto_oculto), VT_COR(texto_inativo), VT_COR(texto_aviso_discreto),
    VT_COR(texto_desativado),
    VT_COR(texto_dica), VT_COR(texto_titulo_painel), VT_COR(texto_apagado), VT_COR(texto_pendente),
    VT_COR(texto_mudo), VT_COR(texto_detalhe), VT_COR(texto_suave), VT_COR(texto_descricao), VT_COR(texto_secundario),
    VT_COR(texto_brando), VT_COR(texto_claro), VT_COR(texto_cabecalho), VT_COR(texto), VT_COR(texto_forte),
    VT_COR(texto_sobre_cor), VT_COR(sinal_verde), VT_COR(sinal_vermelho), VT_COR(monitor_alvo), VT_COR(monitor_fase),
    VT_COR(dica_cinza),
};
#undef VT_COR
// clang-format on

}  // namespace veltramond::telas::comum::estilo
