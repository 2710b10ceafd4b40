// The conditioned-reinforcement tab of the open phase.

#include <algorithm>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "dados/reforco.h"
#include "telas/editor/lista_fases.h"
#include "telas/editor/tela_editor.h"
#include "telas/editor/tela_editor_modelo.h"
#include "telas/editor/tela_editor_ui.h"
#include "fases/valores.h"
#include "base/i18n.h"
#include "sessao/som.h"
#include "telas/comum/estilo.h"
#include "telas/comum/utils.h"
#include "telas/comum/widgets_scroll.h"
#include "telas/comum/app_telas.h"

namespace cor = veltramond::telas::comum::estilo::cor;
using veltramond::telas::comum::estilo::folha;

namespace veltramond::telas::editor {

using base::i18n::t;
using base::i18n::tq;
namespace reforco = dados::reforco;

namespace {

// The aspects in the order the tab shows them.
const char* const ASPECTOS[] = {"espiral", "brilho", "mais1", "som"};

// A label styled by the tab's sheet (estilo_aba_rc) through its object name:
// a sheet of its own per widget is parsed and polished again every time.
QLabel* rotulo_rc(QWidget* pai, const QString& texto, int tam, const QString& nome)
{
    // The object name ties the label to its rule in the sheet, and plain text format keeps any
    // markup in a translation from being interpreted.
    auto* l = new QLabel(texto, pai);
    l->setObjectName(nome);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPixelSize(tam);
    l->setFont(f);
    return l;
}

}  // namespace

// The names in these selectors must match those _rc_linha sets on its widgets (rc_marca, rc_desc,
// rc_ajuda, rc_ajuda_botao); a name changed on one side only loses its look without any error.
QString TelaEditor::estilo_aba_rc()
{
    // Every row of the tab is rebuilt on each phase switch: their looks live
    // here, set once on the rows' parent, keyed by object name.
    QString qss = QStringLiteral(
                      "QCheckBox#rc_marca{color:%1;background:transparent;spacing:8px;}"
                      "QCheckBox#rc_marca:disabled{color:%2;}")
                      .arg(ui::css(cor::texto), ui::css(cor::texto_dica));
    qss += ui::estilo_marcas(QStringLiteral("QCheckBox#rc_marca"));
    qss += QStringLiteral(
               "QLabel#rc_desc{color:%1;background:transparent;}"
               "QLabel#rc_ajuda{color:%2;background:transparent;}")
               .arg(ui::css(cor::texto_mudo), ui::css(cor::info));
    qss += ui::estilo_botao_ajuda(QStringLiteral("QPushButton#rc_ajuda_botao"));
    return qss;
}

// Empties the page, loads the phase into the _rc_ members and then builds the header and notes.
// With `com_sons` false it stops there, leaving `_rc_col` set so that _construir_linhas_rc and
// _construir_sons_rc can complete the tab later.
void TelaEditor::_construir_aba_rc(const json& dados_fase, bool com_sons)
{
    QWidget* pagina = _aba("editor.aba_reforco_condicionado");
    ui::limpar(pagina);
    auto* scroll = new comum::utils::CTkScrollRapido(pagina);
    qobject_cast<QGridLayout*>(pagina->layout())->addWidget(scroll, 0, 0);
    auto* col = ui::coluna(scroll->conteudo());
    QWidget* pai = scroll->conteudo();
    // On the content, not the page: the scroll's viewport sheet is nearer than the page's and would win.
    pai->setStyleSheet(pai->styleSheet() + estilo_aba_rc());

    // A phase that is not an object is treated as empty, and a missing schedule counts as CRF.
    const json fase = dados_fase.is_object() ? dados_fase : json::object();
    const std::string esquema = fase.contains("esquema") ? fases::texto_de(fase["esquema"]) : std::string("CRF");
    // `cfg` is const and indexed without a test below, so the configuration must hold "sons" and
    // the four aspect keys.
    const json cfg = reforco::config_da_fase(fase);

    _rc_esquema = esquema;
    // The state is filled before any row exists because _rc_linha takes its check marks from
    // `_rc_vars` and _rc_pintar_sons takes the chosen buttons from `_rc_sons`.
    _rc_sons.clear();
    for (const auto& s : cfg["sons"]) _rc_sons.push_back(s.get<int>());
    _rc_vars = std::map<std::string, bool>{};
    // All four aspects get an entry, including those this schedule does not show; _rc_atual reads
    // them with at(), which throws on a missing key.
    for (const char* a : ASPECTOS) (*_rc_vars)[a] = reforco::verdade(cfg[a]);
    _rc_btns_sons.clear();
    // The widget pointers are reset with the page. A null `_rc_area_sons` is also what allows
    // _construir_sons_rc to build again.
    _rc_area_sons = nullptr;
    _rc_lbl_estado = nullptr;
    _rc_col = nullptr;
    const bool ext = esquema == "EXT";
    const bool alvo = esquema == "FT" || esquema == "VT";

    // Header and rule.
    auto* cab = new QWidget(pai);
    auto* hc = new QHBoxLayout(cab);
    hc->setContentsMargins(0, 0, 0, 0);
    hc->addWidget(
        comum::estilo::rotulo(cab, tq("editor.rc_titulo_fase", {{"n", _fase_selecionada + 1}, {"esquema", esquema}}),
                              _font_label + 2, cor::ouro, true));
    hc->addStretch(1);
    hc->addWidget(comum::estilo::rotulo(cab, tq(ext ? "editor.rc_quando_ext" : "editor.rc_quando_ponto"), _font_ajuda,
                                        cor::texto_mudo, false));
    ui::empacotar(col, cab, 16, 16, 14, 2);
    auto* regua = ui::quadro(pai, cor::ouro);
    // A screen 768 high gives 1 and is raised to 2 pixels; one 1500 high gives 3.
    regua->setFixedHeight(std::max(2, _sh / 500));
    ui::empacotar(col, regua, 16, 16, 0, 8);

    // Limits the line length of the notes: an entry width of 400 gives 640 pixels.
    const int quebra_nota = static_cast<int>(_entry_w * 1.6);
    auto nota = [&](const char* chave) {
        auto* linha = new QWidget(pai);
        auto* h = new QHBoxLayout(linha);
        h->setContentsMargins(0, 0, 0, 0);
        auto* l = comum::estilo::rotulo(linha, tq(chave), _font_ajuda, cor::texto_suave, false);
        l->setWordWrap(true);
        l->setMaximumWidth(quebra_nota);
        h->addWidget(l, 1);
        h->addStretch(0);
        ui::empacotar(col, linha, 16, 16, 0, 4);
    };
    nota(ext ? "editor.rc_nota_ext" : "editor.rc_pontos_fixos");
    if (alvo) nota("editor.rc_nota_ftvt");
    col->addSpacing(6);

    // Set only once the header and notes are in the column, so that rows added through it land
    // below them.
    _rc_col = col;
    if (!com_sons) return;
    _construir_linhas_rc();
    _construir_sons_rc();
}

// Appends one row for each aspect the schedule allows. It must run once per build and before
// _construir_sons_rc, because rows go to the end of the shared column and would otherwise land
// under the sound area.
void TelaEditor::_construir_linhas_rc()
{
    if (!_rc_col || !_rc_esquema) return;
    QWidget* pai = _rc_col->parentWidget();
    const std::string& esquema = *_rc_esquema;
    const auto permitidos = reforco::aspectos_do_esquema(esquema);
    const bool alvo = esquema == "FT" || esquema == "VT";
    for (const char* a : ASPECTOS) {
        // A skipped aspect keeps its value in `_rc_vars`, so it is still part of what _rc_atual
        // returns.
        if (!permitidos.count(a)) continue;
        const std::string chave = a;
        std::string desc = "editor.rc_" + chave + "_desc";
        // Under FT or VT two aspects have their own wording: "brilho" uses the key
        // editor.rc_brilho_desc_alvo, while "som" keeps editor.rc_som_desc.
        if (alvo && (chave == "brilho" || chave == "mais1")) desc += "_alvo";
        _rc_linha(pai, chave, tq("editor.rc_" + chave), tq(desc), !_somente_leitura);
    }
}

void TelaEditor::_construir_sons_rc()
{
    // A non-null area means the sounds are already built, so a repeated call does nothing; without
    // a column there is nowhere to put them.
    if (!_rc_col || _rc_area_sons) return;
    QVBoxLayout* col = _rc_col;
    QWidget* pai = col->parentWidget();
    const bool estado = !_somente_leitura;

    // Sound area: placed only while wanted.
    auto* area = ui::quadro(pai, cor::fundo_cartao_interno, 8);
    auto* va = new QVBoxLayout(area);
    va->setContentsMargins(10, 8, 10, 8);
    va->setSpacing(4);
    // The click handlers check this guarded pointer, which turns null when the editor is
    // destroyed, before they use the editor.
    QPointer<TelaEditor> eu(this);
    // The first phase has no predecessor to copy from, so it gets no such button.
    if (_fase_selecionada > 0) {
        auto* la = new QHBoxLayout;
        la->addStretch(1);
        auto* b = ui::botao(area, tq("editor.rc_usar_sons_anterior"), std::max(9, _font_ajuda - 1), false, cor::marca,
                            cor::marca_clara, 4);
        b->setObjectName(QStringLiteral("btn_rc_sons_anterior"));
        b->setMinimumWidth(std::max(80, _sh / 14));
        b->setEnabled(estado);
        connect(b, &QPushButton::clicked, this, [eu] {
            if (eu) eu->_rc_usar_sons_anterior();
        });
        la->addWidget(b);
        va->addLayout(la);
    }
    auto* ls = new QHBoxLayout;
    ls->setSpacing(4);
    // At scale 1 the buttons are 34 pixels square with a corner radius of 34 / 6 = 5; at scale 0.5
    // the side would be 17 and is held at 28.
    const int s = std::max(28, arredondar_par(34 * _escala));
    // The number buttons' two looks, set once here; _rc_pintar_sons only flips a property.
    const int raio = std::max(4, s / 6);
    area->setStyleSheet(area->styleSheet() +
                        folha("QPushButton#rc_som{background:%1;color:%2;border:none;border-radius:%3px;}"
                              "QPushButton#rc_som:hover:enabled{background:%4;}"
                              "QPushButton#rc_som[escolhido=\"true\"]{background:@marca;color:@creme;"
                              "border:2px solid @ouro;border-radius:%3px;}"
                              "QPushButton#rc_som[escolhido=\"true\"]:hover:enabled{background:@marca_clara;}"
                              "QPushButton#rc_som[escolhido=\"true\"]:disabled{color:%5;}")
                            .arg(ui::css(cor::fundo_item), ui::css(cor::texto_suave))
                            .arg(raio)
                            .arg(ui::css(cor::fundo_elevado_hover), ui::css(cor::texto_apagado)));
    for (int n : reforco::SONS) {
        auto* b = new QPushButton(QString::number(n), area);
        b->setObjectName(QStringLiteral("rc_som"));
        b->setFont(ui::fonte(_font_ajuda, true));
        b->setFixedSize(s, s);
        b->setEnabled(estado);
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QPushButton::clicked, this, [eu, n] {
            if (eu) eu->_rc_alternar_som(n);
        });
        // Indexed by sound number, so _rc_pintar_sons can match each button against `_rc_sons`.
        _rc_btns_sons[n] = b;
        ls->addWidget(b);
    }
    ls->addStretch(1);
    va->addLayout(ls);
    auto* lr = new QHBoxLayout;
    auto* estado_lbl = comum::estilo::rotulo(area, QString(), _font_ajuda, cor::texto_secundario, false);
    _rc_lbl_estado = estado_lbl;
    lr->addWidget(estado_lbl);
    lr->addStretch(1);
    // Unlike the buttons above, this one stays enabled in read-only mode, since listening changes
    // nothing in the phase.
    auto* ouvir = ui::botao(area, tq("editor.rc_ouvir_escolhidos"), _font_ajuda, false, cor::botao_discreto,
                            cor::botao_discreto_hover, 6);
    ouvir->setObjectName(QStringLiteral("btn_rc_ouvir"));
    ouvir->setMinimumSize(std::max(140, _sh / 9), std::max(24, _btn_h - 12));
    connect(ouvir, &QPushButton::clicked, this, [eu] {
        if (eu) eu->_rc_ouvir_escolhidos();
    });
    lr->addWidget(ouvir);
    va->addLayout(lr);
    ui::empacotar(col, area, 16, 16, 0, 10);
    // Hides the parent the area has after ui::empacotar, the same widget _rc_mostrar_area_sons
    // later shows or hides. Starting hidden leaves that method to decide.
    area->parentWidget()->hide();
    // Must be set before the closing calls: _rc_mostrar_area_sons returns at once while it is
    // null, and the status label would then stay blank.
    _rc_area_sons = area;
    col->addStretch(1);

