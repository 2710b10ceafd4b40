// The parameter fields of the phase form: one layout per schedule, the
// change of schedule, and the value-list generator button.

#include <random>

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "telas/editor/fase_frame.h"
#include "fases/catalogo.h"
#include "fases/valores.h"
#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/comum/utils.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::editor {

namespace {

// One engine serves the whole process. It is seeded on the first call and then carries on, so two
// clicks on the generator button continue one sequence instead of restarting it.
std::mt19937_64& gerador()
{
    static std::mt19937_64 rng{std::random_device{}()};
    return rng;
}

// Decides whether a stored value is shown or leaves the field blank. Null, "", 0 and false count
// as empty. The text "0" counts as filled, and so do arrays and objects, even with nothing in
// them.
bool nao_vazio(const json& v)
{
    if (v.is_null()) return false;
    if (v.is_string()) return !v.get<std::string>().empty();
    if (v.is_number()) return v.get<double>() != 0.0;
    if (v.is_boolean()) return v.get<bool>();
    return true;
}

// The options of a numbered menu, as text: de_1_a(3) gives "1", "2", "3". An n below 1 gives an
// empty list.
std::vector<std::string> de_1_a(int n)
{
    std::vector<std::string> r;
    for (int k = 1; k <= n; ++k) r.push_back(std::to_string(k));
    return r;
}

}  // namespace

// One text field of a schedule: its label and help, its key, the value it
// proposes when none is stored, its width and an optional unit after it.
struct FaseFrame::CampoParam {
    // The callers fill this struct by position in braces, so the order of the members is part of
    // its use: moving one silently changes what the calls mean wherever the types still fit.
    QString label;
    // The help key is apart from the stored key because the three variable schedules share the
    // help "amplitude" while each stores its spread under a key of its own, such as vr_amplitude.
    std::string chave_ajuda, chave, proposto;
    int largura = 120;
    QString sufixo = {};
};

// A variable schedule's fields: the mean, the list and the spread, and the
// button that generates the list from the other two.
struct FaseFrame::ParamVariavel {
    // A translation key, not a finished text: _param_variavel translates it when it draws the
    // field.
    const char* label_media;
    std::string chave_media, media, chave_amp, chave_lista, lista;
    // The default mean handed to the generator along with the field texts. It is separate from
    // `media`, which is only the text proposed in the field.
    int media_padrao;
};

// What the steps of one drawing share: the values stored and the row they fill.
struct FaseFrame::AreaParams {
    // A copy taken when the drawing starts, so later writes to _dados do not reach the fields
    // being built.
    json armazenados;
    QBoxLayout* area;

    // A stored key wins over the proposal even when its value is empty: with no fr_valor the FR
    // field opens with "3", but a stored "" or 0 opens it blank. The contains test must come
    // first, since operator[] on a const json may not be given a missing key.
    QString texto_inicial(const std::string& chave, const std::string& proposto) const
    {
        const json v = armazenados.contains(chave) ? armazenados[chave] : json(proposto);
        return nao_vazio(v) ? QString::fromStdString(fases::texto_de(v)) : QString();
    }
};

