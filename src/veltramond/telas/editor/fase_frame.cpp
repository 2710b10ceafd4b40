/*
 * Builds the form of one phase from a JSON record and reads it back into a new one. The
 * constructor copies the editor's measures and lays out two columns; seven parts then fill them in
 * a fixed order, either at once or one per call to montar_etapa. Later parts use widgets and
 * variables that earlier ones left in members, so the order matters. User edits are reported
 * through the alterado signal, while values loaded from the record are set before the signals are
 * connected. Reading back first completes the parts still missing, then gathers text from the
 * fields, the parameter readers and the grid.
 */
#include "telas/editor/fase_frame.h"

#include <algorithm>

#include <QBoxLayout>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "telas/galerias/modulo.h"
#include "telas/comum/estilo.h"
#include "fases/catalogo.h"
#include "fases/registro.h"
#include "fases/valores.h"
#include "base/i18n.h"
#include "telas/comum/utils.h"

namespace cor = veltramond::telas::comum::estilo::cor;
using veltramond::telas::comum::estilo::folha;

namespace veltramond::telas::editor {

using comum::estilo::css;

namespace {

// Margins and spacing are zeroed because Qt layouts otherwise start with the style's own. Gaps are
// then added explicitly by the callers, and direita keeps a gap on the right, such as the 30
// pixels between the two criteria columns.
QVBoxLayout* coluna(QWidget* w, int direita = 0)
{
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, direita, 0);
    v->setSpacing(0);
    return v;
}

QHBoxLayout* linha(QWidget* w)
{
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    return h;
}

// Gives null when the widget has no layout or has one that is not a box, such as a grid, so the
// result needs a check before use.
QBoxLayout* caixa_de(QWidget* w) { return qobject_cast<QBoxLayout*>(w->layout()); }

std::string utf8(const QString& s) { return s.toStdString(); }

}  // namespace

// The ticked box wins over the menu, whose selection stays untouched and counts again once the box
// is cleared. A null box reads as not ticked and a null menu as empty text.
std::string _ExtInativGetter::get() const
{
    if (var && var->isChecked()) return std::string();
    return opt ? opt->get() : std::string();
}

// A record that is not a JSON object is replaced by an empty object, so the key lookups in the
// later parts can rely on having one. The measures are copied before anything is built because the
// parts size their widgets from these members; without an editor the defaults of MedidasEditor
// apply.
FaseFrame::FaseFrame(QWidget* parent, int indice, json dados, EditorFases* editor, Montagem montagem)
    : QFrame(parent), _editor(editor), _dados(dados.is_object() ? std::move(dados) : json::object()), _indice(indice)
{
    const MedidasEditor m = editor ? editor->medidas() : MedidasEditor{};
    _font_label = m.font_label;
    _font_ajuda = m.font_ajuda;
    _entry_w = m.entry_w;
    _sh = m.sh;
    _sw = m.sw;
    setFrameShape(QFrame::NoFrame);
    setObjectName(QStringLiteral("FaseFrame"));
    setStyleSheet(QStringLiteral("#FaseFrame{background:transparent;}"));
    _construir_moldura();
    if (montagem == Montagem::imediata) concluir_montagem();
}

namespace {

// The parts of the form in building order: each is a few milliseconds of
// widget creation, and each later part may rely on the earlier ones (the
// target section reads the grid's pictures).
using EtapaFase = void (FaseFrame::*)();

}  // namespace

// The return value says whether more parts remain, not whether this call built one. With _etapa at
// 6, the call builds the last part, moves the counter to 7 and returns false; calls after that
// build nothing and return false again.
bool FaseFrame::montar_etapa()
{
    // The order is a dependency chain: the parameter part reads var_esquema, and the fixed-figure
    // part needs the row and variables of the target part as well as the grid. A new part has to
    // come after everything it reads.
    static constexpr EtapaFase ETAPAS[] = {&FaseFrame::_etapa_esquema,    &FaseFrame::_etapa_params,
                                           &FaseFrame::_etapa_criterios,  &FaseFrame::_etapa_tempos,
                                           &FaseFrame::_etapa_estimulos,  &FaseFrame::_etapa_alvo,
                                           &FaseFrame::_etapa_figura_fixa};
    constexpr std::size_t N = sizeof ETAPAS / sizeof ETAPAS[0];
    // Ties the table to the header's constant, which montada() compares against; a part added in
    // only one of the two places stops the build.
    static_assert(N == N_ETAPAS);
    if (_etapa < N) {
        // Counted before it runs: a part that fails is not tried again.
        const EtapaFase etapa = ETAPAS[_etapa++];
        (this->*etapa)();
    }
    return _etapa < N;
}