    _rc_pintar_sons();
    _rc_mostrar_area_sons();
}

// Builds one aspect's row: check box, short description, help button and a help text hidden until
// asked for. The box writes straight into `_rc_vars`, so _rc_atual needs no access to the widgets.
void TelaEditor::_rc_linha(QWidget* parent, const std::string& chave, const QString& rotulo, const QString& desc,
                           bool estado)
{
    auto* col = qobject_cast<QVBoxLayout*>(parent->layout());
    auto* caixa = new QWidget(parent);
    auto* v = new QVBoxLayout(caixa);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* linha = new QWidget(caixa);
    auto* h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    auto* cb = new QCheckBox(rotulo, linha);
    cb->setObjectName(QStringLiteral("rc_marca"));
    cb->setProperty("chave", QString::fromStdString(chave));
    cb->setFont(ui::fonte(_font_label, true));
    // A shared minimum width lets the descriptions of the rows start at the same place, unless a
    // caption needs more room.
    cb->setMinimumWidth(std::max(150, arredondar_par(170 * _escala)));
    // Set before the toggled signal is connected, so loading the saved value does not run the
    // handler and touch the sound area.
    cb->setChecked(_rc_vars && (*_rc_vars)[chave]);
    cb->setEnabled(estado);
    QPointer<TelaEditor> eu(this);
    connect(cb, &QCheckBox::toggled, this, [eu, chave](bool v) {
        if (!eu || !eu->_rc_vars) return;
        (*eu->_rc_vars)[chave] = v;
        // Only this aspect has further controls, so only its change shows or hides the sound area.
        if (chave == "som") eu->_rc_mostrar_area_sons();
    });
    h->addWidget(cb);
    auto* d = rotulo_rc(linha, desc, _font_ajuda, QStringLiteral("rc_desc"));
    d->setContentsMargins(4, 0, 8, 0);
    h->addWidget(d);
    auto* b = ui::botao_ajuda(linha, _font_ajuda, QStringLiteral("rc_ajuda_botao"));
    h->addWidget(b);
    h->addStretch(1);
    v->addWidget(linha);
    auto* ajuda = rotulo_rc(caixa, tq("ajuda.rc_" + chave), _font_ajuda, QStringLiteral("rc_ajuda"));
    ajuda->setWordWrap(true);
    ajuda->setMaximumWidth(static_cast<int>(_entry_w * 1.4));
    ajuda->setContentsMargins(28, 2, 0, 4);
    ajuda->hide();
    v->addWidget(ajuda);
    // The help label is the connection's context object, so Qt drops the connection when the label
    // is destroyed.
    connect(b, &QPushButton::clicked, ajuda, [ajuda] { ajuda->setVisible(!ajuda->isVisible()); });
    ui::empacotar(col, caixa, 16, 16, 0, 6);
}