// Only adds widgets, so the area has to be emptied first, as _ao_mudar_esquema does. When "params"
// is absent or not an object, every field falls back to its proposal. A schedule outside the
// chain, such as CRF, draws no field. The layout of _frame_params must already exist and be a box
// layout, because the steps use it without a check.
void FaseFrame::_renderizar_params(const std::string& esquema)
{
    const AreaParams a{.armazenados = _dados.contains("params") && _dados["params"].is_object() ? _dados["params"]
                                                                                                : json::object(),
                       .area = qobject_cast<QBoxLayout*>(_frame_params->layout())};
    _esquema_mostrado = esquema;
    using base::i18n::tq;

    if (esquema == "FR") {
        _param_entrada(a, {tq("editor.fr_valor"), "fr_valor", "fr_valor", "3"});
    } else if (esquema == "FI") {
        _param_entrada(a, {tq("editor.fi_segundos"), "fi_segundos", "fi_segundos", "5"});
    } else if (esquema == "FT") {
        _param_entrada(a, {tq("editor.ft_segundos"), "ft_segundos", "ft_segundos", "5"});
    } else if (esquema == "DRL") {
        _param_entrada(a, {tq("editor.drl_segundos"), "drl_segundos", "drl_segundos", "4"});
    } else if (esquema == "DRH") {
        // The width 120 is the default, but it has to be written out here because the unit comes
        // after it in the positional list.
        _param_entrada(a,
                       {tq("editor.drh_janela"), "drh_janela", "drh_janela", "4", 120, tq("editor.sufixo_segundos")});
        _param_entrada(a, {tq("editor.drh_respostas"), "drh_respostas", "drh_respostas", "3"});
    } else if (esquema == "VR") {
        _param_variavel(a, {"editor.vr_media", "vr_media", "3", "vr_amplitude", "vr_lista", "1,2,3,4,5",
                            fases::media_padrao_gerador("VR")});
    } else if (esquema == "VI") {
        _param_variavel(a, {"editor.vi_media", "vi_media", "5", "vi_amplitude", "vi_lista", "3,4,5,6,7",
                            fases::media_padrao_gerador("VI")});
    } else if (esquema == "VT") {
        _param_variavel(a, {"editor.vt_media", "vt_media", "5", "vt_amplitude", "vt_lista", "3,4,5,6,7",
                            fases::media_padrao_gerador("VT")});
    } else if (esquema == "LAG") {
        _param_lag(a);
    } else if (esquema == "EXT") {
        _param_ext(a);
    }
}

// Builds label, entry and optional unit as one block and registers the entry under its key. The
// block is not placed in any layout here: the caller does that, and may set outer margins on it.
std::pair<QWidget*, QLineEdit*> FaseFrame::_param_celula(const AreaParams& a, QWidget* pai, const CampoParam& c)
{
    auto* cel = criar_transparente(pai);
    auto* v = new QVBoxLayout(cel);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    _label_com_ajuda(cel, c.label, c.chave_ajuda);
    v->addSpacing(3);
    auto* r = criar_transparente(cel);
    auto* h = new QHBoxLayout(r);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    auto* e = criar_entrada(r, c.largura, _font_label);
    e->setText(a.texto_inicial(c.chave, c.proposto));
    h->addWidget(e);
    if (!c.sufixo.isEmpty()) {
        h->addSpacing(6);
        h->addWidget(comum::estilo::rotulo(r, c.sufixo, _font_label, cor::texto_mudo, false));
    }
    // The stretch takes the spare width, which keeps the unit right beside the entry.
    h->addStretch(1);
    v->addWidget(r);
    _registrar_entrada(c.chave, e);
    return std::make_pair(cel, e);
}

void FaseFrame::_param_entrada(const AreaParams& a, const CampoParam& c)
{
    auto* col = criar_transparente(_frame_params);
    auto* v = new QVBoxLayout(col);
    v->setContentsMargins(0, 0, 12, 0);
    v->setSpacing(0);
    auto [cel, e] = _param_celula(a, col, c);
    v->addWidget(cel);
    a.area->addWidget(col, 0, Qt::AlignTop);
}

