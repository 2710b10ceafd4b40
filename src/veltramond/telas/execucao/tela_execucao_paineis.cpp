// Pre-test panels (phase list, live monitor) and the text between phases.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include "telas/comum/estilo.h"
#include "sessao/servicos_padrao.h"
#include "sessao/criterio.h"
#include "sessao/figura.h"
#include "base/i18n.h"
#include "base/normalizar.h"
#include "telas/execucao/tela_execucao.h"
#include "telas/comum/toque_unico.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::execucao {

using comum::estilo::css;
using comum::estilo::fonte;
using sessao::aparar;
using sessao::campo;
using sessao::texto_de;
using Json = nlohmann::ordered_json;

namespace {
using comum::estilo::qs;

// A style sheet is parsed and the widget re-polished on every set: the
// monitor refreshes twice a second and on every grid change, mostly with the
// same colours, so only a change is set.
void mudar_estilo(QWidget* w, const QString& css)
{
    if (w->styleSheet() != css) w->setStyleSheet(css);
}

void mudar_texto(QLabel* l, const QString& t)
{
    if (l->text() != t) l->setText(t);
}

// A label whose colour changes on the session's deadlines takes it from its
// palette: a sheet would be parsed and the label re-polished on every change.
void mudar_cor_texto(QLabel* l, const QColor& c)
{
    QPalette p = l->palette();
    if (p.color(QPalette::WindowText) == c) return;
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}

// Only the height is fixed; the width comes from the layout the caller puts the line in.
QFrame* linha(QWidget* pai, std::string_view cor)
{
    auto* f = new QFrame(pai);
    f->setFixedHeight(1);
    f->setStyleSheet(QStringLiteral("background:%1;").arg(css(cor)));
    return f;
}

// Returns the area with an empty content widget already inside: callers install their layout on
// `widget()`. The content follows the viewport's width and there is no horizontal bar, so long
// text has to wrap or be cut.
QScrollArea* rolagem(QWidget* pai, int largura_barra)
{
    auto* s = new QScrollArea(pai);
    s->setWidgetResizable(true);
    s->setFrameShape(QFrame::NoFrame);
    s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    s->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"
                                    "QScrollBar:vertical{background:transparent;width:%1px;}"
                                    "QScrollBar::handle:vertical{background:%2;border-radius:3px;}"
                                    "QScrollBar::handle:vertical:hover{background:%3;}"
                                    "QScrollBar::add-line,QScrollBar::sub-line{height:0;}")
                         .arg(largura_barra)
                         .arg(css(cor::botao_discreto), css(cor::borda_sob_ponteiro)));
    auto* conteudo = new QWidget(s);
    conteudo->setStyleSheet(QStringLiteral("background:transparent;"));
    s->setWidget(conteudo);
    // Both the content and the viewport are transparent, so that the panel's own background shows
    // through.
    s->viewport()->setStyleSheet(QStringLiteral("background:transparent;"));
    return s;
}

// A monitor row's label, with a colon after the labels that read as a heading of their value.
QString texto_rotulo(const std::string& k)
{
    static const std::set<std::string> com_dois_pontos = {"execucao.esquema",      "execucao.criterio",
                                                          "execucao.tipo",         "execucao.reforcos",
                                                          "execucao.cliques_alvo", "execucao.cliques_outros",
                                                          "execucao.cliques_vazia"};
    // `_monitor_larguras` measures through this same function, so the colon is counted in the
    // label column's width.
    return base::i18n::tq(k) + (com_dois_pontos.count(k) ? QStringLiteral(":") : QString());
}

// The normalised value completes the translation key, so a new value in the phase data needs its
// text under that key. An empty value shows a dash.
std::string tipo_traduzido(const std::string& prefixo, const std::string& valor)
{
    if (valor.empty()) return "\u2014";
    return base::i18n::t(prefixo + base::utils::_normalizar_chave(valor));
}
}  // namespace

// Drops one character at a time until the rest and the "…" fit together. If every glyph is 10 px
// wide and the limit is 60, "abcdefgh" (80 px) becomes "abcde…". When not even one character fits,
// the result is "…" alone.
QString _truncar_fim(const QString& texto, const QFont& f, int largura)
{
    const QFontMetrics fm(f);
    if (fm.horizontalAdvance(texto) <= largura) return texto;
    // Cut by code points, not by UTF-16 units, so that a surrogate pair is never split in two.
    auto cps = texto.toUcs4();
    while (!cps.isEmpty() &&
           fm.horizontalAdvance(QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.constData()), cps.size()) +
                                QStringLiteral("\u2026")) > largura)
        cps.removeLast();
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.constData()), cps.size()) + QStringLiteral("\u2026");
}

// ---------------------------------------------------------------- phase list