// Does nothing on a finished form, so coletar can call it without checking first.
void FaseFrame::concluir_montagem()
{
    while (montar_etapa()) {
    }
}

bool FaseFrame::montada() const { return _etapa >= N_ETAPAS; }

// Records the field twice under its key: as a widget and as a reader for coletar. The reader holds
// a QPointer, so it returns empty text if the field has been deleted in the meantime. textEdited
// fires for typing but not for setText, so filling a field from code does not count as a user
// change.
QLineEdit* FaseFrame::_registrar_entrada(const std::string& chave, QLineEdit* e)
{
    _params_entradas.emplace_back(chave, e);
    QPointer<QLineEdit> p(e);
    _params_widgets.emplace_back(chave, [p] { return p ? utf8(p->text()) : std::string(); });
    connect(e, &QLineEdit::textEdited, this, &FaseFrame::alterado);
    return e;
}

// The parent needs its box layout before this call, since without one the label is created but not
// placed. That is why callers run coluna on the parent first, even where they ignore its result.
void FaseFrame::_label_com_ajuda(QWidget* parent, const QString& label, const std::string& chave_ajuda)
{
    auto* container = criar_transparente(parent);
    auto* vc = coluna(container);
    auto* row = criar_transparente(container);
    auto* hr = linha(row);
    hr->addWidget(comum::estilo::rotulo(row, label, _font_label, cor::texto_secundario, true));
    vc->addWidget(row);
    if (QBoxLayout* l = caixa_de(parent)) l->addWidget(container);

    const QString texto_ajuda = base::i18n::tq("ajuda." + chave_ajuda);
    // With no help text there is nothing to toggle, so the label gets neither button nor hidden
    // text. The stretch still keeps it at the left, as at the end of the full path.
    if (texto_ajuda.isEmpty()) {
        hr->addStretch(1);
        return;
    }
    auto* lbl_ajuda = comum::estilo::rotulo(container, texto_ajuda, _font_ajuda, cor::info, false);
    lbl_ajuda->setWordWrap(true);
    lbl_ajuda->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // As wide as its text up to the wrap width, wrapping beyond it.
    const int quebra = static_cast<int>(_entry_w * 1.1);
    // Example with _entry_w at 200: the limit is 220. A text 90 pixels wide gets a minimum of 92
    // and stays on one line, while one of 600 pixels gets 220 as both minimum and maximum and
    // wraps.
    lbl_ajuda->setMaximumWidth(quebra);
    lbl_ajuda->setMinimumWidth(std::min(quebra, QFontMetrics(lbl_ajuda->font()).horizontalAdvance(texto_ajuda) + 2));
    lbl_ajuda->setContentsMargins(0, 2, 0, 4);
    lbl_ajuda->setVisible(false);
    vc->addWidget(lbl_ajuda);

    auto* btn = new QPushButton(QStringLiteral(" ? "), row);
    comum::estilo::definir_fonte(btn, _font_ajuda, true);
    btn->setCursor(Qt::PointingHandCursor);
    btn->setFocusPolicy(Qt::NoFocus);
    btn->setStyleSheet(folha("QPushButton{color:@info;background:%1;border:none;border-radius:4px;padding:0 2px;}")
                           .arg(css(cor::fundo_destaque)));
    btn->setProperty("chave_ajuda", QString::fromStdString(chave_ajuda));
    btn->setObjectName(QString::fromStdString("ajuda_" + chave_ajuda));
    hr->addSpacing(8);
    hr->addWidget(btn);
    hr->addStretch(1);
    // The label is the context object of the connection, so Qt drops the lambda together with the
    // label it captures.
    connect(btn, &QPushButton::clicked, lbl_ajuda, [lbl_ajuda] { lbl_ajuda->setVisible(!lbl_ajuda->isVisible()); });
}