void TelaEditor::_rc_mostrar_area_sons()
{
    if (!_rc_area_sons) return;
    // Three things must hold: the sound aspect is ticked, a schedule is loaded and that schedule
    // allows sounds. A tick kept from another schedule is therefore not enough to show the area.
    const bool quer = _rc_vars && (*_rc_vars)["som"] && _rc_esquema &&
                      reforco::aspectos_do_esquema(*_rc_esquema).count("som");
    // "Placed" is what counts, not visible on screen: the tab is often built in the background.
    QWidget* caixa = _rc_area_sons->parentWidget();
    if (quer && caixa->isHidden())
        caixa->show();
    else if (!quer && !caixa->isHidden())
        caixa->hide();
    _rc_atualizar_estado();
}

void TelaEditor::_rc_alternar_som(int n)
{
    // The buttons are already disabled in read-only mode; this also stops a call that comes by
    // another route.
    if (_somente_leitura) return;
    auto [novos, tocar] = alternar_som(_rc_sons, n);
    _rc_sons = std::move(novos);
    // Only an added sound is played; taking one out is silent.
    if (tocar) sessao::som::tocar(n, 100);
    _rc_pintar_sons();
    _rc_atualizar_estado();
}

void TelaEditor::_rc_pintar_sons()
{
    for (auto& [n, b] : _rc_btns_sons) {
        if (!b) continue;
        const bool escolhido = std::find(_rc_sons.begin(), _rc_sons.end(), n) != _rc_sons.end();
        // A new button has no such property, so its first pass always sets it, even to false.
        // Later passes skip buttons whose state is unchanged and save the costly restyling.
        const QVariant antes = b->property("escolhido");
        if (antes.isValid() && antes.toBool() == escolhido) continue;
        b->setProperty("escolhido", escolhido);
        // A property selector is read at polish time: a button already polished is polished again.
        if (b->testAttribute(Qt::WA_WState_Polished)) {
            b->style()->unpolish(b);
            b->style()->polish(b);
            b->update();
        }
    }
}

