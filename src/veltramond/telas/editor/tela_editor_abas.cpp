// The editor's experiment-wide tabs (description, instruction, recording),
// the between-phases text tab and the overview.

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dados/registro.h"
#include "telas/galerias/modulo.h"
#include "telas/editor/tela_editor.h"
#include "telas/editor/tela_editor_modelo.h"
#include "telas/editor/tela_editor_pecas.h"
#include "telas/editor/tela_editor_ui.h"
#include "fases/valores.h"
#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/comum/utils.h"
#include "telas/comum/utils_resumos.h"
#include "telas/comum/widgets_dropdown.h"
#include "telas/comum/widgets_scroll.h"

namespace cor = veltramond::telas::comum::estilo::cor;
using veltramond::telas::comum::estilo::folha;

namespace veltramond::telas::editor {

using base::i18n::t;
using base::i18n::tq;

namespace {

// Copies the path's UTF-8 bytes one by one into a std::string. Going through u8string() keeps
// accented folder names in UTF-8 on each platform, where path::string() would use the system's own
// narrow encoding.
std::string caminho_texto(const std::filesystem::path& p)
{
    const auto u8 = p.u8string();
    return std::string(u8.begin(), u8.end());
}

// The scrolling frame that fills a tab's one cell.
QVBoxLayout* moldura_aba(QWidget* pagina, comum::utils::CTkScrollRapido** scroll_saida = nullptr)
{
    auto* scroll = new comum::utils::CTkScrollRapido(pagina);
    // The page must already have a QGridLayout: the cast result is used without a null test. The
    // tabs that are cleared and built again rely on that layout outliving ui::limpar.
    qobject_cast<QGridLayout*>(pagina->layout())->addWidget(scroll, 0, 0);
    if (scroll_saida) *scroll_saida = scroll;
    return ui::coluna(scroll->conteudo());
}

// Packs a tab's title and the gold rule under it into `col`; `abaixo` is the gap left below the
// rule. The title is two pixels larger than the label font.
void cabecalho(const TelaEditor* ed, QVBoxLayout* col, const QString& titulo, int abaixo)
{
    auto* pai = col->parentWidget();
    const MedidasEditor m = ed->medidas();
    ui::empacotar(col, comum::estilo::rotulo(pai, titulo, m.font_label + 2, cor::ouro, true), 16, 16, 14, 2);
    auto* regua = ui::quadro(pai, cor::ouro);
    // Follows the screen height but never drops under 2 pixels: a height of 768 gives 1, raised to
    // 2, while 2160 gives 4.
    regua->setFixedHeight(std::max(2, m.sh / 500));
    ui::empacotar(col, regua, 16, 16, 0, abaixo);
}

// One sheet for both radio buttons and check boxes, with `tam` as the font size in pixels. The
// arg() calls bind before the `+`, so they fill only the literal above and leave the text of
// ui::estilo_marcas untouched.
QString estilo_radio(int tam)
{
    return QStringLiteral(
               "QRadioButton,QCheckBox{color:%1;font-size:%2px;background:transparent;spacing:8px;}"
               "QRadioButton:disabled,QCheckBox:disabled{color:%3;}")
               .arg(ui::css(cor::texto))
               .arg(tam)
               .arg(ui::css(cor::texto_dica)) +
           ui::estilo_marcas();
}

}  // namespace

// ---- description, instruction, recording --------------------------------

void TelaEditor::_construir_aba_descricao(const json& exp)
{
    auto* col = moldura_aba(_aba("editor.aba_descricao"));
    cabecalho(this, col, tq("editor.descricao"), 8);
    QWidget* onde = ui::caixa_empacotada(col, 16, 16, 0, 16, 1);
    auto* caixa = new QPlainTextEdit(onde);
    caixa->setFont(ui::fonte(_font_label));
    caixa->setWordWrapMode(QTextOption::WordWrap);
    caixa->setStyleSheet(QStringLiteral("QPlainTextEdit{background:%1;color:%2;border:none;border-radius:6px;}")
                             .arg(ui::css(cor::fundo_elevado), ui::css(cor::texto_forte)));
    // A quarter of the screen height, 192 pixels at the default 768, so the box stays usable when
    // the tab has little room and scrolls.
    caixa->setMinimumHeight(_sh / 4);
    // contains() comes first because operator[] on a const json must not be given a missing key. A
    // missing, non-string or empty description leaves the box blank.
    if (exp.contains("descricao") && exp["descricao"].is_string() && !exp["descricao"].get<std::string>().empty())
        caixa->setPlainText(QString::fromStdString(exp["descricao"].get<std::string>()));
    entry_descricao = caixa;
    ui::por_na_caixa(onde, caixa);
}

// Hands the stored instructions to a text gallery and keeps that gallery in _galeria_instrucoes,
// through which the text can be reached later; nothing is written back to `exp`.
void TelaEditor::_construir_aba_instrucao(const json& exp)
{
    auto* col = moldura_aba(_aba("editor.aba_instrucao"));
    cabecalho(this, col, tq("editor.sec_instrucoes"), 6);
    auto* cap =
        comum::estilo::rotulo(col->parentWidget(), tq("editor.instrucao_ajuda"), _font_ajuda, cor::texto_mudo, false);
    cap->setWordWrap(true);
    ui::empacotar(col, cap, 16, 16, 0, 10);
    // A record without instructions, or with a value of another type such as null, starts the
    // gallery with an empty text instead of throwing from get().
    const std::string salvo =
        exp.contains("instrucoes") && exp["instrucoes"].is_string() ? exp["instrucoes"].get<std::string>() : "";
    QWidget* onde = ui::caixa_empacotada(col, 8, 8, 0, 8, 1);
    auto* gal = new GaleriaInstrucoes(onde, salvo, std::string(), _font_label, _font_ajuda, _btn_h, _sh);
    _galeria_instrucoes = gal;
    ui::por_na_caixa(onde, gal);
}

// Adds a bold label to the parent's column and, when a help text exists for the key, a button that
// shows or hides it below the label. The parent must already have a QVBoxLayout, since the new
// block is packed straight into it.
QWidget* TelaEditor::_label_com_ajuda(QWidget* parent, const QString& label, const std::string& chave_ajuda)
{
    auto* col = qobject_cast<QVBoxLayout*>(parent->layout());
    auto* cont = new QWidget(parent);
    auto* vc = new QVBoxLayout(cont);
    vc->setContentsMargins(0, 0, 0, 0);
    vc->setSpacing(0);
    auto* linha = new QWidget(cont);
    auto* hl = new QHBoxLayout(linha);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(0);
    hl->addWidget(comum::estilo::rotulo(linha, label, _font_label, cor::texto_secundario, true));
    vc->addWidget(linha);
    ui::empacotar(col, cont, 16, 16, 0, 4);
    const std::string ajuda = t("ajuda." + chave_ajuda);
    // With no help text there is no button to offer, so the row is closed with its stretch and the
    // label stands alone.
    if (ajuda.empty()) {
        hl->addStretch(1);
        return cont;
    }
    auto* texto = comum::estilo::rotulo(cont, QString::fromStdString(ajuda), _font_ajuda, cor::info, false);
    texto->setWordWrap(true);
    // Slightly wider than an entry: the default _entry_w of 400 allows 440 pixels before the text
    // wraps.
    texto->setMaximumWidth(static_cast<int>(_entry_w * 1.1));
    texto->setContentsMargins(0, 2, 0, 4);
    texto->hide();
    vc->addWidget(texto);
    hl->addSpacing(8);
    auto* b = ui::botao_ajuda(linha, _font_ajuda);
    b->setObjectName(QString::fromStdString("ajuda_" + chave_ajuda));
    hl->addWidget(b);
    hl->addStretch(1);
    // The label is the connection's context object, so the connection ends with it and the
    // captured pointer is not used after the label is destroyed.
    connect(b, &QPushButton::clicked, texto, [texto] { texto->setVisible(!texto->isVisible()); });
    return cont;
}

// Builds the recording controls from the experiment's settings. The frequency lives in
// _var_reg_freq, written by the radio buttons, while the per-minute choice is read directly from
// its check box; _registro_atual joins the two.
void TelaEditor::_construir_aba_registro(const json& exp)
{
    auto* col = moldura_aba(_aba("editor.aba_registro"));
    cabecalho(this, col, tq("editor.registro_titulo"), 10);
    QWidget* pai = col->parentWidget();
    const auto [freq, por_minuto] = dados::registro::config_registro(exp);
    _var_reg_freq = new comum::utils::VarTexto(freq, this);
    const bool liberada = dados::registro::absoluta_liberada();
    const bool ativo = !_somente_leitura;

    // `pai` has `col` as its layout, so this label lands in the same column as the widgets packed
    // here, in call order.
    _label_com_ajuda(pai, tq("editor.registro_frequencia"), "registro_frequencia");
    auto* coluna_radios = new QWidget(pai);
    coluna_radios->setStyleSheet(estilo_radio(_font_label));
    auto* vr = new QVBoxLayout(coluna_radios);
    vr->setContentsMargins(0, 0, 0, 0);
    auto* grupo = new QButtonGroup(coluna_radios);
    // The handlers capture this guarded copy, so a toggle arriving after the variable is gone does
    // nothing.
    QPointer<comum::utils::VarTexto> var = _var_reg_freq;
    for (const char* token : {"acumulada", "absoluta"}) {
        auto* r = new QRadioButton(tq(std::string("editor.registro_opcao_") + token), coluna_radios);
        r->setObjectName(QStringLiteral("reg_freq_") + QLatin1String(token));
        // Checked before the handler is connected: the variable already holds `freq`, and the
        // initial state causes no write. If `freq` matches neither token, both buttons start
        // unchecked and the variable keeps its value.
        r->setChecked(freq == token);
        // Disabling does not uncheck: when `freq` is "absoluta" but that option is not released,
        // its button shows as chosen and cannot be clicked.
        r->setEnabled(ativo && (std::string(token) == "acumulada" || liberada));
        grupo->addButton(r);
        connect(r, &QRadioButton::toggled, r, [var, token](bool ligado) {
            // Switching options fires toggled on both buttons, once off and once on; only the one
            // turned on writes its token.
            if (ligado && var) var->set(token);
        });
        vr->addWidget(r);
    }
    if (!liberada) {
        auto* nota = comum::estilo::rotulo(coluna_radios, tq("editor.registro_absoluta_indisponivel"), _font_ajuda,
                                           cor::texto_apagado, false);
        nota->setContentsMargins(28, 0, 0, 0);
        vr->addWidget(nota);
    }
    ui::empacotar(col, coluna_radios, 28, 28, 2, 14);

    _label_com_ajuda(pai, tq("editor.registro_minuto"), "registro_minuto");
    auto* cb = new QCheckBox(tq("editor.registro_por_minuto"), pai);
    cb->setObjectName(QStringLiteral("reg_por_minuto"));
    cb->setStyleSheet(estilo_radio(_font_label));
    cb->setChecked(por_minuto);
    cb->setEnabled(ativo);
    _var_reg_min = cb;
    ui::empacotar(col, cb, 28, 28, 2, 14);
    col->addStretch(1);
}

// Gives the recording settings as the form shows them now, whether or not they have been saved.
json TelaEditor::_registro_atual() const
{
    if (!_var_reg_freq) {
        // Until the tab's variable exists, the answer comes from the opened record, so an early
        // caller gets its settings. A new experiment passes an empty object and gets what
        // config_registro returns for it.
        const auto [f, m] = dados::registro::config_registro(experimento ? *experimento : json::object());
        return json{{"frequencia", f}, {"por_minuto", m}};
    }
    return json{{"frequencia", _var_reg_freq->get()}, {"por_minuto", _var_reg_min && _var_reg_min->isChecked()}};
}

// ---- between-phases text -------------------------------------------------

void TelaEditor::_construir_aba_entre_fases(const json& dados_fase, bool completa)
{
    QWidget* pagina = _aba("editor.aba_fim_fase");
    // The same page serves each phase, so the previous phase's widgets go before the new ones are
    // made.
    ui::limpar(pagina);
    // A QPointer clears itself only when its widget is really destroyed. Resetting these here
    // keeps _garantir_galeria_entre from taking the previous phase's gallery for the current one,
    // in which case it would build none.
    _galeria_entre = nullptr;
    _preview_entre = nullptr;
    _col_entre = nullptr;
    auto* col = moldura_aba(pagina);
    QWidget* pai = col->parentWidget();
    // _fase_selecionada counts from 0 and the heading from 1: index 0 is shown as phase 1.
    cabecalho(this, col, tq("editor.texto_entre_fases_label", {{"idx", _fase_selecionada + 1}}), 8);

    auto* cont = new QWidget(pai);
    auto* vc = new QVBoxLayout(cont);
    vc->setContentsMargins(0, 0, 0, 0);
    vc->setSpacing(0);
    auto* linha = new QWidget(cont);
    auto* hl = new QHBoxLayout(linha);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(0);
    hl->addWidget(
        comum::estilo::rotulo(linha, tq("editor.texto_entre_fases"), _font_label, cor::texto_secundario, true));
    hl->addSpacing(8);
    vc->addWidget(linha);
    const std::string ajuda = t("ajuda.tipo_entre_fases");
    // The help toggle works as in _label_com_ajuda, but this row also holds the dropdown, so its
    // stretch is added after the menu.
    if (!ajuda.empty()) {
        auto* b = ui::botao_ajuda(linha, _font_ajuda);
        b->setObjectName(QStringLiteral("ajuda_tipo_entre_fases"));
        hl->addWidget(b);
        hl->addSpacing(8);
        auto* texto = comum::estilo::rotulo(cont, QString::fromStdString(ajuda), _font_ajuda, cor::info, false);
        texto->setWordWrap(true);
        texto->setMaximumWidth(static_cast<int>(_entry_w * 1.1));
        texto->setContentsMargins(0, 2, 0, 4);
        texto->hide();
        vc->addWidget(texto);
        connect(b, &QPushButton::clicked, texto, [texto] { texto->setVisible(!texto->isVisible()); });
    }
    // Set before the dropdown is built on this variable. A phase without the key counts as "Sem
    // texto". These Portuguese strings are the values the code compares, accents included; the
    // translation prefix given to the dropdown serves the display.
    _var_tipo_entre->set(dados_fase.is_object() && dados_fase.contains("tipo_entre_fases")
                             ? fases::texto_de(dados_fase["tipo_entre_fases"])
                             : std::string("Sem texto"));
    QPointer<TelaEditor> eu(this);
    auto* menu = new comum::utils::DropdownI18n(linha, {"Sem texto", "Só texto", "Texto + caixa de resposta"},
                                                "editor.tipo_entre_fases_", _var_tipo_entre,
                                                [eu](const std::string& v) {
                                                    if (eu) eu->_ao_mudar_tipo_entre(v);
                                                });
    menu->setObjectName(QStringLiteral("opt_tipo_entre"));
    menu->setFont(ui::fonte(_font_label));
    // Each kind's name shows whole in every language.
    menu->setFixedWidth(comum::utils::largura_para_opcoes(menu, std::max(220, _sh / 4), _sw / 3));
    hl->addWidget(menu);
    hl->addStretch(1);
    ui::empacotar(col, cont, 16, 16, 0, 8);

    ui::empacotar(
        col, comum::estilo::rotulo(pai, tq("editor.preview_participante_titulo"), _font_ajuda, cor::texto_mudo, false),
        16, 16, 4, 2);
    auto* prev = ui::quadro(pai, cor::previa, 6, cor::faixa, 1);
    // _atualizar_preview_entre fetches this layout back from the frame, so the frame needs it even
    // while empty.
    new QVBoxLayout(prev);
    _preview_entre = prev;
    ui::empacotar(col, prev, 16, 16, 0, 12);

    // Kept in a field because the gallery may be built long after `dados_fase` is gone. The
    // translated default is used when the phase has no such key.
    _texto_entre_inicial = dados_fase.is_object() && dados_fase.contains("texto_entre_fases")
                               ? fases::texto_de(dados_fase["texto_entre_fases"])
                               : t("editor.fase_concluida_padrao");
    _col_entre = col;
    // This stretch must stay the column's last item. _garantir_galeria_entre adds the gallery's
    // box after it, then moves the item at count - 2 to the end: with seven items that is index 5,
    // the stretch.
    col->addStretch(0);
    if (!completa) return;
    // Both calls read the type from the variable, so preview and gallery agree with the dropdown.
    _atualizar_preview_entre(_var_tipo_entre->get());
    _mostrar_galeria_entre(_var_tipo_entre->get());
}

// Leaves the new gallery hidden; _mostrar_galeria_entre decides on its visibility. Repeated calls
// do nothing once a gallery exists, and neither does a call made before the tab has its column.
void TelaEditor::_garantir_galeria_entre()
{
    // Built the first time a type with text needs it: most phases have none,
    // and the gallery is the heaviest part of the tab.
    if (_galeria_entre || !_col_entre) return;
    QWidget* onde = ui::caixa_empacotada(_col_entre, 8, 8, 0, 8, 1);
    auto* gal = new GaleriaInstrucoes(onde, _texto_entre_inicial, caminho_texto(galerias::PASTA_TEXTOS_ENTRE_FASES()),
                                      _font_label, _font_ajuda, _btn_h, _sh);
    gal->hide();
    _galeria_entre = gal;
    ui::por_na_caixa(onde, gal);
    // Above the closing stretch.
    if (QLayoutItem* fim = _col_entre->takeAt(_col_entre->count() - 2)) _col_entre->addItem(fim);
    // The box around the gallery is hidden too, since a visible empty box would still take room in
    // the column.
    gal->parentWidget()->hide();
}

// Runs when the dropdown changes. It refreshes the view alone; the choice itself is held by
// _var_tipo_entre, and _dados_fases is not touched.
void TelaEditor::_ao_mudar_tipo_entre(const std::string& valor)
{
    _atualizar_preview_entre(valor);
    _mostrar_galeria_entre(valor);
}

void TelaEditor::_mostrar_galeria_entre(const std::string& valor)
{
    if (valor != "Sem texto") _garantir_galeria_entre();
    // Still null when the type is "Sem texto" and no gallery was needed so far, or when the tab
    // has no column yet.
    if (!_galeria_entre) return;
    // Hidden, not destroyed: the text in use survives a switch back.
    const bool mostrar = valor != "Sem texto";
    // Gallery and box were each hidden explicitly, so both must be switched: showing the box alone
    // would leave the gallery invisible.
    _galeria_entre->setVisible(mostrar);
    _galeria_entre->parentWidget()->setVisible(mostrar);
}

// Rebuilds the participant's preview from nothing for the given type. It shows a fixed sample
// sentence, not the text chosen in the gallery, so it needs refreshing only when the type changes.
void TelaEditor::_atualizar_preview_entre(const std::string& valor)
{
    if (!_preview_entre) return;
    ui::limpar(_preview_entre);
    auto* v = qobject_cast<QVBoxLayout*>(_preview_entre->layout());
    const QString exemplo = tq("editor.fase_concluida_padrao");
    if (valor == "Sem texto") {
        auto* l = comum::estilo::rotulo(_preview_entre, tq("editor.preview_sem_tela"), _font_ajuda,
                                        cor::texto_desativado, false);
        l->setAlignment(Qt::AlignCenter);
        l->setContentsMargins(0, 16, 0, 16);
        v->addWidget(l);
        return;
    }
    auto* l = comum::estilo::rotulo(_preview_entre, exemplo, _font_label, cor::texto_sobre_cor, false);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setContentsMargins(20, 20, 20, 8);
    v->addWidget(l);
    // Tests for "Só texto" rather than for the reply type, so a value outside the three known ones
    // is also drawn with a reply field and a confirm button.
    if (valor != "Só texto") {
        auto* e = new QLineEdit(_preview_entre);
        e->setPlaceholderText(tq("editor.preview_resposta_placeholder"));
        e->setFixedWidth(200);
        e->setEnabled(false);
        e->setStyleSheet(folha("QLineEdit{background:@previa_campo;border:1px solid @previa_campo_borda;color:%1;}")
                             .arg(ui::css(cor::texto_secundario)));
        v->addWidget(e, 0, Qt::AlignHCenter);
        v->addSpacing(8);
    }
    auto* b = ui::botao(_preview_entre, tq(valor == "Só texto" ? "comum.continuar" : "comum.confirmar"), _font_ajuda,
                        false, cor::marca, cor::marca, 6);
    b->setEnabled(false);
    // A rule without a state selector also applies to a disabled button, so it keeps these colours
    // instead of looking greyed out.
    b->setStyleSheet(folha("QPushButton{background:@marca;color:@texto_sobre_cor;border:none;border-radius:6px;}"));
    b->setFixedWidth(120);
    v->addWidget(b, 0, Qt::AlignHCenter);
    v->addSpacing(20);
}

// ---- overview -------------------------------------------------------------

void TelaEditor::_atualizar_visao_geral()
{
    // The page is rebuilt whole on each call. The phase rows come from _dados_fases, so an edit in
    // the open phase's form appears here once it has been stored in that list.
    QWidget* pagina = _aba("editor.aba_visao_geral");
    ui::limpar(pagina);
    auto* col = moldura_aba(pagina);
    QWidget* pai = col->parentWidget();
    cabecalho(this, col, tq("editor.visao_geral"), 8);

    // Reads the live controls, so the summary follows a recording choice that is not saved yet.
    const json reg = _registro_atual();
    const std::string freq = fases::texto_de(reg["frequencia"]);
    const bool por_min = reg["por_minuto"].is_boolean() && reg["por_minuto"].get<bool>();
    auto* pilula = ui::quadro(pai, cor::marca, 6);
    auto* hp = new QHBoxLayout(pilula);
    hp->setContentsMargins(10, 4, 10, 4);
    hp->addWidget(comum::estilo::rotulo(
        pilula,
        tq("editor.registro_resumo", {{"freq", t("editor.registro_freq_" + freq)},
                                      {"gran", t(por_min ? "editor.registro_gran_sm" : "editor.registro_gran_s")}}),
        _font_ajuda, cor::creme, true));
    // Left alignment keeps the pill at its own width; without it the layout would stretch it
    // across the column.
    ui::empacotar(col, pilula, 16, 16, 0, 8, 0, Qt::AlignLeft);

    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    // If the named family is not installed, Qt is asked for another fixed-width font, which the
    // text columns need to line up from row to row.
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(_font_ajuda);
    for (std::size_t i = 0; i < _dados_fases.size(); ++i) {
        const json& fase = _dados_fases[i];
        // An entry that is not an object is shown as an empty phase, so the rows after it keep
        // their numbers.
        const json f = fase.is_object() ? fase : json::object();
        auto* faixa = ui::quadro(pai, i % 2 == 0 ? cor::fundo_cartao_interno : cor::fundo_elevado, 4);
        auto* hf = new QHBoxLayout(faixa);
        hf->setContentsMargins(8, 3, 8, 3);
        auto* l = new QLabel(QString::fromStdString(linha_visao_geral(static_cast<int>(i), f,
                                                                      comum::utils::coluna_reforco_condicionado(f))),
                             faixa);
        // Without this, QLabel guesses the format, and text from a phase that looks like markup
        // would be rendered rather than shown.
        l->setTextFormat(Qt::PlainText);
        l->setFont(mono);
        l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(ui::css(cor::texto_secundario)));
        hf->addWidget(l);
        hf->addStretch(1);
        ui::empacotar(col, faixa, 8, 8, 1, 1);
    }
    // Takes up the spare height, so a short list of phases stays at the top instead of spreading
    // out.
    col->addStretch(1);
}

}  // namespace veltramond::telas::editor