// Runs in the constructor in both building modes, so _ve and _vd exist before the first part adds
// to them. The left column of the grid takes the spare width, while the right one keeps to what
// its content asks for.
void FaseFrame::_construir_moldura()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);

    auto* split = criar_transparente(this);
    auto* gs = new QGridLayout(split);
    gs->setContentsMargins(16, 8, 16, 12);
    gs->setHorizontalSpacing(0);
    gs->setColumnStretch(0, 1);
    gs->setColumnStretch(1, 0);
    gs->setRowStretch(0, 1);
    raiz->addWidget(split);

    _col_esq = criar_transparente(split);
    _ve = coluna(_col_esq, 12);
    // The alignment keeps the left column at its own size in the top corner; the right wrapper is
    // added without one and therefore fills its cell in height.
    gs->addWidget(_col_esq, 0, 0, Qt::AlignTop | Qt::AlignLeft);

    _col_dir = new QFrame(split);
    _col_dir->setObjectName(QStringLiteral("col_dir"));
    _col_dir->setStyleSheet(QStringLiteral("#col_dir{background:%1;border-radius:8px;}").arg(css(cor::fundo_cartao)));
    _vd = new QVBoxLayout(_col_dir);
    _vd->setContentsMargins(0, 0, 0, 0);
    auto* dir_wrap = criar_transparente(split);
    auto* vdw = coluna(dir_wrap);
    vdw->setContentsMargins(0, 0, 0, 4);
    vdw->addWidget(_col_dir, 1);
    gs->addWidget(dir_wrap, 0, 1);
}

void FaseFrame::_etapa_esquema()
{
    // Read from the record again in each part that needs it, because parts may run in separate
    // event-loop turns and share nothing but members.
    const fases::CamposFase campos = fases::campos_do_registro(_dados);
    // Schedule and its parameters in one row.
    _label_com_ajuda(_col_esq, base::i18n::tq("editor.esquema"), "esquema");
    auto* row_esquema = criar_transparente(_col_esq);
    auto* hre = linha(row_esquema);
    row_esquema->setContentsMargins(0, 3, 0, 8);
    var_esquema = new VarTexto(campos.esquema, this);
    std::vector<std::string> codigos(fases::ESQUEMAS.begin(), fases::ESQUEMAS.end());
    opt_esquema = new MenuOpcoes(row_esquema, codigos, var_esquema, 96, _font_label, [this](const std::string& e) {
        // Picking the schedule already shown changes nothing (and keeps what was typed in its fields).
        if (e == _esquema_mostrado) return;
        // Handled before the signal goes out, so a slot that answers alterado by calling coletar
        // runs after the switch.
        _ao_mudar_esquema(e);
        emit alterado();
    });
    opt_esquema->setObjectName(QStringLiteral("opt_esquema"));
    opt_esquema->definir_fonte_lista([this] {
        QFont f = opt_esquema->font();
        // The list font is 4 pixels above the label size but at least 14: a label size of 9 gives
        // 14, and 12 gives 16.
        f.setPixelSize(std::max(14, _font_label + 4));
        return f;
    }());
    hre->addWidget(opt_esquema, 0, Qt::AlignTop);
    hre->addSpacing(16);
    _frame_params = criar_transparente(row_esquema);
    auto* hp = linha(_frame_params);
    hp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    hre->addWidget(_frame_params, 0, Qt::AlignTop);
    hre->addStretch(1);
    _ve->addWidget(row_esquema);
}

// The schedule's fields, a part of their own: with their help texts and
// buttons they are as much to build and polish as the row around them.
void FaseFrame::_etapa_params() { _renderizar_params(var_esquema->get()); }