void TelaExecucao::_construir_painel_esquerdo()
{
    const int sh = tam_.sh;
    // Sizes follow the screen's height down to a floor: 1080 gives 13 and 12, while 768 would give
    // 9 and 8 and is held at 10 and 9.
    const int f_tit = std::max(10, sh / 78), f_item = std::max(9, sh / 90);
    _painel_esq = new QFrame(this);
    // The selector on the object's name keeps this background from passing to the widgets inside
    // the panel.
    _painel_esq->setStyleSheet(QStringLiteral("QFrame#painelEsq{background:%1;}").arg(css(cor::fundo_recuado)));
    _painel_esq->setObjectName(QStringLiteral("painelEsq"));
    auto* v = new QVBoxLayout(_painel_esq);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* cab =
        comum::estilo::rotulo(_painel_esq, base::i18n::tq("execucao.fases_painel"), f_tit, cor::texto_mudo, true);
    v->addSpacing(std::max(10, sh / 65));
    v->addWidget(cab, 0, Qt::AlignHCenter);
    v->addSpacing(2);
    const auto n = motor_->fases().size();
    auto* cont =
        comum::estilo::rotulo(_painel_esq,
                              QString::number(n) + QStringLiteral(" fase") + (n == 1 ? QString() : QStringLiteral("s")),
                              f_item, cor::texto_desativado, false);
    v->addWidget(cont, 0, Qt::AlignHCenter);
    v->addSpacing(4);
    auto* sep = linha(_painel_esq, cor::borda_discreta);
    v->addWidget(sep);
    _scroll_esq = rolagem(_painel_esq, std::max(5, sh / 80));
    v->addWidget(_scroll_esq, 1);
    auto* lista = new QVBoxLayout(_scroll_esq->widget());
    lista->setContentsMargins(5, 3, 5, 3);
    lista->setSpacing(6);
    // One card per phase, in the order of the phases: `painel_esquerdo` and `_scroll_para_fase`
    // use the phase's index as the index in `_cards_fase`.
    for (std::size_t i = 0; i < n; ++i) {
        const Json& fase = motor_->fases()[i];
        auto* card = new QFrame(_scroll_esq->widget());
        card->setObjectName(QStringLiteral("card"));
        card->setStyleSheet(
            QStringLiteral("QFrame#card{background:%1;border-radius:6px;}").arg(css(cor::fundo_cartao_interno)));
        auto* cv = new QVBoxLayout(card);
        cv->setContentsMargins(6, 6, 6, 6);
        cv->setSpacing(1);
        auto* linha_num = new QHBoxLayout();
        auto* ind = comum::estilo::rotulo(card, QStringLiteral("  "), f_tit, cor::monitor_fase, false);
        // A fixed width, so that the phase's number does not move when the mark changes between
        // blank, tick and arrow.
        ind->setFixedWidth(16);
        auto* num = comum::estilo::rotulo(card, base::i18n::tq("execucao.painel_fase_numero", {{"n", i + 1}}), f_tit,
                                          cor::texto_descricao, true);
        linha_num->addWidget(ind);
        linha_num->addWidget(num, 1);
        cv->addLayout(linha_num);
        // A phase without a schedule is listed as CRF. `fase` is const, and `[]` with a missing
        // key is undefined on a const JSON object, so each field is tested before it is read.
        const std::string esq = fase.contains("esquema") ? texto_de(fase["esquema"]) : "CRF";
        const std::string resumo =
            sessao::_resumo_params(esq, campo(fase, "params").is_object() ? fase["params"] : Json::object());
        // The parameters' summary follows the schedule's name after two spaces; with no summary
        // the name stands alone.
        const std::string txt_esq = resumo.empty() ? esq : aparar(esq + "  " + resumo);
        const std::string crit = sessao::texto_criterio(fase, sessao::QuadroCriterio::lista_fases);
        // Anything but an array counts as no figures, which takes the plural text: only exactly 1
        // is singular.
        const auto nfig = campo(fase, "estimulos").is_array() ? fase["estimulos"].size() : 0;
        std::vector<std::string> linhas = {
            base::i18n::t("execucao.painel_esquema", {{"esquema", txt_esq}}),
            base::i18n::t("execucao.painel_grade_visivel",
                          {{"n_seg", fase.contains("n_segundos") ? texto_de(fase["n_segundos"]) : "?"},
                           {"x_seg", fase.contains("x_segundos") ? texto_de(fase["x_segundos"]) : "0"}}),
            base::i18n::t("execucao.painel_criterio", {{"criterio", crit}}),
            base::i18n::t(nfig == 1 ? "execucao.painel_figuras_singular" : "execucao.painel_figuras_plural",
                          {{"n", nfig}}),
        };
        // Extinction and lag phases get no target line, just as the live monitor hides its target
        // block for them. A missing field reads as "Sorteada".
        if (esq != "EXT" && esq != "LAG")
            linhas.push_back(base::i18n::t(
                "execucao.painel_figura_alvo",
                {{"tipo", tipo_traduzido("editor.figura_alvo_",
                                         fase.contains("figura_alvo") ? texto_de(fase["figura_alvo"]) : "Sorteada")}}));
        linhas.push_back(
            base::i18n::t("execucao.painel_fim_fase",
                          {{"tipo", tipo_traduzido("editor.tipo_entre_fases_", fase.contains("tipo_entre_fases")
                                                                                   ? texto_de(fase["tipo_entre_fases"])
                                                                                   : "Sem texto")}}));
        std::string det;
        // All the lines go into a single label, with a break between them and none at the end.
        for (std::size_t k = 0; k < linhas.size(); ++k) det += (k ? "\n" : "") + linhas[k];
        auto* lbl_det = comum::estilo::rotulo(card, qs(det), f_item, cor::texto_apagado, false);
        cv->addWidget(lbl_det);
        lista->addWidget(card);
        _cards_fase.push_back({card, ind, num, lbl_det});
    }
    // The stretch takes the height left over, so a short list stays at the top.
    lista->addStretch(1);
}

// Marks the cards around the current phase `n`. With four phases and `n` = 2, cards 0 and 1 are
// done, 2 is current and 3 is still to come. An `n` equal to the number of phases marks them all
// done, and `_scroll_para_fase` then ignores it.
void TelaExecucao::painel_esquerdo(int n)
{
    for (std::size_t i = 0; i < _cards_fase.size(); ++i) {
        const auto& c = _cards_fase[i];
        const int k = static_cast<int>(i);
        const char *fundo, *marca, *cor_marca, *cor_num, *cor_det;
        if (k < n) {
            fundo = cor::fase_feita, marca = "\u2713 ", cor_marca = cor::ok_vivo, cor_num = cor::ok_suave,
            cor_det = cor::texto_detalhe;
        } else if (k == n) {
            fundo = cor::fase_atual, marca = "\u25B6 ", cor_marca = cor::monitor_fase, cor_num = cor::texto_sobre_cor,
            cor_det = cor::texto_descricao;
        } else {
            fundo = cor::fundo_cartao_interno, marca = "  ", cor_marca = cor::texto_desativado,
            cor_num = cor::texto_suave, cor_det = cor::texto_dica;
        }
        // The sheet is written whole each time, so its radius and selector must stay the same as
        // those set in `_construir_painel_esquerdo`.
        c.card->setStyleSheet(QStringLiteral("QFrame#card{background:%1;border-radius:6px;}").arg(css(fundo)));
        c.lbl_ind->setText(QString::fromUtf8(marca));
        c.lbl_ind->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(css(cor_marca)));
        c.lbl_num->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(css(cor_num)));
        c.lbl_det->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(css(cor_det)));
    }
    _scroll_para_fase(n);
}