// A grid of two by two: mean and list on top, spread and button below. Grid spacing is zero, so
// the gaps come from the margins set on each cell (16 pixels to the right of the left column, 6
// below the top row).
void FaseFrame::_param_variavel(const AreaParams& a, const ParamVariavel& p)
{
    auto* grade = criar_transparente(_frame_params);
    auto* g = new QGridLayout(grade);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(0);
    g->setVerticalSpacing(0);
    auto [c_media, e_media] =
        _param_celula(a, grade, {base::i18n::tq(p.label_media), p.chave_media, p.chave_media, p.media, 72});
    c_media->setContentsMargins(0, 0, 16, 6);
    g->addWidget(c_media, 0, 0, Qt::AlignBottom | Qt::AlignLeft);
    auto [c_lista, e_lista] =
        _param_celula(a, grade, {base::i18n::tq("editor.lista_param"), p.chave_lista, p.chave_lista, p.lista, 120});
    c_lista->setContentsMargins(0, 0, 0, 6);
    g->addWidget(c_lista, 0, 1, Qt::AlignBottom | Qt::AlignLeft);
    auto [c_amp, e_amp] =
        _param_celula(a, grade, {base::i18n::tq("editor.amplitude_param"), "amplitude", p.chave_amp, "2", 64});
    c_amp->setContentsMargins(0, 0, 16, 0);
    g->addWidget(c_amp, 1, 0, Qt::AlignTop | Qt::AlignLeft);
    auto* botao = criar_botao(grade, base::i18n::tq("editor.gerar_valores"), _font_ajuda, cor::ouro, cor::ouro_escuro,
                              6, cor::texto_sobre_claro);
    botao->setObjectName(QStringLiteral("btn_gerar_valores"));
    // Grows with the font so the text has room: size 11 gives 143 and is raised to 150, size 12
    // gives 156.
    botao->setMinimumWidth(std::max(150, 13 * _font_ajuda));
    botao->setFixedHeight(28);
    // Becomes null when the entry is destroyed, and the click then does nothing.
    QPointer<QLineEdit> alvo(e_lista);
    // The keys and the default mean are copied into the lambda because `p` refers to a temporary
    // of the caller that is gone long before the first click.
    connect(botao, &QPushButton::clicked, this,
            [this, chave_media = p.chave_media, chave_amp = p.chave_amp, media_padrao = p.media_padrao, alvo] {
                if (!alvo) return;
                _gerar_e_preencher(chave_media, chave_amp, media_padrao, alvo);
                emit alterado();
            });
    g->addWidget(botao, 1, 1, Qt::AlignBottom | Qt::AlignLeft);
    a.area->addWidget(grade, 0, Qt::AlignTop | Qt::AlignLeft);
    (void)e_media;
    (void)e_amp;
}

// Builds a menu of 1 to n in a column of its own. It does not register a way to read the value:
// each caller adds its getter to _params_widgets. The caller also makes sure `inicial` is one of
// the options.
std::pair<QWidget*, MenuOpcoes*> FaseFrame::_param_menu(const AreaParams& a, const char* label,
                                                        const std::string& chave, int n, const std::string& inicial)
{
    auto* col = criar_transparente(_frame_params);
    auto* v = new QVBoxLayout(col);
    v->setContentsMargins(0, 0, 12, 0);
    v->setSpacing(0);
    _label_com_ajuda(col, base::i18n::tq(label), chave);
    v->addSpacing(3);
    // Owned by the column, so the variable goes away together with the menu that points to it.
    auto* var = new VarTexto(inicial, col);
    auto* menu = new MenuOpcoes(col, de_1_a(n), var, 100, _font_label, [this](const std::string&) { emit alterado(); });
    QFont fl = menu->font();
    fl.setPixelSize(std::max(14, _font_label + 4));
    // Has to be set before the list is first opened, because the menu applies this font only then.
    menu->definir_fonte_lista(fl);
    v->addWidget(menu, 0, Qt::AlignLeft);
    a.area->addWidget(col, 0, Qt::AlignTop);
    _opt_param_menu = menu;
    return std::make_pair(col, menu);
}

void FaseFrame::_param_lag(const AreaParams& a)
{
    const json v = a.armazenados.contains("lag_n") ? a.armazenados["lag_n"] : json("1");
    std::string s = fases::texto_de(v);
    const auto escolhas = de_1_a(8);
    // The stored value may be outside the menu: a stored 12 shows as "1". Only the menu changes
    // here, _dados keeps its value.
    if (std::find(escolhas.begin(), escolhas.end(), s) == escolhas.end()) s = "1";
    auto [col, menu] = _param_menu(a, "editor.lag_n", "lag_n", 8, s);
    QPointer<MenuOpcoes> p(menu);
    _params_widgets.emplace_back("lag_n", [p] { return p ? p->get() : std::string(); });
    (void)col;
}