void FaseFrame::_etapa_criterios()
{
    const fases::CamposFase campos = fases::campos_do_registro(_dados);
    _ve->addSpacing(4);
    _ve->addWidget(criar_separador(_col_esq, _sh));
    _ve->addSpacing(8);

    // Criteria.
    auto* row_crit = criar_transparente(_col_esq);
    _lay_crit = linha(row_crit);
    row_crit->setContentsMargins(0, 0, 0, 8);
    _col_ref = criar_transparente(row_crit);
    auto* vref = coluna(_col_ref, 30);
    _label_com_ajuda(_col_ref, base::i18n::tq("editor.criterio_reforcos"), "criterio_reforcos");
    vref->addSpacing(3);
    entry_criterio_ref = criar_entrada(_col_ref, 100, _font_label, base::i18n::tq("editor.placeholder_ex_10"));
    vref->addWidget(entry_criterio_ref, 0, Qt::AlignLeft);
    {
        // A missing key and a stored null both give the default of 25 with the box clear. A stored
        // value that ends up as empty text means "no criterion": the box is ticked and the field
        // stays blank. A stored 10 shows as 10 with the box clear.
        const json& cr = _dados.contains("criterio_reforcos") ? _dados["criterio_reforcos"] : json();
        bool sem = false;
        std::string texto = "25";
        if (!cr.is_null()) {
            texto = fases::aparar(fases::texto_de(cr));
            sem = texto.empty();
        }
        if (!texto.empty()) entry_criterio_ref->setText(QString::fromStdString(texto));
        vref->addSpacing(6);
        var_sem_crit_ref = criar_caixa(_col_ref, base::i18n::tq("editor.sem_criterio_reforcos"), _font_ajuda);
        var_sem_crit_ref->setChecked(sem);
        vref->addWidget(var_sem_crit_ref, 0, Qt::AlignLeft);
    }
    // Connected only after setChecked, so loading a record does not emit alterado. The price is
    // that the toggle handler has not run yet, hence the direct call further down that sets the
    // field's initial state.
    connect(var_sem_crit_ref, &QCheckBox::toggled, this, [this] {
        _toggle_crit_ref();
        emit alterado();
    });
    connect(entry_criterio_ref, &QLineEdit::textEdited, this, &FaseFrame::alterado);
    _toggle_crit_ref();
    _lay_crit->addWidget(_col_ref, 0, Qt::AlignTop);
    // Only hidden, not left out: coletar reads the box and the field whatever the schedule, so
    // both have to exist.
    if (campos.esquema == "EXT") _col_ref->setVisible(false);

    _col_tmp = criar_transparente(row_crit);
    auto* vtmp = coluna(_col_tmp);
    _label_com_ajuda(_col_tmp, base::i18n::tq("editor.criterio_tempo"), "criterio_tempo");
    vtmp->addSpacing(3);
    auto* row_tmp = criar_transparente(_col_tmp);
    auto* ht = linha(row_tmp);
    entry_criterio_tmp = criar_entrada(row_tmp, 100, _font_label, base::i18n::tq("editor.placeholder_ex_10"));
    ht->addWidget(entry_criterio_tmp);
    ht->addSpacing(6);
    ht->addWidget(comum::estilo::rotulo(row_tmp, base::i18n::tq("comum.min"), _font_label, cor::texto_mudo, false));
    ht->addStretch(1);
    vtmp->addWidget(row_tmp);
    {
        // Unlike the other criterion, a stored null does not bring back the default here. Only a
        // missing key gives 5; null, an empty string, the number 0 and false all leave the field
        // blank.
        const json ct = _dados.contains("criterio_tempo_min") ? _dados["criterio_tempo_min"] : json("5");
        const bool vazio = ct.is_null() || (ct.is_string() && ct.get<std::string>().empty()) ||
                           (ct.is_number() && ct.get<double>() == 0.0) || (ct.is_boolean() && !ct.get<bool>());
        if (!vazio) entry_criterio_tmp->setText(QString::fromStdString(fases::texto_de(ct)));
    }
    connect(entry_criterio_tmp, &QLineEdit::textEdited, this, &FaseFrame::alterado);
    _lay_crit->addWidget(_col_tmp, 0, Qt::AlignTop);
    _lay_crit->addStretch(1);
    _ve->addWidget(row_crit);

    auto* nota = comum::estilo::rotulo(_col_esq, base::i18n::tq("editor.encerra_primeiro"), _font_ajuda,
                                       cor::texto_apagado, false);
    nota->setContentsMargins(0, 2, 0, 4);
    _ve->addWidget(nota);
    _ve->addSpacing(4);
    _ve->addWidget(criar_separador(_col_esq, _sh));
    _ve->addSpacing(8);
}