// The wording follows the number of chosen sounds: none gives a warning in the error colour, {3}
// names sound 3, and {1, 4, 6} reports a draw among 3.
void TelaEditor::_rc_atualizar_estado()
{
    if (!_rc_lbl_estado) return;
    const std::string quando =
        t(_rc_esquema && *_rc_esquema == "EXT" ? "editor.rc_quando_ext" : "editor.rc_quando_ponto");
    const std::size_t k = _rc_sons.size();
    QString texto;
    // The local variable shares its name with the namespace alias. A name before :: is looked up
    // without regard to variables, so cor::erro_claro still reaches the colours while plain `cor`
    // is this pointer.
    const char* cor = cor::texto_secundario;
    if (k == 0) {
        texto = tq("editor.rc_estado_nenhum");
        cor = cor::erro_claro;
    } else if (k == 1) {
        texto = tq("editor.rc_estado_um", {{"n", _rc_sons[0]}, {"quando", quando}});
    } else {
        texto = tq("editor.rc_estado_sorteio", {{"k", k}, {"quando", quando}});
    }
    _rc_lbl_estado->setText(texto);
    _rc_lbl_estado->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(ui::css(cor)));
}

void TelaEditor::_rc_usar_sons_anterior()
{
    const int i = _fase_selecionada;
    // The previous phase must exist in `_dados_fases`: index 0 has none, and an index past the end
    // of the list plus one is refused.
    if (_somente_leitura || i < 1 || i - 1 >= static_cast<int>(_dados_fases.size())) return;
    const json cfg = reforco::config_da_fase(_dados_fases[static_cast<std::size_t>(i - 1)]);
    std::vector<int> sons;
    for (const auto& s : cfg["sons"]) sons.push_back(s.get<int>());
    // A previous phase without sounds leaves the current choice alone. The notice stays until
    // _rc_atualizar_estado next writes the label.
    if (sons.empty()) {
        if (_rc_lbl_estado) {
            _rc_lbl_estado->setText(tq("editor.rc_anterior_sem_sons"));
            _rc_lbl_estado->setStyleSheet(folha("color:@erro_claro;background:transparent;"));
        }
        return;
    }
    // Replaces the current choice instead of merging with it; the aspect ticks are not touched.
    _rc_sons = sons;
    _rc_pintar_sons();
    _rc_atualizar_estado();
}