void TelaExecucao::_scroll_para_fase(int idx)
{
    if (!_scroll_esq || _cards_fase.empty() || idx < 0 || static_cast<std::size_t>(idx) >= _cards_fase.size()) return;
    // The cards have just been restyled; the heights and positions are read 80 ms later, once the
    // layout has had time to settle.
    depois(80, [this, idx]() {
        QFrame* card = _cards_fase[static_cast<std::size_t>(idx)].card;
        const int total = _scroll_esq->widget()->height(), visivel = _scroll_esq->viewport()->height();
        if (total <= visivel) return;
        // Puts the card in the middle of the view. With a content of 1200, a view of 400 and a
        // card 100 high at y 600, the target is 600 - 150 = 450. A card near the top gives a
        // negative number, held at 0.
        const int alvo = std::max(0, card->y() - (visivel - card->height()) / 2);
        const double fracao = std::min(1.0, static_cast<double>(alvo) / total);
        auto* barra = _scroll_esq->verticalScrollBar();
        // The bar's maximum plus its page is the content's height, so the fraction turns back into
        // pixels: 450 / 1200 = 0.375, and 0.375 * (800 + 400) = 450. A value beyond the maximum,
        // as for the last cards, is clamped by the bar itself.
        barra->setValue(static_cast<int>(fracao * (barra->maximum() + barra->pageStep())));
    });
}

// ---------------------------------------------------------------- live monitor

// The monitor's sizes, from the screen's height and the panel's width, and
// the scrolled column its parts go down while it is built.
struct TelaExecucao::MontagemMonitor {
    // The members are initialised in the order they are declared here, and the sizes are worked
    // out from `sh`, `clq_sz` also from `cell_sz`. Moving either below the members that use it
    // would have them read an unset value.
    int sh, pw;
    int f_hdr, f_tit, f_val, f_big;       // heading, titles, rows, large values
    int cell_sz, clq_sz;                  // the cells of the small grids
    int tam_mini;                         // the target's small picture
    // Zero until `_monitor_larguras` has measured them; `_monitor_linha` needs both.
    int larg_rotulo = 0, larg_valor = 0;  // a row's label and value columns, measured
    // Null until `_monitor_coluna` has made the scrolled column; the parts after it use both
    // pointers unchecked.
    QWidget* cont = nullptr;
    QVBoxLayout* col = nullptr;

    // At a height of 1080 the fonts are 15, 13, 13 and 16, the cells 28 and 24, and the picture
    // 72. The minimums take over on low screens.
    explicit MontagemMonitor(const sessao::Tamanhos& t)
        : sh(t.sh), pw(t.painel_w), f_hdr(std::max(11, sh / 70)), f_tit(std::max(10, sh / 78)),
          f_val(std::max(10, sh / 82)), f_big(std::max(12, sh / 65)), cell_sz(std::max(20, sh / 38)),
          clq_sz(std::max(18, cell_sz - 4)), tam_mini(std::max(46, sh / 15))
    {}
};

// The order of the steps matters: the column has to exist before anything is added to it, and the
// widths have to be measured before the first row. From there on, the order of the calls is the
// order on the panel from top to bottom. `m` lives only during the build, so what the refreshes
// need later is kept in the screen's own members.
void TelaExecucao::_construir_painel_direito()
{
    MontagemMonitor m(tam_);
    _monitor_coluna(m);
    _monitor_larguras(m);
    _monitor_fase(m);
    _monitor_alvo(m);
    _monitor_progresso(m);
    _monitor_cliques(m);
    _monitor_grade(m, base::i18n::tq("execucao.grade_mini"), m.cell_sz, false, _mon_grade_cells);
    _monitor_grade(m, base::i18n::tq("execucao.cliques_por_figura"), m.clq_sz, true, _mon_grade_cliques);
    m.col->addStretch(1);
}

// The panel on the right and its scrolled column.
void TelaExecucao::_monitor_coluna(MontagemMonitor& m)
{
    _painel_dir = new QFrame(this);
    _painel_dir->setObjectName(QStringLiteral("painelDir"));
    _painel_dir->setStyleSheet(QStringLiteral("QFrame#painelDir{background:%1;}").arg(css(cor::fundo_recuado)));
    auto* outer = new QVBoxLayout(_painel_dir);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* sc = rolagem(_painel_dir, std::max(5, m.sh / 80));
    outer->addWidget(sc);
    m.col = new QVBoxLayout(sc->widget());
    m.col->setContentsMargins(0, 0, 0, 0);
    // No automatic spacing: each part adds the gaps it wants.
    m.col->setSpacing(0);
    m.cont = sc->widget();
}

// The label column as wide as its longest label (within the panel), the
// value column the rest; the target's name is cut to the value column.
void TelaExecucao::_monitor_larguras(MontagemMonitor& m)
{
    // The label keys of the monitor's rows. A new row's key belongs here too, or its label is not
    // counted in the column's width and may wrap.
    const char* chaves_rotulo[] = {"execucao.fase_label",
                                   "execucao.esquema",
                                   "execucao.grade_visivel_label",
                                   "execucao.intervalo_label",
                                   "execucao.criterio",
                                   "execucao.arquivo_label",
                                   "execucao.tipo",
                                   "execucao.lag_apresentado",
                                   "execucao.reforcos",
                                   "execucao.tempo_fase_label",
                                   "execucao.cliques_alvo",
                                   "execucao.cliques_outros",
                                   "execucao.cliques_vazia"};
    int medido = 0;
    const QFontMetrics fm(fonte(m.f_val));
    for (const char* k : chaves_rotulo) medido = std::max(medido, fm.horizontalAdvance(texto_rotulo(k)));
    // The label column takes its longest text plus 4 px, at least 72 px and at most 55% of the
    // panel. With a panel of 300 and a longest label of 150, the label gets 154 and the value 300
    // - 154 - 24 = 122. A label of 200 is held at 165 and wraps.
    m.larg_rotulo = std::min(static_cast<int>(m.pw * 0.55), std::max(72, medido + 4));
    // The 24 covers the row's two margins of 8 and its gap of 4, with 4 px to spare.
    m.larg_valor = std::max(60, m.pw - m.larg_rotulo - 24);
    // Kept beyond the build: `atualizar_monitor` cuts the target's name to this width, and
    // `mini_alvo` asks for its picture at the size below.
    _larg_valor_painel = m.larg_valor;
    _tam_mini = {m.tam_mini, m.tam_mini};
    // Static because `_fonte_valor_alvo` points to it after this method returns. It is assigned
    // apart from its declaration, so that each build sets it to the current size.
    static QFont fonte_alvo;
    // Bold and of the rows' size, like the value labels of `_monitor_linha`: the cut is then
    // measured in the font the name is drawn with.
    fonte_alvo = fonte(m.f_val, true);
    _fonte_valor_alvo = &fonte_alvo;
}