void FaseFrame::_etapa_tempos()
{
    const fases::CamposFase campos = fases::campos_do_registro(_dados);
    // Display and blank times, minutes and seconds.
    auto* row_nx = criar_transparente(_col_esq);
    auto* hnx = linha(row_nx);
    // The two entry parameters are references to pointers because the lambda assigns the form's
    // own members, which coletar reads later. Capturing locals by reference is fine since it is
    // called only within this method; the connections it makes hold on to the form, not to the
    // lambda.
    auto tempo = [&](const char* chave_label, const char* chave_ajuda, QLineEdit*& e_min, QLineEdit*& e_seg,
                     const std::string& min, const std::string& seg, int direita) {
        auto* col = criar_transparente(row_nx);
        auto* v = coluna(col, direita);
        _label_com_ajuda(col, base::i18n::tq(chave_label), chave_ajuda);
        v->addSpacing(3);
        auto* r = criar_transparente(col);
        auto* h = linha(r);
        e_min = criar_entrada(r, 60, _font_label, QStringLiteral("0"));
        e_seg = criar_entrada(r, 60, _font_label, QStringLiteral("0"));
        // Set before the connections below, and through setText, so showing the stored times is
        // not taken for an edit.
        e_min->setText(QString::fromStdString(min));
        e_seg->setText(QString::fromStdString(seg));
        h->addWidget(e_min);
        h->addSpacing(4);
        h->addWidget(comum::estilo::rotulo(r, base::i18n::tq("comum.min"), _font_label, cor::texto_suave, false));
        h->addSpacing(10);
        h->addWidget(e_seg);
        h->addSpacing(4);
        h->addWidget(comum::estilo::rotulo(r, base::i18n::tq("comum.seg"), _font_label, cor::texto_suave, false));
        h->addStretch(1);
        v->addWidget(r);
        hnx->addWidget(col, 0, Qt::AlignTop);
        connect(e_min, &QLineEdit::textEdited, this, &FaseFrame::alterado);
        connect(e_seg, &QLineEdit::textEdited, this, &FaseFrame::alterado);
    };
    tempo("editor.tempo_exibicao", "n_segundos", entry_n_min, entry_n_seg, campos.n_minutos, campos.n_segundos, 30);
    tempo("editor.tela_vazia", "x_segundos", entry_x_min, entry_x_seg, campos.x_minutos, campos.x_segundos, 0);
    hnx->addStretch(1);
    _ve->addWidget(row_nx);
}

void FaseFrame::_etapa_estimulos()
{
    // Stimuli, in the right column.
    auto* pad = criar_transparente(_col_dir);
    auto* vpad = coluna(pad);
    pad->setContentsMargins(10, 4, 10, 4);
    _vd->addWidget(pad);
    _vd->addStretch(1);
    auto* row_hdr = criar_transparente(pad);
    auto* hh = linha(row_hdr);
    row_hdr->setContentsMargins(0, 0, 0, 4);
    auto* titulo = criar_transparente(row_hdr);
    coluna(titulo);
    _label_com_ajuda(titulo, base::i18n::tq("editor.grade_estimulos"), "pasta_figuras");
    hh->addWidget(titulo, 1, Qt::AlignTop);
    // The first phase has no earlier one to copy from, so there btn_copiar_anterior stays null and
    // code using it must check.
    if (_indice > 1) {
        btn_copiar_anterior = criar_botao(row_hdr, base::i18n::tq("editor.usar_estimulos_anterior"),
                                          std::max(9, _font_ajuda - 1), cor::marca, cor::marca_clara, 4);
        btn_copiar_anterior->setObjectName(QStringLiteral("btn_copiar_anterior"));
        // The minimum width follows _sh with a floor of 80: at 1080 the division gives 77, so 80
        // is used, while 1400 gives 100.
        btn_copiar_anterior->setMinimumWidth(std::max(80, _sh / 14));
        btn_copiar_anterior->setFixedHeight(std::max(26, _font_ajuda + 14));
        connect(btn_copiar_anterior, &QPushButton::clicked, this, [this] { _copiar_estimulos_fase_anterior(); });
        hh->addWidget(btn_copiar_anterior, 0, Qt::AlignTop | Qt::AlignRight);
    }
    vpad->addWidget(row_hdr);

    // Entries that are not strings are dropped here, closing the gap, whereas in the position list
    // below they become empty cells so that each later entry keeps its index. For "a.png", null,
    // "b.png" this list has two entries and the position list three.
    std::vector<std::string> estimulos;
    if (_dados.contains("estimulos") && _dados["estimulos"].is_array())
        for (const auto& v : _dados["estimulos"])
            if (v.is_string()) estimulos.push_back(v.get<std::string>());
    // Stays unset when the record has no position array, which the grid can tell apart from an
    // array that is present but empty.
    std::optional<std::vector<std::optional<std::string>>> posicoes;
    if (_dados.contains("posicoes_estimulos") && _dados["posicoes_estimulos"].is_array()) {
        posicoes.emplace();
        for (const auto& v : _dados["posicoes_estimulos"])
            posicoes->push_back(v.is_string() ? std::optional<std::string>(v.get<std::string>()) : std::nullopt);
    }
    const std::string modo = _dados.contains("modo_posicao") ? fases::texto_de(_dados["modo_posicao"]) : "Sorteada";
    vpad->addSpacing(4);
    mini_grade = new MiniGrade3x3(pad, _editor, estimulos, posicoes, modo, _sh, _sw);
    vpad->addWidget(mini_grade);
    // Connected after the grid has been constructed with the record's pictures, so nothing emitted
    // during construction reaches alterado.
    connect(mini_grade, &MiniGrade3x3::selecao_mudou, this, &FaseFrame::alterado);
    connect(mini_grade, &MiniGrade3x3::modo_mudou, this, &FaseFrame::alterado);
}

