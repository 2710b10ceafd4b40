#pragma once
// The screens' colour roles, apart from the widget builders of estilo.h so
// that a screen's model, which draws nothing, can name the colours it hands
// to its view.

#include <string_view>

namespace veltramond::telas::comum::estilo {

// The screens' colours, each named once by what it is for. A screen asks
// for a role (cor::marca), never for a "#rrggbb" of its own; where one colour
// serves two purposes each purpose has its own name. The state colours that
// follow the colour-blind profile are base::cores::cor("OK"/"ATENCAO"/...),
// not these.
namespace cor {

// Down to the list of every role, laid out by hand: the comments stand in
// columns aligned group by group.
// clang-format off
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

// The Experiments screen and its dialogs.
inline constexpr const char* vinho_escuro_pub = "#5E1F21";  // the burgundy's hover on the publication dialogs and the list
inline constexpr const char* vinho_escuro_senhas = "#5E2123";  // the responsible profile's hover in the password dialog
inline constexpr const char* info_palido = "#90CAF9";          // the packages banner's text and the package tags
inline constexpr const char* info_fundo = "#1A2B4A";           // the packages banner's fill
inline constexpr const char* pacote = "#1E3A6E";               // the install and packages buttons
inline constexpr const char* pacote_escuro = "#162D58";        // their hover
inline constexpr const char* pacote_experimentos = "#42A5F5";  // the tag of a package of experiments
inline constexpr const char* publicar_lab = "#E65100";  // the orange of updating the lab and of confirming a removal from the Mini
inline constexpr const char* publicar_lab_escuro = "#BF360C";  // its hover
inline constexpr const char* publicar = "#BF6000";             // the button that opens the publication choices
inline constexpr const char* publicar_escuro = "#8D4600";      // its hover
inline constexpr const char* testar = "#F9A825";  // the amber of the pre-test button; the tag of a package of figures
inline constexpr const char* testar_escuro = "#F57F17";        // its hover
inline constexpr const char* duplicar = "#5D4E8A";             // the purple of Duplicate
inline constexpr const char* duplicar_escuro = "#3E2F6A";      // its hover; the fill of the second duplicate choice
inline constexpr const char* duplicar_funda = "#2A1F4A";       // that choice's hover
inline constexpr const char* exportar = "#5D4037";             // the brown of Export
inline constexpr const char* exportar_escuro = "#3E2723";      // its hover
inline constexpr const char* expandido = "#1E4D2B";            // the summary button while the card is expanded
inline constexpr const char* expandido_escuro = "#145220";     // its hover
inline constexpr const char* mini_enviar = "#0d6b35";          // the confirmation of an upload to the Mini
inline constexpr const char* mini_enviar_escuro = "#084d25";   // its hover
inline constexpr const char* autorizar = "#1E7D32";            // the authorise button
inline constexpr const char* autorizar_escuro = "#155724";     // its hover
inline constexpr const char* pendencia_fundo = "#3A2E18";      // the fill of a card with a problem
inline constexpr const char* pendencia_titulo = "#F0C987";     // a problem card's title
inline constexpr const char* pendencia_acao = "#D9B87A";       // a problem card's action line
inline constexpr const char* texto_sobre_ouro = "#3A2E18";     // dark text on the gold banner
inline constexpr const char* sync_fundo = "#1A3320";           // the sync banner's fill
inline constexpr const char* dica_fundo = "#FFF9C4";           // a tooltip's fill
inline constexpr const char* dica_texto = "#212121";           // a tooltip's text and border
inline constexpr const char* config_piscando_escuro = "#0a2a0a";  // the text of the settings button while it blinks

// The neutral greys, each named once by what it is for; two roles share a
// grey where it serves two purposes. Values are the names the screens
// always wrote (grayN is round(N * 2.55) per channel, as base::cores reads it).

// Fills by depth, from the window down to what sits on a card.
inline constexpr const char* fundo_cobertura = "gray8";  // the dim cover behind a box shown over its screen
inline constexpr const char* fundo_janela = "gray10";  // the window's own fill, the deepest
inline constexpr const char* fundo_faixa_alternada = "gray11";  // a striped table's other stripe (beside fundo_recuado)
inline constexpr const char* fundo_recuado = "gray12";  // footers, dialogs and scroll areas set back from the window
inline constexpr const char* fundo_barra = "gray13";  // tab strips and bars
inline constexpr const char* fundo_painel = "gray14";  // panels, side columns, text boxes
inline constexpr const char* fundo_lista = "gray15";  // list areas
inline constexpr const char* fundo_pagina = "gray16";  // a tab's page, the cards shown while something loads
inline constexpr const char* fundo_cartao = "gray17";  // cards, bubbles and boxes
inline constexpr const char* fundo_cartao_interno = "gray18";  // a frame inside a card
inline constexpr const char* fundo_elevado = "gray20";  // a raised fill: entries, rows and cards on a panel
inline constexpr const char* fundo_item = "gray22";  // list items and rows
inline constexpr const char* fundo_destaque = "gray25";  // an item that stands out, a track
inline constexpr const char* fundo_claro = "gray60";  // a light grey fill: a lit segment, a quiet button on the splash

// The grey buttons and the hovers of grey fills.
inline constexpr const char* botao_discreto = "gray28";  // a small quiet button
inline constexpr const char* botao = "gray30";  // the grey button that holds back (Cancel, Back, Close) and grey tags
inline constexpr const char* botao_claro = "gray35";  // the lighter grey button: a locked or waiting action
inline constexpr const char* botao_hover = "gray20";  // the grey button's hover
inline constexpr const char* botao_hover_suave = "gray22";  // the grey button's softer hover, where a screen keeps it
inline constexpr const char* botao_claro_hover = "gray25";  // the lighter grey button's hover
inline constexpr const char* fundo_elevado_hover = "gray28";  // a raised fill's hover
inline constexpr const char* fundo_claro_hover = "gray50";  // its hover; a scroll handle's hover
inline constexpr const char* hover_neutro = "gray30";  // a hover that stays grey: a menu item, a waiting button
inline constexpr const char* botao_discreto_hover = "gray35";  // the quiet button's hover
inline constexpr const char* botao_hover_claro = "gray38";  // the grey button's lighter hover (the history's dialogs)

// Borders.
inline constexpr const char* borda_apagada = "gray18";  // a card's border at rest, the colour of its fill
inline constexpr const char* borda_suave = "gray22";  // a card's thin border
inline constexpr const char* borda_discreta = "gray25";  // separators and a scroll area's border
inline constexpr const char* borda = "gray30";  // the usual border of boxes and entries
inline constexpr const char* borda_acesa = "gray32";  // a card's border under the pointer (settings)
inline constexpr const char* borda_campo = "gray35";  // an entry's or a bubble's border
inline constexpr const char* borda_sob_ponteiro = "gray40";  // a card's border under the pointer
inline constexpr const char* borda_marca = "gray50";  // the outline of an empty mark (a checkbox, a radio button)
inline constexpr const char* borda_clara = "gray60";  // the bright border of a box's entry

// Text, from the strongest to the faintest.
inline constexpr const char* texto_sobre_claro = "gray10";  // dark text on a light or gold fill
inline constexpr const char* texto_desligado = "gray30";  // the text of a dim control that is off
inline constexpr const char* texto_oculto = "gray22";  // the mark of a hidden cell on the monitor's grid
inline constexpr const char* texto_inativo = "gray35";  // text that is out of play (a count not yet reached)
inline constexpr const char* texto_aviso_discreto = "gray38";  // a quiet notice (the history's removal note)
inline constexpr const char* texto_desativado = "gray40";  // disabled or absent: a note, a missing value
inline constexpr const char* texto_dica = "gray45";  // hints and small print
inline constexpr const char* texto_titulo_painel = "gray48";  // the execution panel's titles
inline constexpr const char* texto_apagado = "gray50";  // faint text: placeholders, empty lists, dates
inline constexpr const char* texto_pendente = "gray52";  // a step not yet done
inline constexpr const char* texto_mudo = "gray55";  // muted text: descriptions, secondary lines
inline constexpr const char* texto_detalhe = "gray58";  // a detail under a line
inline constexpr const char* texto_suave = "gray60";  // soft text: units, labels of values
inline constexpr const char* texto_descricao = "gray65";  // descriptions in cards and dialogs
inline constexpr const char* texto_secundario = "gray70";  // secondary text
inline constexpr const char* texto_brando = "gray75";  // gentle text: notes beside a value
inline constexpr const char* texto_claro = "gray80";  // light text: values and lines on a card
inline constexpr const char* texto_cabecalho = "gray84";  // a header's title
inline constexpr const char* texto = "gray85";  // the usual text
inline constexpr const char* texto_forte = "gray90";  // strong text: titles, names, entries

// Other colour names: text on colour, the session grid's flash and the
// experimenter's monitor.
inline constexpr const char* texto_sobre_cor = "white";  // text on a coloured button or tag
inline constexpr const char* sinal_verde = "green";  // a grid cell's flash on a point; the monitor's "visible"
inline constexpr const char* sinal_vermelho = "red";  // the monitor's title and its "hidden"
inline constexpr const char* monitor_alvo = "lightgreen";  // the monitor's target figure
inline constexpr const char* monitor_fase = "orange";  // the monitor's current-phase mark
inline constexpr const char* dica_cinza = "gray";  // the Escape hint, the monitor's status: "gray" is #BEBEBE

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