// The same gap goes above and below the line. At a height of 1080 that is 3 px on each side, so a
// separator takes 7 px.
void TelaExecucao::_monitor_separador(const MontagemMonitor& m, QVBoxLayout* lay, QWidget* pai)
{
    const int e = std::max(2, m.sh / 280);
    lay->addSpacing(e);
    auto* l = linha(pai, cor::borda_discreta);
    // The line goes through a layout of its own to be inset by 8 px, in step with the rows'
    // margins.
    auto* h = new QHBoxLayout();
    h->setContentsMargins(8, 0, 8, 0);
    h->addWidget(l);
    lay->addLayout(h);
    lay->addSpacing(e);
}

// A row: its label, and the value that `_mon_set` writes under `chave`.
void TelaExecucao::_monitor_linha(const MontagemMonitor& m, QVBoxLayout* lay, QWidget* pai, const char* chave_rotulo,
                                  const std::string& chave, std::string_view cor_valor, std::string_view cor_rotulo)
{
    auto* fr = new QWidget(pai);
    auto* h = new QHBoxLayout(fr);
    h->setContentsMargins(8, 0, 8, 0);
    h->setSpacing(4);
    auto* l = comum::estilo::rotulo(fr, texto_rotulo(chave_rotulo), m.f_val, cor_rotulo, false);
    // The same fixed width in every row lines the values up in one column; a longer label wraps
    // within it.
    l->setFixedWidth(m.larg_rotulo);
    l->setWordWrap(true);
    // The dash stands until the first value is written.
    auto* v = comum::estilo::rotulo(fr, QStringLiteral("\u2014"), m.f_val, cor_valor, true);
    v->setWordWrap(true);
    v->setMaximumWidth(m.larg_valor);
    h->addWidget(l, 0, Qt::AlignTop);
    h->addWidget(v, 1, Qt::AlignTop);
    lay->addWidget(fr);
    // `chave` must be unique in the monitor: a second row under the same key would take the place
    // of the first, whose label would then no longer be updated.
    _mon[chave] = v;
}

// The heading and the phase's rows.
void TelaExecucao::_monitor_fase(MontagemMonitor& m)
{
    QVBoxLayout* col = m.col;
    QWidget* cont = m.cont;
    col->addSpacing(std::max(6, m.sh / 90));
    col->addWidget(comum::estilo::rotulo(cont, base::i18n::tq("execucao.monitor"), m.f_hdr, cor::sinal_vermelho, true),
                   0, Qt::AlignHCenter);
    col->addSpacing(2);
    _monitor_separador(m, col, cont);
    // The last string but one is the key under which `atualizar_monitor` writes the value. The two
    // must change together, as `_mon_set` passes over a key without a label in silence.
    _monitor_linha(m, col, cont, "execucao.fase_label", "fase", cor::monitor_fase);
    _monitor_linha(m, col, cont, "execucao.esquema", "esquema", cor::texto_sobre_cor);
    _monitor_linha(m, col, cont, "execucao.grade_visivel_label", "n_visivel", cor::texto_claro);
    _monitor_linha(m, col, cont, "execucao.intervalo_label", "x_intervalo", cor::texto_claro);
    _monitor_linha(m, col, cont, "execucao.criterio", "criterio", cor::texto_claro);
    _monitor_separador(m, col, cont);
}

// The target's small picture, file and kind (hidden in extinction and lag phases).
void TelaExecucao::_monitor_alvo(MontagemMonitor& m)
{
    QVBoxLayout* col = m.col;
    QWidget* cont = m.cont;
    // The target's parts share one frame, so that `atualizar_monitor` can hide them together and
    // the layout closes the gap.
    _frame_alvo_mon = new QFrame(cont);
    auto* va = new QVBoxLayout(_frame_alvo_mon);
    va->setContentsMargins(0, 0, 0, 0);
    va->setSpacing(1);
    _lbl_mini = new QLabel(_frame_alvo_mon);
    // The same side as `_tam_mini`, the size at which `mini_alvo` asks for the picture, so that it
    // fills the label without scaling.
    _lbl_mini->setFixedSize(m.tam_mini, m.tam_mini);
    va->addSpacing(std::max(2, m.sh / 180));
    va->addWidget(_lbl_mini, 0, Qt::AlignHCenter);
    va->addWidget(comum::estilo::rotulo(_frame_alvo_mon, base::i18n::tq("editor.figura_alvo"), m.f_val,
                                        cor::monitor_alvo, false),
                  0, Qt::AlignHCenter);
    _monitor_linha(m, va, _frame_alvo_mon, "execucao.arquivo_label", "alvo_nome", cor::texto_brando, cor::texto_mudo);
    _monitor_linha(m, va, _frame_alvo_mon, "execucao.tipo", "alvo_tipo", cor::texto_brando, cor::texto_mudo);
    col->addWidget(_frame_alvo_mon);
    // The separator has a frame of its own because it comes and goes with the target's block.
    _sep_alvo_mon = new QFrame(cont);
    auto* hs = new QHBoxLayout(_sep_alvo_mon);
    hs->setContentsMargins(8, 4, 8, 4);
    hs->addWidget(linha(_sep_alvo_mon, cor::borda));
    col->addWidget(_sep_alvo_mon);
}