// All timers are set at once from the sounds chosen now, so changing the choice while the sequence
// runs does not alter what is still to play.
void TelaEditor::_rc_ouvir_escolhidos()
{
    QPointer<TelaEditor> eu(this);
    for (const auto& [atraso, n] : agenda_ouvir(_rc_sons, [](int id) { return sessao::som::duracao(id); })) {
        const int id = n;
        // Timers of the main window: they outlive the editor and check it themselves.
        comum::utils::after(app, atraso, [eu, id] {
            if (eu) eu->_rc_tocar_se_aberto(id);
        });
    }
}

void TelaEditor::_rc_tocar_se_aberto(int n)
{
    // The editor can still exist while it is leaving, so the pointer test in the timer is not
    // enough to silence the rest of the sequence.
    if (_saindo) return;
    sessao::som::tocar(n, 100);
}

// Gives the tab's present state as a phase's configuration, or nothing when the tab has not been
// loaded. Chosen sounds are included even with the sound aspect off, so unticking it does not lose
// them.
std::optional<json> TelaEditor::_rc_atual() const
{
    if (!_rc_vars || _rc_vars->empty()) return std::nullopt;
    json sons = json::array();
    for (int n : _rc_sons) sons.push_back(n);
    return json{{"espiral", _rc_vars->at("espiral")},
                {"som", _rc_vars->at("som")},
                {"sons", sons},
                {"brilho", _rc_vars->at("brilho")},
                {"mais1", _rc_vars->at("mais1")}};
}