// One key carries both controls. A value from 1 to 10, after trimming, selects that option.
// Anything else, such as an empty text, means no inactivity limit: the box is ticked and the menu
// waits, disabled, at "2". A missing key is read as "2" with the box clear.
void FaseFrame::_param_ext(const AreaParams& a)
{
    const json v = a.armazenados.contains("ext_inatividade") ? a.armazenados["ext_inatividade"] : json("2");
    std::string s = fases::aparar(fases::texto_de(v));
    const auto escolhas = de_1_a(10);
    const bool sem = std::find(escolhas.begin(), escolhas.end(), s) == escolhas.end();
    if (sem) s = "2";
    auto [col, menu] = _param_menu(a, "editor.ext_inatividade", "ext_inatividade", 10, s);
    auto* caixa = criar_caixa(col, base::i18n::tq("editor.ext_sem_inatividade"), _font_ajuda);
    // Set before the signal is connected, so opening a form does not report a change. The direct
    // call to _toggle_inativ further down then brings the menu in line with the box.
    caixa->setChecked(sem);
    qobject_cast<QBoxLayout*>(col->layout())->addSpacing(6);
    qobject_cast<QBoxLayout*>(col->layout())->addWidget(caixa, 0, Qt::AlignLeft);
    _chk_sem_inatividade = caixa;
    QPointer<MenuOpcoes> pm(menu);
    auto _toggle_inativ = [pm, caixa] {
        if (pm) pm->setEnabled(!caixa->isChecked());
    };
    connect(caixa, &QCheckBox::toggled, this, [this, _toggle_inativ] {
        _toggle_inativ();
        emit alterado();
    });
    _toggle_inativ();
    QPointer<QCheckBox> pc(caixa);
    // The getter looks at both widgets when it is called, since the box decides whether the menu's
    // number counts.
    _params_widgets.emplace_back("ext_inatividade", [pm, pc] { return _ExtInativGetter{pm.data(), pc.data()}.get(); });
}

// The order matters: old widgets go first, then the records that refer to them, then the new
// fields are drawn. These are filled from _dados, not from the widgets just deleted.
void FaseFrame::_ao_mudar_esquema(const std::string& esquema)
{
    // Direct children only: deleting one takes its descendants with it, so a recursive list would
    // hold pointers to widgets already gone.
    for (QWidget* w : _frame_params->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete w;
    _params_widgets.clear();
    _params_entradas.clear();
    _opt_param_menu = nullptr;
    _chk_sem_inatividade = nullptr;
    _renderizar_params(esquema);
    _col_ref->setVisible(esquema != "EXT");
    if (_sec_figura_alvo) _sec_figura_alvo->setVisible(esquema != "LAG" && esquema != "EXT");
    // Told last, when the new fields and their getters are already in place.
    if (_editor) _editor->rc_ao_mudar_esquema(esquema);
}

// Works from what the fields say now, not from the stored values, and replaces the whole text of
// the list entry.
void FaseFrame::_gerar_e_preencher(const std::string& chave_media, const std::string& chave_amplitude,
                                   int default_media, QLineEdit* entry_lista)
{
    auto texto_de_campo = [this](const std::string& chave) {
        for (const auto& [k, get] : _params_widgets)
            if (k == chave) return get();
        // A key with no registered field reads as empty text, which is passed on to the generator
        // together with the default mean.
        return std::string();
    };
    const std::string lista = fases::gerar_lista_dos_campos(texto_de_campo(chave_media),
                                                            texto_de_campo(chave_amplitude), default_media, gerador());
    entry_lista->setText(QString::fromStdString(lista));
}

}  // namespace veltramond::telas::editor