// The schedule's progress and status, the lag and reinforcer counts, the phase's time.
void TelaExecucao::_monitor_progresso(MontagemMonitor& m)
{
    QVBoxLayout* col = m.col;
    QWidget* cont = m.cont;
    auto* tit_prog = comum::estilo::rotulo(cont, base::i18n::tq("execucao.progresso_esquema"), m.f_tit,
                                           cor::texto_titulo_painel, false);
    col->addSpacing(2);
    col->addWidget(tit_prog);
    tit_prog->setContentsMargins(8, 0, 0, 0);
    // Until this label exists, `progresso` returns without doing anything; `status_drl` does the
    // same for the label below.
    lbl_progresso = comum::estilo::rotulo(cont, QStringLiteral("\u2014"), m.f_big, cor::texto_sobre_cor, true);
    lbl_progresso->setAlignment(Qt::AlignHCenter);
    lbl_progresso->setWordWrap(true);
    col->addSpacing(1);
    col->addWidget(lbl_progresso);
    lbl_status = comum::estilo::rotulo(cont, QString(), m.f_val, cor::dica_cinza, false);
    lbl_status->setAlignment(Qt::AlignHCenter);
    lbl_status->setWordWrap(true);
    col->addWidget(lbl_status);
    col->addSpacing(3);
    _monitor_separador(m, col, cont);
    _monitor_separador(m, col, cont);
    // A frame for this row alone, shown only in lag phases.
    _frame_lag_mon = new QFrame(cont);
    auto* vl = new QVBoxLayout(_frame_lag_mon);
    vl->setContentsMargins(0, 1, 0, 1);
    _monitor_linha(m, vl, _frame_lag_mon, "execucao.lag_apresentado", "lag_apresentado", cor::info, cor::texto_mudo);
    col->addWidget(_frame_lag_mon);
    // Likewise for the reinforcers, hidden in extinction.
    _frame_reforcos_mon = new QFrame(cont);
    auto* vr = new QVBoxLayout(_frame_reforcos_mon);
    vr->setContentsMargins(0, 1, 0, 1);
    _monitor_linha(m, vr, _frame_reforcos_mon, "execucao.reforcos", "reforcos", cor::reforco, cor::texto_mudo);
    col->addWidget(_frame_reforcos_mon);
    _monitor_linha(m, col, cont, "execucao.tempo_fase_label", "tempo_fase", cor::texto_claro);
    _monitor_separador(m, col, cont);
}

// The clicks on the target, on the others and off the figures, and whether the grid shows.
void TelaExecucao::_monitor_cliques(MontagemMonitor& m)
{
    QVBoxLayout* col = m.col;
    QWidget* cont = m.cont;
    _monitor_linha(m, col, cont, "execucao.cliques_alvo", "cl_alvo", cor::texto_claro);
    _monitor_linha(m, col, cont, "execucao.cliques_outros", "cl_outros", cor::texto_claro);
    _monitor_linha(m, col, cont, "execucao.cliques_vazia", "cl_vazia", cor::texto_claro);
    _monitor_separador(m, col, cont);
    auto* estado =
        comum::estilo::rotulo(cont, base::i18n::tq("execucao.grade_visivel"), m.f_big, cor::sinal_verde, true);
    // A colour in the sheet would win over the palette, so the sheet set here names none.
    estado->setStyleSheet(QStringLiteral("background:transparent;"));  // the colour goes through the palette
    mudar_cor_texto(estado, QColor(cor::sinal_verde));
    estado->setAlignment(Qt::AlignHCenter);
    estado->setWordWrap(true);
    col->addSpacing(std::max(2, m.sh / 220));
    col->addWidget(estado);
    col->addSpacing(std::max(2, m.sh / 220));
    // In the same map as the rows, but written by `estado_grade` and not by `_mon_set`, so its
    // text never enters `_mon_cache`.
    _mon["estado_grade"] = estado;
    _monitor_separador(m, col, cont);
}

// A small 3x3 grid under its title: the figures on show, or the clicks each has had.
void TelaExecucao::_monitor_grade(MontagemMonitor& m, const QString& titulo, int lado, bool cliques,
                                  std::vector<QLabel*>& destino)
{
    QVBoxLayout* col = m.col;
    QWidget* cont = m.cont;
    auto* t = comum::estilo::rotulo(cont, titulo, m.f_tit, cor::texto_titulo_painel, false);
    t->setContentsMargins(8, 0, 0, 0);
    col->addSpacing(cliques ? std::max(4, m.sh / 150) : 2);
    col->addWidget(t);
    col->addSpacing(4);
    auto* g = new QWidget(cont);
    auto* gl = new QGridLayout(g);
    gl->setContentsMargins(0, 0, 0, 0);
    gl->setSpacing(2);
    // The labels go row by row, so that label `i` stands for position `i` of the engine's
    // `posicoes()`: 5 is the last cell of the middle row. They are appended to `destino`, which
    // should come in empty.
    for (int i = 0; i < 9; ++i) {
        auto* c = new QLabel(cliques ? QStringLiteral("\u2014") : QString::number(i + 1), g);
        c->setFixedSize(lado, lado);
        c->setAlignment(Qt::AlignCenter);
        // A third of the cell's side, at least 8: cells of 28 and 24 get 9 and 8.
        c->setFont(fonte(std::max(8, lado / 3), true));
        c->setStyleSheet(QStringLiteral("background:%1;color:%2;border-radius:4px;")
                             .arg(css(cliques ? cor::fundo_cartao_interno : cor::fundo_elevado),
                                  css(cliques ? cor::texto_inativo : cor::texto_apagado)));
        gl->addWidget(c, i / 3, i % 3);
        destino.push_back(c);
    }
    col->addWidget(g, 0, Qt::AlignHCenter);
    col->addSpacing(std::max(4, m.sh / 150));
}

// Compares with the last text written under the key, not with the label's own text, so a row's
// label should be written only through here. An unchanged value costs a lookup and no new layout.
void TelaExecucao::_mon_set(const std::string& chave, const std::string& texto)
{
    auto it = _mon_cache.find(chave);
    if (it != _mon_cache.end() && it->second == texto) return;
    _mon_cache[chave] = texto;
    if (auto m = _mon.find(chave); m != _mon.end()) m->second->setText(qs(texto));
}