// Updates the phase list first and then rebuilds the tab with its unsaved ticks and sounds carried
// over to the new schedule.
void TelaEditor::rc_ao_mudar_esquema(const std::string& novo)
{
    // The phase list names the new schedule at once; the phase's record
    // itself changes when the form is collected, as for every other field.
    if (_fase_selecionada >= 0 && _fase_selecionada < static_cast<int>(_dados_fases.size()) && _lista_fases) {
        // A copy, so the list shows the new schedule while `_dados_fases` keeps the old one.
        auto vista = _dados_fases;
        if (vista[static_cast<std::size_t>(_fase_selecionada)].is_object())
            vista[static_cast<std::size_t>(_fase_selecionada)]["esquema"] = novo;
        _lista_fases->repopular(vista, _fase_selecionada);
    }
    // Read before the rebuild, which overwrites these members. If the tab was never loaded there
    // is nothing to carry over, and the list update above is all that happens.
    const auto atual = _rc_atual();
    if (!atual) return;
    // With no schedule on record, the new one is passed as both the old and the new.
    const json rc = reforco::trocar_esquema(*atual, _rc_esquema ? *_rc_esquema : novo, novo);
    // Starts from the stored phase so its other fields survive, then puts in the new schedule and
    // the converted configuration, from which _construir_aba_rc reloads its state.
    json base = json::object();
    if (_fase_selecionada >= 0 && _fase_selecionada < static_cast<int>(_dados_fases.size()) &&
        _dados_fases[static_cast<std::size_t>(_fase_selecionada)].is_object())
        base = _dados_fases[static_cast<std::size_t>(_fase_selecionada)];
    base["esquema"] = novo;
    base["reforco_condicionado"] = rc;
    _construir_aba_rc(base);
}

}  // namespace veltramond::telas::editor
