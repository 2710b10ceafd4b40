/*
 * Builds the experiment editor in stages beneath a loading cover and handles leaving it. The
 * constructor settles the read-only state and the measures and shows the cover; a timer then runs
 * _carregar_formulario, which chooses the phase data and queues top, body, footer, three tabs and
 * the first phase. That order matters: the top creates the root layout the body and footer extend,
 * and the body creates the tabs. Cancel and Escape meet in _confirmar_cancelar, which closes an
 * open balloon or asks before _sair_com_overlay covers the screen and navigates away.
 */
#include "telas/editor/tela_editor.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "base/cores.h"
#include "dados/gerenciador.h"
#include "dados/reforco.h"
#include "telas/editor/tela_editor_modelo.h"
#include "telas/editor/tela_editor_pecas.h"
#include "telas/editor/tela_editor_ui.h"
#include "base/i18n.h"
#include "telas/comum/janela_centrada.h"
#include "telas/comum/pergunta.h"
#include "telas/comum/estilo.h"
#include "telas/comum/utils.h"
#include "telas/comum/toque_unico.h"
#include "telas/comum/app_telas.h"

namespace cor = veltramond::telas::comum::estilo::cor;
using veltramond::telas::comum::estilo::folha;

namespace veltramond::telas::editor {

using base::i18n::tq;

namespace {

// The order here is the order of the tabs. _construir_corpo opens index 3, the phase tab, by
// number, so moving an entry means changing that number too.
const char* const ABAS[] = {"editor.aba_descricao",
                            "editor.aba_instrucao",
                            "editor.aba_registro",
                            "editor.aba_fase",
                            "editor.aba_reforco_condicionado",
                            "editor.aba_fim_fase",
                            "editor.aba_visao_geral"};

QProgressBar* barra_indeterminada(QWidget* pai, int largura, int altura)
{
    auto* b = new QProgressBar(pai);
    b->setRange(0, 0);  // indeterminate: animates on its own
    b->setTextVisible(false);
    b->setFixedSize(largura, altura);
    // The two-string arg call fills %1 and %2, and the numeric one then fills both uses of %3. The
    // radius is half the height, so a 22 pixel bar gets 11 and fully round ends.
    b->setStyleSheet(QStringLiteral("QProgressBar{background:%1;border:none;border-radius:%3px;}"
                                    "QProgressBar::chunk{background:%2;border-radius:%3px;}")
                         .arg(ui::css(cor::fundo_destaque), ui::css(cor::marca))
                         .arg(altura / 2));
    return b;
}

// A tab's page: a plain fill that says it covers its whole rectangle, so the
// panels and the window beneath it are not filled again under it at every
// repaint (a background from a style sheet does not say so).
class PaginaAba : public QWidget {
public:
    explicit PaginaAba(QWidget* pai) : QWidget(pai), fundo_(QColor(cor::fundo_pagina))
    {
        // With this attribute Qt no longer clears the area before painting, so paintEvent has to
        // cover every pixel it is asked for.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    // Filling just the exposed rectangle is enough to keep that promise. Leaving part of it
    // unfilled would show stale pixels.
    void paintEvent(QPaintEvent* e) override { QPainter(this).fillRect(e->rect(), fundo_); }

private:
    QColor fundo_;
};

}  // namespace

const std::set<std::string>& TelaEditor::ESQUEMAS_TEMPO()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid while
    // the program runs.
    static const std::set<std::string> s{"FI", "VI", "FT", "VT"};
    return s;
}

TelaEditor::TelaEditor(comum::AppTelas* app_, const json& kwargs) : QFrame(app_), app(app_)
{
    setObjectName(QStringLiteral("TelaEditor"));
    setStyleSheet(QStringLiteral("QFrame#TelaEditor{background:%1;}").arg(ui::css(cor::fundo_janela)));

    // Set before the lock lookup below, which searches the store of this environment.
    ambiente = app->ambiente(ambiente);
    // Anything but a JSON object is ignored and leaves experimento unset; the loading code then
    // starts from an empty record.
    if (kwargs.is_object() && kwargs.contains("experimento") && kwargs["experimento"].is_object())
        experimento = kwargs["experimento"];

    // The card that opened the editor may predate a lock that the lab sync
    // has since written: the store decides as well.
    bool travado_no_armazem = false;
    // Only a record with a text id can be looked up in the store. For any other one the flag stays
    // false, and the record and the session decide.
    if (experimento && experimento->is_object() && experimento->contains("id") && (*experimento)["id"].is_string()) {
        try {
            travado_no_armazem = dados::gerenciador::travado_atual(ambiente, (*experimento)["id"].get<std::string>());
        } catch (...) {
        }
    }
    // Settled before any part is built, because the top and the footer choose their widgets by it.
    _somente_leitura = somente_leitura(experimento, app->sessao(), travado_no_armazem);

    // A screen size not known yet falls back to 1366x768, which keeps the sizes derived from it
    // above zero.
    _sh = app->sh() > 0 ? app->sh() : 768;
    _sw = app->sw() > 0 ? app->sw() : 1366;
    const Medidas m = editor::medidas(_sw, _sh);
    _escala = m.escala;
    _font_label = m.font_label;
    _font_ajuda = m.font_ajuda;
    _font_botao = m.font_botao;
    _btn_h = m.btn_h;
    _entry_w = m.entry_w;

    _var_tipo_entre = new comum::utils::VarTexto("Sem texto", this);

    // Only the loading cover here: the turn that opened the editor paints it
    // at once, and the rest is built beneath it in the first parts of the load.
    _construir_cobertura();

    // The timer and the Escape handler can fire after the screen is gone, so they hold a guarded
    // pointer and check it first.
    QPointer<TelaEditor> eu(this);
    comum::utils::after(this, 200, [eu] {
        if (eu) eu->_carregar_formulario();
    });
    app->bind_escape([eu] {
        if (eu) eu->_confirmar_cancelar();
    });
    // Presses anywhere in the window may close the balloon; other handlers keep theirs.
    qApp->installEventFilter(this);
    // Remembers that the filter is installed, so the destructor knows to remove it.
    _bind_balao = true;
}

TelaEditor::~TelaEditor()
{
    // A balloon still open closes without running its close action.
    _balao_fechar.reset();
    if (_bind_balao) qApp->removeEventFilter(this);
    _bind_balao = false;
    // The question's parent is the application window, not this screen, so Qt would not delete it
    // along with the screen.
    if (_dlg_sair) {
        _dlg_sair->deleteLater();
    }
}

// ---- layout -------------------------------------------------------------

void TelaEditor::_construir_topo()
{
    // Has to run before the body and the footer, since it installs the vertical layout they fetch
    // through layout(). Sizes follow the screen height with a floor: at 768 the title font is
    // max(18, 19) = 19.
    const int H = _sh;
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    // Title.
    auto* titulo =
        comum::estilo::rotulo(this, tq(experimento_novo(experimento) ? "editor.titulo_novo" : "editor.titulo_editar"),
                              std::max(18, H / 40), cor::texto, true);
    titulo->setAlignment(Qt::AlignCenter);
    raiz->addSpacing(H / 50);
    raiz->addWidget(titulo);
    raiz->addSpacing(H / 100);

    // Lock banner.
    if (_somente_leitura) {
        auto* banner = ui::quadro(this, cor::faixa, 6);
        auto* hb = new QHBoxLayout(banner);
        hb->setContentsMargins(14, 8, 14, 8);
        auto* lbl = comum::estilo::rotulo(banner, QStringLiteral("🔒  ") + tq("editor.somente_leitura"),
                                          std::max(12, H / 62), cor::faixa_texto, false);
        hb->addWidget(lbl);
        hb->addStretch(1);
        ui::empacotar(raiz, banner, 28, 28, 0, 6);
    }

    // Name row.
    auto* linha = ui::quadro(this, cor::fundo_painel, 8);
    auto* g = new QGridLayout(linha);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(0);
    const QString estilo_entry =
        QStringLiteral(
            "QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:6px;padding:4px 8px;}"
            "QLineEdit:disabled{color:%4;}")
            .arg(ui::css(cor::fundo_elevado), ui::css(cor::texto_forte), ui::css(cor::borda_campo),
                 ui::css(cor::texto_apagado));
    auto* lbl_exib =
        comum::estilo::rotulo(linha,
                              tq(ambiente == "aula" ? "editor.nome_exibido_aluno" : "editor.nome_exibido_participante"),
                              _font_label, cor::texto_secundario, true);
    entry_nome_exibido = new QLineEdit(linha);
    entry_nome_exibido->setFont(ui::fonte(_font_label));
    entry_nome_exibido->setStyleSheet(estilo_entry);
    auto* lbl_nome = comum::estilo::rotulo(linha, tq("editor.nome"), _font_label, cor::texto_secundario, true);
    entry_nome = new QLineEdit(linha);
    entry_nome->setFont(ui::fonte(_font_label));
    entry_nome->setStyleSheet(estilo_entry);
    g->addWidget(lbl_exib, 0, 0);
    g->addWidget(entry_nome_exibido, 0, 1);
    g->addWidget(lbl_nome, 0, 2);
    g->addWidget(entry_nome, 0, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    lbl_exib->setContentsMargins(14, 10, 6, 10);
    lbl_nome->setContentsMargins(16, 10, 6, 10);
    g->setContentsMargins(0, 10, 14, 10);
    if (experimento) {
        // Reads a field as text and gives an empty string when it is absent or of another type, so
        // an odd record does not raise a JSON type error here.
        const auto texto = [this](const char* k) {
            return experimento->contains(k) && (*experimento)[k].is_string() ? (*experimento)[k].get<std::string>()
                                                                             : std::string();
        };
        if (!texto("nome_exibido").empty()) entry_nome_exibido->setText(QString::fromStdString(texto("nome_exibido")));
        if (!texto("nome").empty()) entry_nome->setText(QString::fromStdString(texto("nome")));
    }
    ui::empacotar(raiz, linha, 28, 28, 0, 6);
    // The names are still shown in read-only mode, but they cannot be edited.
    if (_somente_leitura) {
        entry_nome_exibido->setEnabled(false);
        entry_nome->setEnabled(false);
    }
}

void TelaEditor::_construir_corpo()
{
    const int H = _sh;
    const int W = _sw;
    // The cast relies on _construir_topo having installed a QVBoxLayout; before that, layout() is
    // null.
    auto* raiz = static_cast<QVBoxLayout*>(layout());

    // Body: phase panel and tabs.
    auto* corpo = new QWidget(this);
    auto* gc = new QGridLayout(corpo);
    gc->setContentsMargins(28, 0, 28, 4);
    gc->setHorizontalSpacing(5);
    // All spare width goes to the tabs and all spare height to this single row, while the phase
    // panel keeps its fixed width.
    gc->setColumnStretch(1, 1);
    gc->setRowStretch(0, 1);

    _pnl_esq = ui::quadro(corpo, cor::fundo_painel, 8);
    _pnl_esq->setFixedWidth(editor::medidas(W, H).painel_fases);
    auto* ge = new QGridLayout(_pnl_esq);
    ge->setContentsMargins(0, 0, 0, 0);
    ge->setSpacing(0);
    // Only the list row grows. The heading, the add button and the note keep their natural heights
    // at every window size.
    ge->setRowStretch(1, 1);
    auto* cab = ui::quadro(_pnl_esq, cor::marca, 6);
    auto* hcab = new QHBoxLayout(cab);
    hcab->setContentsMargins(8, 5, 8, 5);
    hcab->addWidget(comum::estilo::rotulo(cab, tq("editor.sec_fases"), _font_ajuda, cor::creme, true));
    auto* caixa_cab = new QWidget(_pnl_esq);
    auto* hcc = new QHBoxLayout(caixa_cab);
    hcc->setContentsMargins(6, 8, 6, 2);
    hcc->addWidget(cab);
    ge->addWidget(caixa_cab, 0, 0);

    QPointer<TelaEditor> eu(this);
    // The callbacks arrive in the order select, move, remove and scroll. Scrolling closes the
    // delete balloon, because the row it belongs to moves away from it.
    _lista_fases = new _ListaFases(
        _pnl_esq, _font_ajuda,
        [eu](int i) {
            if (!eu) return;
            // A click on a row takes the keyboard to the list, as a click on any list does.
            eu->_lista_fases->setFocus(Qt::MouseFocusReason);
            eu->_mudar_para_fase(i);
        },
        // Moving or deleting a phase is an action on the list too: the keyboard goes to it.
        [eu](int i, int d) {
            if (!eu) return;
            eu->_lista_fases->setFocus(Qt::MouseFocusReason);
            eu->_mover_fase(i, d);
        },
        [eu](int i) {
            if (!eu) return;
            eu->_lista_fases->setFocus(Qt::MouseFocusReason);
            eu->_remover_fase(i);
        },
        [eu] {
            if (eu) eu->_fechar_balao();
        });
    _lista_fases->setObjectName(QStringLiteral("lista_fases"));
    _lista_fases->definir_largura_barra(std::max(12, H / 60));
    auto* caixa_lista = new QWidget(_pnl_esq);
    auto* hl = new QHBoxLayout(caixa_lista);
    hl->setContentsMargins(4, 0, 4, 2);
    hl->addWidget(_lista_fases);
    ge->addWidget(caixa_lista, 1, 0);

    auto* btn_add =
        ui::botao(_pnl_esq, tq("editor.adicionar_fase"), _font_ajuda, true, cor::marca, cor::marca_clara, 6);
    btn_add->setObjectName(QStringLiteral("btn_adicionar_fase"));
    btn_add->setFixedHeight(std::max(28, H / 32));
    connect(btn_add, &QPushButton::clicked, this, [this] { _adicionar_fase(); });
    auto* caixa_add = new QWidget(_pnl_esq);
    auto* ha = new QHBoxLayout(caixa_add);
    ha->setContentsMargins(6, 2, 6, 2);
    ha->addWidget(btn_add);
    ge->addWidget(caixa_add, 2, 0);
    auto* nota = comum::estilo::rotulo(_pnl_esq, tq("editor.limite_fases_nota"), std::max(9, _font_ajuda - 1),
                                       cor::texto_desativado, false);
    nota->setAlignment(Qt::AlignCenter);
    nota->setWordWrap(true);
    nota->setContentsMargins(4, 0, 4, 8);
    ge->addWidget(nota, 3, 0);
    gc->addWidget(_pnl_esq, 0, 0);

    _pnl_dir = ui::quadro(corpo, cor::fundo_painel, 8);
    auto* gd = new QGridLayout(_pnl_dir);
    gd->setContentsMargins(4, 4, 4, 4);
    _tabs = new QTabWidget(_pnl_dir);
    _tabs->setObjectName(QStringLiteral("abas"));
    _tabs->setDocumentMode(true);
    _tabs->tabBar()->setFont(ui::fonte(_font_label + 2, true));
    _tabs->tabBar()->setExpanding(false);
    // The three-string arg call fills %1 to %3, the numeric one %4 and the last one %5. The calls
    // must keep this order, since each fills the lowest numbers still open.
    _tabs->setStyleSheet(
        folha("QTabWidget::pane{background:%1;border:none;border-radius:6px;}"
              "QTabWidget::tab-bar{alignment:center;}"
              "QTabBar{background:%2;}"
              "QTabBar::tab{background:%2;color:%5;padding:2px 6px;margin:2px 3px;border-radius:%4px;}"
              "QTabBar::tab:hover{background:%3;}"
              "QTabBar::tab:selected{background:@marca;color:@texto_sobre_cor;}"
              "QTabBar::tab:selected:hover{background:@marca_clara;}")
            .arg(ui::css(cor::fundo_pagina), ui::css(cor::fundo_elevado), ui::css(cor::botao_claro_hover))
            .arg(_btn_h / 4)
            .arg(ui::css(cor::texto)));
    for (const char* chave : ABAS) {
        // The pages start empty, each with one stretching grid cell; their content is added by
        // later loading steps.
        auto* pagina = new PaginaAba(_tabs);
        pagina->setObjectName(QStringLiteral("aba"));
        auto* gp = new QGridLayout(pagina);
        gp->setContentsMargins(0, 0, 0, 0);
        gp->setRowStretch(0, 1);
        gp->setColumnStretch(0, 1);
        _tabs->addTab(pagina, tq(chave));
    }
    // Chosen before the signal is connected, so _ao_mudar_aba does not run while the screen is
    // still being built.
    _tabs->setCurrentIndex(3);
    connect(_tabs, &QTabWidget::currentChanged, this, [this](int) { _ao_mudar_aba(); });
    gd->addWidget(_tabs, 0, 0);
    gc->addWidget(_pnl_dir, 0, 1);
    // The stretch factor gives the body the height that the title, the name row and the footer
    // leave over.
    raiz->addWidget(corpo, 1);
}

// Needs the layout from _construir_topo, and adds the footer and the error box after whatever that
// layout already holds.
void TelaEditor::_construir_rodape()
{
    const int H = _sh;
    auto* raiz = static_cast<QVBoxLayout*>(layout());

    // Footer: Cancel at the left; from the right Pre-test, Save, Save-and-stay, saved label.
    auto* rodape = new QWidget(this);
    auto* hr = new QHBoxLayout(rodape);
    hr->setContentsMargins(28, 4, 28 + 10, 14);
    hr->setSpacing(0);
    const int raio = _btn_h / 4;
    _btn_cancelar = ui::botao(rodape, tq("comum.cancelar"), _font_botao, false, cor::botao, cor::botao_hover, raio);
    _btn_cancelar->setObjectName(QStringLiteral("btn_cancelar"));
    _btn_cancelar->setFixedHeight(_btn_h);
    _btn_cancelar->setMinimumWidth(std::max(120, H / 8));
    connect(_btn_cancelar, &QPushButton::clicked, this, [this] { _confirmar_cancelar(); });
    hr->addWidget(_btn_cancelar);
    // The stretch keeps Cancel at the left edge and pushes everything added after it to the right.
    hr->addStretch(1);
    // In read-only mode the saved label and both save buttons are not created, so their pointers
    // are not set here. The pre-test button lies outside this condition and is present in both
    // modes.
    if (!_somente_leitura) {
        _lbl_salvo = comum::estilo::rotulo(rodape, QString(), _font_botao, cor::ok_suave, false);
        hr->addWidget(_lbl_salvo);
        hr->addSpacing(14);
        _btn_salvar_ficar =
            ui::botao(rodape, tq("editor.salvar_ficar"), _font_botao, false, cor::marca_clara, cor::marca, raio);
        _btn_salvar_ficar->setObjectName(QStringLiteral("btn_salvar_ficar"));
        _btn_salvar_ficar->setFixedHeight(_btn_h);
        _btn_salvar_ficar->setMinimumWidth(std::max(140, H / 7));
        connect(_btn_salvar_ficar, &QPushButton::clicked, this, [this] { _salvar_e_ficar(); });
        hr->addWidget(_btn_salvar_ficar);
        hr->addSpacing(10);
        _btn_salvar = ui::botao(rodape, tq("editor.salvar"), _font_botao, true, cor::marca, cor::marca_clara, raio);
        _btn_salvar->setObjectName(QStringLiteral("btn_salvar"));
        _btn_salvar->setFixedHeight(_btn_h);
        // The floors decide on small screens: at a height of 768 the fifth would be 153, so 200 is
        // used.
        _btn_salvar->setMinimumWidth(std::max(200, H / 5));
        connect(_btn_salvar, &QPushButton::clicked, this, [this] { _salvar(); });
        hr->addWidget(_btn_salvar);
        hr->addSpacing(std::max(16, H / 50));
    }
    _btn_pre_teste = ui::botao(rodape, tq("editor.pre_teste"), _font_botao, false, cor::ouro, cor::ouro_escuro, raio,
                               cor::texto_sobre_claro);
    _btn_pre_teste->setObjectName(QStringLiteral("btn_pre_teste"));
    _btn_pre_teste->setFixedHeight(_btn_h);
    _btn_pre_teste->setMinimumWidth(std::max(140, H / 7));
    connect(_btn_pre_teste, &QPushButton::clicked, this, [this] { _pre_teste(); });
    comum::toque_unico::proteger(_btn_pre_teste);
    hr->addWidget(_btn_pre_teste);
    raiz->addWidget(rodape);

    // Error box, below the footer when shown.
    _box_erro = new QTextEdit(this);
    _box_erro->setObjectName(QStringLiteral("box_erro"));
    _box_erro->setReadOnly(true);
    _box_erro->setFont(ui::fonte(std::max(14, H / 60)));
    _box_erro->setFixedHeight(std::max(80, H / 12));
    _box_erro->setWordWrapMode(QTextOption::WordWrap);
    _box_erro->setStyleSheet(
        folha("QTextEdit{color:@erro;background:%1;border:1px solid @erro_borda;}").arg(ui::css(cor::fundo_lista)));
    // The box sits in a wrapper that carries the margins. _mostrar_erro reaches that wrapper
    // through parentWidget() and shows or hides it as a whole, so the box has to remain its direct
    // child.
    auto* caixa_erro = new QWidget(this);
    auto* he = new QHBoxLayout(caixa_erro);
    he->setContentsMargins(28, 0, 28, 8);
    he->addWidget(_box_erro);
    // Its room is kept while it is hidden: the footer's buttons stay where
    // they are when an error appears or goes.
    QSizePolicy reservado = caixa_erro->sizePolicy();
    reservado.setRetainSizeWhenHidden(true);
    caixa_erro->setSizePolicy(reservado);
    raiz->addWidget(caixa_erro);
    caixa_erro->hide();
}

void TelaEditor::_construir_cobertura()
{
    const int H = _sh;
    const int W = _sw;
    // Loading cover, over everything until the load is done.
    _overlay_carga = new QFrame(this);
    _overlay_carga->setObjectName(QStringLiteral("overlay_carga"));
    // Filled by its palette alone, not a style sheet (which turns the
    // palette's fill off): Qt then knows it is opaque and skips painting
    // what is built under it, and its going repaints only what it uncovers.
    QPalette paleta = _overlay_carga->palette();
    paleta.setColor(QPalette::Window, cor::cobertura);
    _overlay_carga->setPalette(paleta);
    // A plain QFrame does not paint its palette's window colour unless this is on; without it the
    // parts being built would show through.
    _overlay_carga->setAutoFillBackground(true);
    auto* vo = new QVBoxLayout(_overlay_carga);
    auto* card = ui::quadro(_overlay_carga, cor::fundo_pagina, 16);
    auto* vc = new QVBoxLayout(card);
    vc->setContentsMargins(48, 28, 48, 28);
    vc->setSpacing(0);
    auto* lbl_carga =
        comum::estilo::rotulo(card, tq("editor.carregando"), std::max(16, H / 50), cor::texto_claro, true);
    lbl_carga->setAlignment(Qt::AlignCenter);
    vc->addWidget(lbl_carga);
    vc->addSpacing(14);
    // At 1366x768 the shares would be 273 by 18, so the floors make the bar 360 by 22.
    _barra_carga = barra_indeterminada(card, std::max(360, W / 5), std::max(22, H / 42));
    vc->addWidget(_barra_carga);
    vc->addSpacing(10);
    // Starts empty and is kept in a member, so its text can be set while the cover is up.
    _lbl_progresso_fases = comum::estilo::rotulo(card, QString(), std::max(13, H / 68), cor::texto_mudo, false);
    _lbl_progresso_fases->setAlignment(Qt::AlignCenter);
    vc->addWidget(_lbl_progresso_fases);
    vo->addWidget(card, 0, Qt::AlignCenter);
    // Nothing lays the cover out, as it belongs to no layout of the screen; this gives it its
    // place and puts it on top.
    _cobrir(_overlay_carga);
}

void TelaEditor::_cobrir(QWidget* cobertura)
{
    // Covers are placed by hand over the whole screen, and resizeEvent repeats this when the size
    // changes. raise is needed because siblings created later are stacked above earlier ones.
    cobertura->setGeometry(rect());
    cobertura->raise();
    cobertura->show();
}

void TelaEditor::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    // The casts give the list one common pointer type. A cover that does not exist at the moment
    // is null and is skipped.
    for (QWidget* c : {static_cast<QWidget*>(_overlay_carga), static_cast<QWidget*>(_overlay_galeria),
                       static_cast<QWidget*>(_overlay_saida)})
        if (c) c->setGeometry(rect());
    // isHidden tells whether the cover itself was hidden, not whether it can be seen now, so it is
    // also adjusted while one of its parents is hidden.
    if (_cobertura_fase && !_cobertura_fase->isHidden()) _ajustar_cobertura_fase();
}

QWidget* TelaEditor::_aba(const char* chave) const
{
    // Tabs are found by their translated title, the same text _construir_corpo gave them. If two
    // titles were equal the first tab would win, and a key with no tab gives null.
    const QString titulo = tq(chave);
    for (int i = 0; i < _tabs->count(); ++i)
        if (_tabs->tabText(i) == titulo) return _tabs->widget(i);
    return nullptr;
}

QString TelaEditor::_titulo_aba_atual() const { return _tabs->tabText(_tabs->currentIndex()); }

void TelaEditor::_mostrar_erro(const std::string& texto)
{
    // The wrapper is what gets shown and hidden. An empty text hides it, and a new text replaces
    // the old one without showing it again.
    QWidget* caixa = _box_erro->parentWidget();
    if (!texto.empty()) {
        _box_erro->setPlainText(QString::fromStdString(texto));
        if (!_box_erro_visivel) {
            caixa->show();
            _box_erro_visivel = true;
        }
        return;
    }
    if (_box_erro_visivel) {
        caixa->hide();
        _box_erro_visivel = false;
    }
}

void TelaEditor::_ao_mudar_aba()
{
    if (_titulo_aba_atual() != tq("editor.aba_visao_geral")) return;
    // The open phase is saved first, because the overview is drawn from stored phase data and
    // would otherwise miss the latest edits. Other tabs return above and save nothing here.
    _salvar_fase_atual();
    _atualizar_visao_geral();
}

bool TelaEditor::eventFilter(QObject* obj, QEvent* ev)
{
    // This filter sees every event of the application, so the cheap tests come first. Qt also
    // delivers a press to the native window object, which is not a widget and is skipped.
    if (ev->type() == QEvent::MouseButtonPress && _balao && obj->isWidgetType()) {
        auto* me = static_cast<QMouseEvent*>(ev);
        auto* w = static_cast<QWidget*>(obj);
        // Presses in another window, such as a dialog, do not count as clicks outside the balloon.
        // The position is passed in screen pixels, so it does not depend on which widget was hit.
        if (me->button() == Qt::LeftButton && w->window() == window())
            _clique_fora_do_balao(me->globalPosition().toPoint());
    }
    // The press is passed on and not consumed, so the widget under the pointer still reacts to it.
    return QFrame::eventFilter(obj, ev);
}

QPoint TelaEditor::_canto_tela() const { return mapToGlobal(QPoint(0, 0)); }

// ---- loading ------------------------------------------------------------

void TelaEditor::_carregar_formulario()
{
    // A copy of the record, or an empty object when there is none. The queued steps capture it by
    // value, so they do not depend on this call still running.
    const json exp = experimento && experimento->is_object() ? *experimento : json::object();
    try {
        const json fases = exp.contains("fases") && exp["fases"].is_array() ? exp["fases"] : json::array();
        // An absent, wrongly typed or empty phase list is replaced by one new phase holding just
        // its default reinforcement, so the last loading step has a phase 0 to open.
        if (!fases.empty()) {
            _dados_fases = fases;
        } else {
            _dados_fases = json::array();
            _dados_fases.push_back(json{{"reforco_condicionado", dados::reforco::padrao_fase_nova("CRF")}});
        }
    } catch (...) {
        // The cover must not trap the user: the screen's frame, uncovered.
        _construir_topo();
        _construir_corpo();
        _construir_rodape();
        _fim_da_montagem();
        // The error goes on to the caller, after the frame has been built and the cover's work
        // closed.
        throw;
    }
    // The screen's frame, then each tab, in a turn of its own while the
    // loading cover stays up; the cover goes when phase 1 is complete, or at
    // once when a part fails. What is built after the cover stays under it.
    _etapas_ms.clear();
    _enfileirar_etapa([this] {
        _construir_topo();
        // Widgets created in this step are stacked above the cover, so it is raised again at the
        // end of each step that adds children to the screen.
        if (_overlay_carga) _overlay_carga->raise();
    });
    _enfileirar_etapa([this] {
        _construir_corpo();
        if (_overlay_carga) _overlay_carga->raise();
        _cobrir_abas();
    });
    _enfileirar_etapa([this] {
        _construir_rodape();
        if (_overlay_carga) _overlay_carga->raise();
    });
    _enfileirar_etapa([this, exp] { _construir_aba_descricao(exp); });
    _enfileirar_etapa([this, exp] { _construir_aba_instrucao(exp); });
    _enfileirar_etapa([this, exp] { _construir_aba_registro(exp); });
    _enfileirar_etapa([this] {
        // Marks no phase as open before the side list is drawn and phase 0 is opened, so nothing
        // left from an earlier state is taken for the current phase.
        _fase_selecionada = -1;
        _atualizar_lista_lateral();
        _mudar_para_fase(0, true);
    });
}

// ---- leaving ------------------------------------------------------------

void TelaEditor::_confirmar_cancelar()
{
    // Once leaving has begun, Escape and Cancel do nothing more. Otherwise a press during the
    // short wait would open a question over the exit cover.
    if (_saindo) return;
    // The balloon goes first: with one open, the first Escape only closes it and a second one asks
    // about leaving.
    if (_balao_fechar) {
        _fechar_balao();
        return;
    }
    if (_dlg_sair) return;  // one question at a time

    // Shown without blocking, so this function returns while the question is still open. The
    // dialog deletes itself on closing, which is why the handlers below hold guarded pointers.
    auto* dlg = new QDialog(app->window(), Qt::Dialog);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    _dlg_sair = dlg;
    // Shared by both buttons. At 1366x768 the floors give 120 for each button and a 380 by 160
    // dialog, in place of 96 and 273 by 109.
    const int bw = std::max(120, _sh / 8);
    const comum::pergunta::Botoes b =
        comum::pergunta::montar(dlg, {.nome = QStringLiteral("dlg_sair_sem_salvar"),
                                      .largura = std::max(380, _sw / 5),
                                      .altura = std::max(160, _sh / 7),
                                      .sw = _sw,
                                      .sh = _sh,
                                      .margens = QMargins(0, std::max(24, _sh / 30), 0, 0),
                                      .espaco = -1,
                                      .titulo = {.chave = "editor.sair_sem_salvar",
                                                 .fonte = std::max(18, _sh / 42),
                                                 .negrito = true,
                                                 .quebra = true},
                                      .folga = std::max(20, _sh / 35),
                                      .fonte_botao = _font_botao,
                                      .altura_botao = std::max(36, _sh / 24),
                                      .mao = true,
                                      .nao = {"comum.cancelar", bw, cor::botao, cor::botao_hover},
                                      .sim = {"comum.confirmar", bw, cor::vinho, cor::vinho_escuro}});
    QPushButton* nao = b.nao;
    QPushButton* sim = b.sim;

    QPointer<TelaEditor> eu(this);
    QPointer<QDialog> pd(dlg);
    // The close box answers No, as does the No button.
    connect(dlg, &QDialog::finished, this, [eu] {
        if (eu) eu->_dlg_sair = nullptr;
    });
    connect(nao, &QPushButton::clicked, dlg, [pd] {
        if (pd) pd->reject();
    });
    connect(sim, &QPushButton::clicked, dlg, [eu, pd] {
        if (pd) {
            // Cuts the dialog's own signals, so closing it does not run the finished handler,
            // which stands for the answer No. The pointer it would have cleared is cleared by hand
            // just below.
            pd->disconnect();
            pd->close();
        }
        if (eu) eu->_dlg_sair = nullptr;
        if (!eu) return;
        // The exit callback captures the application pointer and not the screen, so it has no need
        // of the screen while navigation replaces it.
        comum::AppTelas* a = eu->app;
        eu->_sair_com_overlay(tq("editor.saindo"), [a] { a->navegar("experimentos"); });
    });
    dlg->setWindowModality(Qt::ApplicationModal);
    dlg->show();
    // Raising and focusing wait 50 ms so that the window is already on screen. The user may have
    // answered by then, hence the check.
    comum::utils::after(dlg, 50, [pd] {
        if (!pd) return;
        pd->raise();
        pd->activateWindow();
        pd->setFocus(Qt::OtherFocusReason);
    });
}

void TelaEditor::_sair_com_overlay(const QString& mensagem, std::function<void()> callback)
{
    // Set before anything is drawn; from here on _confirmar_cancelar returns at once.
    _saindo = true;
    auto* cobertura = new QFrame(this);
    cobertura->setObjectName(QStringLiteral("overlay_saida"));
    cobertura->setStyleSheet(folha("QFrame#overlay_saida{background:@cobertura;}"));
    auto* vo = new QVBoxLayout(cobertura);
    auto* card = ui::quadro(cobertura, cor::fundo_pagina, 16);
    auto* vc = new QVBoxLayout(card);
    vc->setContentsMargins(48, 28, 48, 28);
    vc->setSpacing(0);
    auto* lbl = comum::estilo::rotulo(card, mensagem, std::max(16, _sh / 50), cor::texto_claro, true);
    lbl->setAlignment(Qt::AlignCenter);
    vc->addWidget(lbl);
    vc->addSpacing(14);
    vc->addWidget(barra_indeterminada(card, std::max(360, _sw / 5), std::max(22, _sh / 42)));
    vo->addWidget(card, 0, Qt::AlignCenter);
    // Kept in a member so that resizeEvent can stretch this cover along with the screen.
    _overlay_saida = cobertura;
    _cobrir(cobertura);
    // The 400 ms return control to the event loop, so the cover and its moving bar are painted
    // before the callback starts the navigation.
    comum::utils::after(this, 400, std::move(callback));
}

}  // namespace veltramond::telas::editor

#include "moc_tela_editor.cpp"