// Rewrites the monitor's rows from the engine's present state. It does nothing while the panel is
// not built or there are no phases. The rows are written one after the other: if a field throws,
// those before it are already new and those after it keep their last text.
void TelaExecucao::atualizar_monitor()
{
    auto& m = *motor_;
    if (_mon.empty() || m.fases().empty()) return;
    try {
        const Json& fase = m.fase_atual();
        _mon_set("fase",
                 base::i18n::t("execucao.monitor_fase_valor", {{"n", m.fase_idx() + 1}, {"total", m.fases().size()}}));
        // A missing schedule shows a dash here, where the phase list shows CRF.
        const std::string esq = fase.contains("esquema") ? texto_de(fase["esquema"]) : "\u2014";
        const std::string resumo =
            sessao::_resumo_params(esq, campo(fase, "params").is_object() ? fase["params"] : Json::object());
        _mon_set("esquema", resumo.empty() ? esq : esq + "  " + resumo);
        _mon_set("n_visivel", (fase.contains("n_segundos") ? texto_de(fase["n_segundos"]) : "?") + "s");
        _mon_set("x_intervalo", (fase.contains("x_segundos") ? texto_de(fase["x_segundos"]) : "0") + "s");
        const std::string cr = aparar(texto_de(campo(fase, "criterio_reforcos")));
        const bool ext = esq == "EXT", lag = esq == "LAG";
        // Set on every refresh, since the next phase may have another schedule. While the block is
        // hidden its two rows are not written.
        _frame_alvo_mon->setVisible(!ext && !lag);
        _sep_alvo_mon->setVisible(!ext && !lag);
        if (!ext && !lag) {
            const std::string nome = m.alvo().value_or("");
            // Without a target the name is a dash. Otherwise it is cut to the width and font kept
            // by `_monitor_larguras`.
            _mon_set("alvo_nome", nome.empty()
                                      ? "\u2014"
                                      : _truncar_fim(qs(nome), *_fonte_valor_alvo, _larg_valor_painel).toStdString());
            const std::string fa = texto_de(campo(fase, "figura_alvo"));
            _mon_set("alvo_tipo",
                     fa.empty() ? "\u2014" : base::i18n::t("editor.figura_alvo_" + base::utils::_normalizar_chave(fa)));
        }
        _frame_reforcos_mon->setVisible(!ext);
        // The count alone, or the count over the criterion when there is one: "3" or "3 / 10".
        if (!ext) _mon_set("reforcos", std::to_string(m.reforcos_fase()) + (cr.empty() ? "" : " / " + cr));
        _frame_lag_mon->setVisible(lag);
        if (lag) {
            const Json& p = campo(fase, "params");
            // A phase without `lag_n` shows "?" in place of the number.
            _mon_set("lag_apresentado", std::to_string(m.lag_apresentado()) + " / " +
                                            (p.is_object() && p.contains("lag_n") ? texto_de(p["lag_n"]) : "?"));
        }
        _mon_set("criterio", sessao::texto_criterio(fase, sessao::QuadroCriterio::monitor));
        m.atualizar_progresso();
        const auto inicio = m.inicio_da_fase_ns();
        // Whole seconds on the session's clock, or 0 while the phase has no start. The minutes are
        // not folded into hours: 125 s reads "2:05" and 3725 s reads "62:05".
        const long long s = inicio ? static_cast<long long>((tempo_->agora_ns() - *inicio) / 1'000'000'000) : 0;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%lld:%02lld", s / 60, s % 60);
        _mon_set("tempo_fase", buf);
        // The clicks are kept by figure, so the target's share is found by name. With a target A
        // and counts A 4, B 2, C 1, the rows read 4 and 3. With no target every click counts among
        // the others.
        long long alvo = 0, outros = 0;
        for (const auto& [nome, c] : m.cliques_fig()) {
            if (m.alvo() && nome == *m.alvo())
                alvo += c;
            else
                outros += c;
        }
        _mon_set("cl_alvo", std::to_string(alvo));
        _mon_set("cl_outros", std::to_string(outros));
        _mon_set("cl_vazia", std::to_string(m.cliques_vazia()));
        _atualizar_grade_mini();
    } catch (...) {
        // Malformed phase data must not stop the phase: the next refresh tries again.
    }
}

void TelaExecucao::_atualizar_grade_mini()
{
    const auto& m = *motor_;
    // A position beyond the end of `posicoes()` reads as an empty cell, so the grids can be
    // painted before the engine has placed any figure.
    auto fig = [&](int i) -> std::optional<std::string> {
        if (static_cast<std::size_t>(i) < m.posicoes().size()) return m.posicoes()[static_cast<std::size_t>(i)];
        return std::nullopt;
    };
    for (int i = 0; i < static_cast<int>(_mon_grade_cells.size()); ++i) {
        const auto f = fig(i);
        // The local `cor` does not hide the namespace of the same name: before `::` only
        // namespaces and types are looked up.
        const char *fundo, *cor;
        // The hidden grid is tested first, because positions may still be filled while it is
        // hidden. After that the target comes before the other figures, since it is one of them.
        if (!m.grade_visivel())
            fundo = cor::fundo_janela, cor = cor::texto_oculto;
        else if (f && m.alvo() && *f == *m.alvo())
            fundo = cor::sucesso_escuro, cor = cor::texto_sobre_cor;
        else if (f)
            fundo = cor::botao, cor = cor::texto_secundario;
        else
            fundo = cor::fundo_lista, cor = cor::texto_inativo;
        mudar_estilo(_mon_grade_cells[static_cast<std::size_t>(i)],
                     QStringLiteral("background:%1;color:%2;border-radius:4px;").arg(css(fundo), css(cor)));
    }
    // These cells do not depend on the grid being visible: the counts can still be read between
    // two shows.
    for (int i = 0; i < static_cast<int>(_mon_grade_cliques.size()); ++i) {
        auto* c = _mon_grade_cliques[static_cast<std::size_t>(i)];
        const auto f = fig(i);
        if (!f) {
            mudar_texto(c, QStringLiteral("\u2014"));
            mudar_estilo(c, QStringLiteral("background:%1;color:%2;border-radius:4px;")
                                .arg(css(cor::fundo_cartao_interno), css(cor::texto_inativo)));
            continue;
        }
        // The count belongs to the figure and not to the cell, so it moves along when the figure
        // changes place.
        mudar_texto(c, QString::number(m.cliques_de(*f)));
        const bool alvo = m.alvo() && *f == *m.alvo();
        mudar_estilo(c, QStringLiteral("background:%1;color:%2;border-radius:4px;")
                            .arg(css(alvo ? cor::alvo : cor::fundo_item),
                                 css(alvo ? cor::monitor_alvo : cor::texto_secundario)));
    }
}

// The state's text and colour change at once; the small grids follow in a later turn. Without a
// monitor there is no label under the key, and nothing is done.
void TelaExecucao::estado_grade(bool visivel)
{
    auto it = _mon.find("estado_grade");
    if (it == _mon.end()) return;
    mudar_texto(it->second, base::i18n::tq(visivel ? "execucao.grade_visivel" : "execucao.grade_oculta"));
    mudar_cor_texto(it->second, QColor(visivel ? cor::sinal_verde : cor::sinal_vermelho));
    // The small copy of the grid changes nine style sheets: after the engine's
    // step, not inside it, so that a deadline due at the same instant is not held back.
    if (_mini_pendente) return;
    // One refresh serves all the changes made before it runs. A hide and a show in the same step
    // paint the grids once, with the state the engine has by then.
    _mini_pendente = true;
    depois(0, [this]() {
        // Lowered before the painting, so that a change arriving from then on books a refresh of
        // its own.
        _mini_pendente = false;
        _atualizar_grade_mini();
    });
}

void TelaExecucao::progresso(const std::string& texto_progresso)
{
    if (!lbl_progresso) return;
    // Set after the engine's step (the schedules' 100 ms checks ask for it every time).
    const bool pendente = _progresso_pendente.has_value();
    // The newest text replaces the waiting one, and the call already booked picks it up. If "3/5"
    // and "4/5" arrive in the same step, the label is set once, to "4/5".
    _progresso_pendente = qs(texto_progresso);
    if (pendente) return;
    depois(0, [this]() {
        if (_progresso_pendente) mudar_texto(lbl_progresso, *_progresso_pendente);
        _progresso_pendente.reset();
    });
}

// Unlike the progress text, this is applied at once. Both the text and the sheet are set only when
// they differ, so repeating the same status costs two comparisons.
void TelaExecucao::status_drl(const std::string& texto_status, const std::string& cor)
{
    if (!lbl_status) return;
    mudar_texto(lbl_status, qs(texto_status));
    mudar_estilo(lbl_status, QStringLiteral("color:%1;background:transparent;").arg(css(cor)));
}

// If the pre-loader has no picture to give for this path and size, the one already on the label
// stays.
void TelaExecucao::mini_alvo(const std::string& caminho)
{
    if (!_lbl_mini) return;
    auto img = _pre_carga.tomar(caminho, _tam_mini.first, _tam_mini.second);
    if (!img) return;
    // The image only wraps the decoded buffer. The row length is given because `QImage` would
    // otherwise expect rows padded to 4 bytes: 46 pixels take 138 bytes, not 140.
    QImage q(img->pixels.data(), img->largura, img->altura, img->largura * 3, QImage::Format_RGB888);
    _lbl_mini->setText(QString());
    // The copy has its own pixels, so the pixmap does not depend on the buffer, which ends with
    // this call.
    _lbl_mini->setPixmap(QPixmap::fromImage(q.copy()));
}

// ---------------------------------------------------------------- text between phases

void TelaExecucao::mostrar_entre_fases(const std::string& texto, const std::string& tipo, int proxima)
{
    // Kept for `_continuar_entre_fases`, which hands them back to the engine when the participant
    // goes on; this method returns without waiting.
    _texto_entre = texto;
    _tipo_entre = tipo;
    _proxima_entre = proxima;
    const int sw = tam_.sw, sh = tam_.sh;
    // The text column is at most 800 px wide and centred: a width of 1920 leaves margins of 560,
    // and a width of 800 gives a column of 700 with margins of 50.
    const int larg_texto = std::min(800, sw - 100), margem = (sw - larg_texto) / 2;
    const int bh = std::max(44, sh / 20), bw = std::max(180, sh / 6);
    _overlay = new QFrame(this);
    _overlay->setObjectName(QStringLiteral("overlay"));
    _overlay->setStyleSheet(QStringLiteral("QFrame#overlay{background:%1;}").arg(css(cor::fundo_cobertura)));
    auto* v = new QVBoxLayout(_overlay);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* titulo =
        comum::estilo::rotulo(_overlay,
                              base::i18n::tq("execucao.fase_concluida_titulo", {{"n", motor_->fase_idx() + 1}}),
                              std::max(16, sh / 42), cor::texto_suave, true);
    v->addSpacing(std::max(30, sh / 22));
    v->addWidget(titulo, 0, Qt::AlignHCenter);
    v->addSpacing(4);
    v->addWidget(comum::estilo::rotulo(_overlay, base::i18n::tq("execucao.entre_fases_leia"), std::max(12, sh / 68),
                                       cor::texto_dica, false),
                 0, Qt::AlignHCenter);
    v->addSpacing(std::max(14, sh / 55));
    auto* caixa = new QTextEdit(_overlay);
    // Set as plain text, so that characters such as "<" in the phase's text appear as typed.
    caixa->setPlainText(qs(texto));
    caixa->setReadOnly(true);
    caixa->setFont(fonte(std::max(14, sh / 55)));
    caixa->setFrameShape(QFrame::NoFrame);
    caixa->setStyleSheet(QStringLiteral("QTextEdit{background:%1;color:%2;border-radius:6px;padding:8px;}")
                             .arg(css(cor::fundo_painel), css(cor::texto)));
    auto* hl = new QHBoxLayout();
    hl->setContentsMargins(margem, 0, margem, 0);
    hl->addWidget(caixa);
    v->addLayout(hl, 1);
    v->addSpacing(std::max(10, sh / 60));
    // Matched by the exact string. Any other kind shows the text alone: `_caixa_resposta` is then
    // not created, and the button works from the start.
    const bool com_resposta = tipo == "Texto + caixa de resposta";
    if (com_resposta) {
        auto* lr = new QHBoxLayout();
        lr->setContentsMargins(margem, 0, margem, 0);
        lr->addWidget(comum::estilo::rotulo(_overlay, base::i18n::tq("execucao.entre_fases_resposta"),
                                            std::max(13, sh / 65), cor::texto_secundario, false));
        lr->addStretch(1);
        _lbl_contador =
            comum::estilo::rotulo(_overlay, QStringLiteral("0/650"), std::max(12, sh / 70), cor::texto_apagado, false);
        _lbl_contador->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Room for the longest count from the start, so that the row does not shift as the digits
        // grow.
        _lbl_contador->setMinimumWidth(
            QFontMetrics(_lbl_contador->font()).horizontalAdvance(QStringLiteral("650/650")) + 4);
        lr->addWidget(_lbl_contador);
        v->addLayout(lr);
        v->addSpacing(4);
        _caixa_resposta = new QPlainTextEdit(_overlay);
        _caixa_resposta->setObjectName(QStringLiteral("caixa_resposta"));
        _caixa_resposta->setFixedHeight(std::max(60, sh / 12));
        _caixa_resposta->setFont(fonte(std::max(13, sh / 65)));
        _caixa_resposta->setStyleSheet(
            QStringLiteral("QPlainTextEdit{background:%1;color:%2;border:none;border-radius:6px;}")
                .arg(css(cor::fundo_cartao_interno), css(cor::texto_forte)));
        auto* hc = new QHBoxLayout();
        hc->setContentsMargins(margem, 0, margem, 0);
        hc->addWidget(_caixa_resposta);
        v->addLayout(hc);
        v->addSpacing(std::max(10, sh / 60));
        connect(_caixa_resposta, &QPlainTextEdit::textChanged, this, [this]() { _atualizar_estado_resposta(); });
    }
    _btn_continuar = new QPushButton(base::i18n::tq("execucao.entre_fases_continuar"), _overlay);
    _btn_continuar->setObjectName(QStringLiteral("btn_continuar_fase"));
    _btn_continuar->setFont(fonte(std::max(14, sh / 55), true));
    _btn_continuar->setFixedSize(bw, bh);
    _btn_continuar->setStyleSheet(
        comum::estilo::estilo_botao(cor::seguir, cor::seguir_escuro, bh / 4, cor::texto_sobre_cor, cor::texto_suave));
    connect(_btn_continuar, &QPushButton::clicked, this, [this]() { _continuar_entre_fases(); });
    // The participant may still be clicking the pictures when the text comes.
    comum::toque_unico::proteger(_btn_continuar);
    v->addWidget(_btn_continuar, 0, Qt::AlignHCenter);
    v->addSpacing(std::max(20, sh / 40));
    // Run once by hand, since nothing has been typed yet: the empty box starts with the button
    // disabled. It needs the button, so it comes after it.
    if (com_resposta) _atualizar_estado_resposta();
    // The cover is in no layout, so it is sized to the screen here. It is raised last, to lie over
    // the widgets already there.
    _overlay->setGeometry(rect());
    _overlay->show();
    _overlay->raise();
}

// Runs on every change of the answer: it holds the text to 650 characters, updates the counter and
// enables the button.
void TelaExecucao::_atualizar_estado_resposta()
{
    if (!_caixa_resposta) return;
    // The same height as in `mostrar_entre_fases`, because the button's corner radius is taken
    // from it.
    const int bh = std::max(44, tam_.sh / 20);
    QString txt = _caixa_resposta->toPlainText();
    // Counted in code points: an emoji outside the basic plane counts as 1, where
    // `QString::size()` would say 2, and the cut cannot split it.
    auto cps = txt.toUcs4();
    if (cps.size() > 650) {
        cps.resize(650);
        // Without the blocker, `setPlainText` would emit `textChanged` and enter this method
        // again.
        const QSignalBlocker b(_caixa_resposta);
        _caixa_resposta->setPlainText(
            QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.constData()), cps.size()));
        // Replacing the text sends the cursor to the start; moving it to the end lets typing go on
        // from there. A paste that brings the text to 700 characters leaves the first 650.
        _caixa_resposta->moveCursor(QTextCursor::End);
        txt = _caixa_resposta->toPlainText();
    }
    _lbl_contador->setText(QString::number(cps.size()) + QStringLiteral("/650"));
    // The counter includes spaces, but they do not make an answer: three spaces show "3/650" and
    // leave the button disabled.
    const bool ok = !txt.trimmed().isEmpty();
    _btn_continuar->setEnabled(ok);
    _btn_continuar->setStyleSheet(ok ? comum::estilo::estilo_botao(cor::seguir, cor::seguir_escuro, bh / 4,
                                                                   cor::texto_sobre_cor, cor::texto_suave)
                                     : comum::estilo::estilo_botao(cor::botao, cor::hover_neutro, bh / 4,
                                                                   cor::texto_sobre_cor, cor::texto_suave));
}

void TelaExecucao::_continuar_entre_fases()
{
    // The first click clears `_overlay`, so another one that still arrives does not make the
    // engine continue twice.
    if (!_overlay) return;
    // Read before the pointers are cleared. Without an answer box the engine gets an empty string.
    const std::string resposta = _caixa_resposta ? _caixa_resposta->toPlainText().trimmed().toStdString()
                                                 : std::string();
    QFrame* ov = _overlay;
    // All the pointers into the cover are cleared before the engine is called, since that call may
    // lead to another text between phases, which sets them anew.
    _overlay = nullptr;
    _caixa_resposta = nullptr;
    _btn_continuar = nullptr;
    _lbl_contador = nullptr;
    ov->hide();
    // This runs inside the click of a button that belongs to the cover. Deleting the cover here
    // would destroy the button while its signal is still being delivered, so it waits for the
    // event loop.
    ov->deleteLater();
    // Last, when the old cover is hidden and no member refers to it any more.
    motor_->continuar_entre_fases(_texto_entre, resposta, _proxima_entre);
}

}  // namespace veltramond::telas::execucao