// Builds the mode menu only. Until the next part adds the picture menu, _ao_mudar_figura_alvo
// returns early, so picking a mode between the two parts does no harm; the next part applies
// whatever is selected by then.
void FaseFrame::_etapa_alvo() { _construir_menu_figura_alvo(_col_esq); }

// The stretch has to be the last item of the left column, where it takes up the spare height and
// keeps the sections above it together.
void FaseFrame::_etapa_figura_fixa()
{
    _construir_figura_fixa();
    _ve->addStretch(1);
}

// Disabling keeps the typed text, so clearing the box brings the old number back. coletar passes
// on both the tick and the text.
void FaseFrame::_toggle_crit_ref() { entry_criterio_ref->setEnabled(!var_sem_crit_ref->isChecked()); }

// Replaces this grid's pictures with those of the phase before, as the editor holds it at the
// moment of the click. Without an editor or a grid, or with no phase before this one, it does
// nothing.
void FaseFrame::_copiar_estimulos_fase_anterior()
{
    if (!_editor || !mini_grade) return;
    // _indice counts from 1 and the editor's list from 0, so the previous phase is two less: phase
    // 3 looks up index 1, which is phase 2.
    const int idx_ant = _indice - 2;
    if (idx_ant < 0 || idx_ant >= _editor->num_fases()) return;
    const json* ant = _editor->fase_em(idx_ant);
    std::vector<std::string> copia;
    if (ant && ant->is_object() && ant->contains("estimulos") && (*ant)["estimulos"].is_array())
        for (const auto& v : (*ant)["estimulos"])
            if (v.is_string()) copia.push_back(v.get<std::string>());
    // An earlier phase without stimuli is not skipped: the grid is handed an empty list.
    mini_grade->ao_confirmar(copia);
}

json FaseFrame::coletar()
{
    // Has to come first, since the lines below use the widgets without null checks and some of
    // those are created only in the last parts.
    concluir_montagem();
    fases::CamposFase c;
    c.esquema = var_esquema->get();
    c.params = json::object();
    // The keys are those of the fields registered at this moment, not of the record the form was
    // opened with. Should a key be registered twice, the later reader's value is the one kept.
    for (const auto& [chave, get] : _params_widgets) c.params[chave] = get();
    c.n_minutos = utf8(entry_n_min->text());
    c.n_segundos = utf8(entry_n_seg->text());
    c.x_minutos = utf8(entry_x_min->text());
    c.x_segundos = utf8(entry_x_seg->text());
    c.sem_criterio_reforcos = var_sem_crit_ref->isChecked();
    c.criterio_reforcos = utf8(entry_criterio_ref->text());
    c.criterio_tempo_min = utf8(entry_criterio_tmp->text());
    c.figura_alvo = var_figura_alvo->get();
    c.figura_fixa = var_figura_fixa->get();
    {
        // u8string gives UTF-8 whatever the system's code page, but as char8_t, which does not
        // convert to std::string by itself; the bytes are therefore copied one by one.
        const std::u8string u = galerias::PASTA_FIGURAS().u8string();
        c.pasta_figuras.assign(u.begin(), u.end());
    }
    const auto pos = mini_grade->get_posicoes();
    // Bounded by the nine cells of the grid and by the list's own length; cells beyond a shorter
    // list keep their default value.
    for (std::size_t k = 0; k < 9 && k < pos.size(); ++k) c.posicoes[k] = pos[k];
    c.modo_posicao = mini_grade->get_modo_posicao();
    c.tipo_entre_fases = _dados.contains("tipo_entre_fases") ? fases::texto_de(_dados["tipo_entre_fases"])
                                                             : "Sem texto";
    c.texto_entre_fases = _dados.contains("texto_entre_fases") ? fases::texto_de(_dados["texto_entre_fases"]) : "";
    return fases::montar_registro(c);
}

}  // namespace veltramond::telas::editor

#include "moc_fase_frame.cpp"
