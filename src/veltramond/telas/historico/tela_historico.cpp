/*
 * Shows past sessions in a table with filters, a detail strip and a CSV export. A load runs
 * listar_fn through executar_fn and hands the rows back to the screen, where _dados keeps the
 * whole period and _dados_filtrados the rows that pass the filters. Changing the period loads
 * again, while the other filters work on the rows already held. Each load raises _geracao, so an
 * answer that arrives after a newer request is dropped. Listing, file dialogs, the sending state
 * and background execution are static functions that can be replaced.
 */
#include "telas/historico/tela_historico.h"

#include <algorithm>

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFileDialog>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include "dados/historico.h"
#include "dados/sync_sessao.h"
#include "instituicao/maquina.h"
#include "base/cores.h"
#include "base/i18n.h"
#include "base/texto_erro.h"
#include "telas/comum/em_fundo.h"
#include "telas/comum/utils.h"
#include "telas/comum/estilo.h"
#include "telas/comum/widgets_dropdown.h"
#include "telas/comum/app_telas.h"
#include "telas/comum/seletor_arquivos.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::historico {

namespace h = historico;
using base::i18n::t;
using base::i18n::tq;

namespace {

using comum::estilo::css;
using comum::estilo::fonte;
using comum::estilo::qs;
using comum::estilo::rotulo;

// Option menu of plain values; the style sheet hides the platform arrow, so
// it draws the same small arrow as the translated menus beside it.
class MenuValores : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        // The base paints first; in the other order it would draw over the arrow.
        QComboBox::paintEvent(e);
        comum::utils::pintar_seta_menu(this);
    }
};

}  // namespace

// ---- seams ---------------------------------------------------------------

std::function<std::vector<nlohmann::json>(const std::string&, const std::string&, const std::string&, int)>
    TelaHistorico::listar_fn = [](const std::string& inst, const std::string& mid, const std::string& amb, int dias) {
        return dados::historico::listar(inst, mid, amb, {}, dias);
    };
std::function<std::string(QWidget*, const std::string&)> TelaHistorico::escolher_pasta_fn =
    [](QWidget* pai, const std::string& titulo) {
        return comum::seletor_arquivos::pasta(pai, qs(titulo)).toStdString();
    };
std::function<std::string(QWidget*, const std::string&)> TelaHistorico::salvar_arquivo_fn =
    [](QWidget* pai, const std::string& titulo) {
        QFileDialog dlg(pai, qs(titulo), QString(), QStringLiteral("CSV (*.csv)"));
        comum::seletor_arquivos::preparar(dlg);
        dlg.setDirectory(comum::seletor_arquivos::pasta_inicial());
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        // Qt appends this suffix when the typed name has none.
        dlg.setDefaultSuffix(QStringLiteral("csv"));
        dlg.selectFile(QStringLiteral("historico_veltramond.csv"));
        // An empty string stands for a cancelled dialog, and _exportar_csv stops on it without a
        // message.
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::string();
        return dlg.selectedFiles().first().toStdString();
    };
std::function<bool()> TelaHistorico::envio_ativo_fn = [] { return dados::sync_sessao::ativo_local(); };

// Picks the text for an empty table from two facts: whether an institution is linked and whether
// sending is on. With an institution and sending on, the list is simply empty; the other three
// keys tell the user which of the two is absent.
std::string TelaHistorico::_chave_lista_vazia() const
{
    bool ativo = false;
    // An unset function or one that throws counts as sending off, so choosing a message cannot
    // stop _carregar, which calls this before it starts the query.
    try {
        ativo = envio_ativo_fn && envio_ativo_fn();
    } catch (...) {
        ativo = false;
    }
    if (!_instituicao().empty())
        return ativo ? "historico.nenhuma_sessao" : "historico.vazio_envio_desligado_instituicao";
    return ativo ? "historico.vazio_sem_instituicao" : "historico.vazio_envio_desligado";
}

// A replacement may run the function at once in the caller's thread. _carregar allows for that by
// making this its last step, after the generation and the captured values are ready.
std::function<void(std::function<void()>)> TelaHistorico::executar_fn = [](std::function<void()> f) {
    comum::em_trabalhador("historico", std::move(f));
};

// ---- table ---------------------------------------------------------------

_TabelaSessoes::_TabelaSessoes(QWidget* master, int sh, std::vector<int> col_px,
                               std::function<void(const Registro&)> ao_selecionar,
                               std::function<void(const Registro&)> ao_baixar)
    : CanvasListaBase(master, std::max(11, sh / 90) + 1, true, css(cor::fundo_janela)), _sh(sh),
      _col_px(std::move(col_px)), _ao_selecionar(std::move(ao_selecionar)), _ao_baixar(std::move(ao_baixar))
{
    // With `sh` at 1080 the header font is 11 and the row font 12; on small screens the floors of
    // 10 and 11 apply.
    _f_cab = _fonte(std::max(10, sh / 95), true);
    _f_row = _fonte(std::max(11, sh / 90));
}

// These three sizes are computed from _sh at each call and shared by all the drawing code. At 1080
// a row is 40 pixels high and the header 36, while the icon width falls back to its floor of 30
// because 1080 / 40 is only 27.
int _TabelaSessoes::lh() const { return std::max(32, _sh / 27); }
int _TabelaSessoes::hh() const { return std::max(30, _sh / 30); }
int _TabelaSessoes::icon_w() const { return std::max(30, _sh / 40); }

void _TabelaSessoes::limpar()
{
    // No value means that nothing has been loaded yet, and then not even the header is drawn. An
    // empty vector is a different state: it draws the header and the message for an empty list.
    _linhas.reset();
    _sel_idx.reset();
    _tem_dados = true;
    _redesenhar();
}

void _TabelaSessoes::repopular(std::vector<LinhaTabela> linhas)
{
    _linhas = std::move(linhas);
    // The selection is a position in the old rows, so keeping it would highlight an unrelated
    // session.
    _sel_idx.reset();
    _tem_dados = true;
    _redesenhar();
}

namespace {
// The band colour depends on the row's position alone, which lets destacar restore a row without
// having stored its colour.
QColor cor_faixa(int i) { return QColor(i % 2 == 0 ? cor::fundo_recuado : cor::fundo_faixa_alternada); }
}  // namespace

// Recolours just the old and the new row instead of drawing the table again. A row with no
// rectangle is skipped, but _sel_idx keeps the choice and the next drawing applies it. If the same
// row is chosen twice, both passes paint the highlight, so the order of the pair does not matter.
void _TabelaSessoes::destacar(int idx)
{
    const std::optional<int> antigo = _sel_idx;
    _sel_idx = idx;
    for (const std::optional<int> i : {antigo, std::optional<int>(idx)}) {
        if (!i) continue;
        const auto it = _rect_por_idx.find(*i);
        if (it == _rect_por_idx.end()) continue;
        it->second->setBrush(*i == idx ? QColor(cor::fundo_destaque) : cor_faixa(*i));
    }
}

void _TabelaSessoes::_clicar_linha(int idx, const Registro& row)
{
    destacar(idx);
    if (_ao_selecionar) _ao_selecionar(row);
}

// Gives null for a row that has not been drawn.
QGraphicsItem* _TabelaSessoes::_glifo(int idx) const
{
    const auto it = _glifos.find(idx);
    return it == _glifos.end() ? nullptr : it->second;
}

// Reads back the colour painted on the row, highlight included, whereas cor_faixa computes the
// plain band colour. A row that is not drawn gives an invalid QColor.
QColor _TabelaSessoes::_cor_faixa(int idx) const
{
    const auto it = _rect_por_idx.find(idx);
    return it == _rect_por_idx.end() ? QColor() : it->second->brush().color();
}

// Draws the header and rows from top to bottom and returns the height used. It also refills the
// maps that destacar, _glifo and _cor_faixa look rows up in.
int _TabelaSessoes::_desenhar_conteudo(int w)
{
    // The maps hold plain pointers to items of the previous drawing, so they are emptied before
    // any new item is recorded, including when there is nothing to draw.
    _rect_por_idx.clear();
    _glifos.clear();
    if (!_linhas) return 10;
    std::vector<int> xs{10};
    // Each left edge is the previous edge plus the previous width: widths of 100, 50 and 80 give
    // 10, 110 and 160. The last width moves no edge and only limits the text in its column.
    for (std::size_t j = 1; j < _col_px.size(); ++j) xs.push_back(xs.back() + _col_px[j - 1]);
    _cv()->addRect(QRectF(0, 0, w, hh()), Qt::NoPen, QColor(cor::fundo_cartao_interno));
    const auto cols = h::_colunas();
    for (std::size_t j = 0; j < cols.size() && j < xs.size(); ++j)
        _texto(xs[j], hh() / 2, qs(cols[j].first), _f_cab, QColor(cor::texto_mudo), Qt::AlignLeft | Qt::AlignVCenter);
    int y = hh();
    if (_linhas->empty()) {
        const QString texto = _vazio.isEmpty() ? tq("historico.nenhuma_sessao") : _vazio;
        _texto(w / 2, hh() + 50, texto, _f_row, QColor(cor::texto_dica), Qt::AlignCenter);
        const int linhas = static_cast<int>(texto.count(QLatin1Char('\n'))) + 1;
        // The height grows with the line feeds in the message. With a line spacing of 16, two
        // lines need 92 and get the minimum of 100, while three lines get 108.
        return hh() + std::max(100, 60 + linhas * QFontMetrics(_f_row).lineSpacing());
    }
    for (std::size_t i = 0; i < _linhas->size(); ++i) {
        const auto& [valores, registro] = (*_linhas)[i];
        const int idx = static_cast<int>(i);
        // The selection is tested here too, so a highlighted row keeps its colour when the table
        // is drawn again with the same rows.
        const QColor fundo = _sel_idx && *_sel_idx == idx ? QColor(cor::fundo_destaque) : cor_faixa(idx);
        auto* faixa = _cv()->addRect(QRectF(0, y, w, lh()), Qt::NoPen, fundo);
        _rect_por_idx[idx] = faixa;
        std::vector<QGraphicsItem*> zona{faixa};
        // A field that is absent, null or not a boolean counts as an unfinished session, and a
        // record that is not an object does not throw.
        const auto it_c = registro.is_object() ? registro.find("concluido") : registro.end();
        const bool concluido = registro.is_object() && it_c != registro.end() && it_c->is_boolean() &&
                               it_c->get<bool>();
        const char* cor_txt = concluido ? cor::texto_claro : cor::texto_pendente;
        const int cy = y + lh() / 2;
        for (std::size_t j = 0; j < valores.size() && j < xs.size(); ++j) {
            const std::string& v = valores[j];
            const char* cor = v == "\u2713" ? cor::ok : v == "\u2717" ? cor::texto_desativado : cor_txt;
            // Leaves a gap of 12 pixels before the next column, with a minimum of 20: a column of
            // 100 allows 88, and one of 25 allows 20.
            const int largura = std::max(20, (j < _col_px.size() ? _col_px[j] : 30) - 12);
            zona.push_back(_texto(xs[j], cy, _truncar(qs(v), _f_row, largura), _f_row, base::cores::qcor(cor),
                                  Qt::AlignLeft | Qt::AlignVCenter));
        }
        // The handlers keep their own copy of the record because _linhas is replaced by repopular,
        // and a reference into it would then dangle.
        const Registro copia = registro;
        // The download glyph is not put into `zona`, so the loop below does not give it the row's
        // click; it has its own callback.
        _glifos[idx] = _botao(
            w - icon_w() / 2 - 6, cy, QStringLiteral("\u2B07"), QColor(cor::fundo_claro),
            [this, copia] {
                if (_ao_baixar) _ao_baixar(copia);
            },
            QColor(cor::texto_forte), _f_row);
        // The band and every text on it get the same action, so a click on a word selects the row
        // just like a click beside it.
        for (auto* item : zona) _zonas[item] = [this, idx, copia] { _clicar_linha(idx, copia); };
        y += lh();
    }
    return y + 4;
}

// ---- screen --------------------------------------------------------------

TelaHistorico::TelaHistorico(comum::AppTelas* app_, const nlohmann::ordered_json&) : QFrame(app_), app(app_)
{
    setObjectName(QStringLiteral("TelaHistorico"));
    setStyleSheet(QStringLiteral("#TelaHistorico{background:%1;}").arg(css(cor::fundo_janela)));
    setAutoFillBackground(true);
    _sh = app->sh();
    _sw = app->sw();
    _perfil = app->perfil();
    const auto vinculo = app->vinculo();
    // Falls back to an empty object when there is no link or it has another shape, so that
    // _instituicao can search it without a check.
    _vinculo = vinculo && vinculo->is_object() ? nlohmann::json(*vinculo) : nlohmann::json::object();
    // The layout is built from these variables, so they must exist before _criar_layout.
    // Environment and period hold fixed keys that the dropdowns translate, while machine and
    // experiment hold the translated "all" label itself, which is what the filters compare
    // against.
    _var_ambiente = new comum::utils::VarTexto(_perfil == "professor" ? "Todos" : "Pesquisa", this);
    _var_maquina = new comum::utils::VarTexto(t("historico.filtro_todas"), this);
    _var_periodo = new comum::utils::VarTexto("30 dias", this);
    _var_exp = new comum::utils::VarTexto(t("historico.filtro_todos"), this);
    _var_sujeito = new comum::utils::VarTexto({}, this);
    _criar_layout();
    // The first load is deferred, so the constructor returns before any listing starts.
    comum::utils::after(this, 150, [this] { _carregar(); });
    // The Escape handler is given to the application, so it captures that pointer instead of
    // `this` and does not depend on the screen still being there.
    comum::AppTelas* a = app;
    app->bind_escape([a] { a->navegar("experimentos"); });
}

TelaHistorico::~TelaHistorico() = default;

// An empty result means no linked institution, and _carregar then asks for this machine's sessions
// instead.
std::string TelaHistorico::_instituicao() const
{
    const auto it = _vinculo.find("instituicao");
    return it != _vinculo.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void TelaHistorico::_criar_layout()
{
    const int sh = _sh;
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);

    // Header.
    auto* cab = new QFrame(this);
    cab->setObjectName(QStringLiteral("cab"));
    cab->setStyleSheet(QStringLiteral("#cab{background:%1;}").arg(css(cor::fundo_lista)));
    cab->setFixedHeight(std::max(55, sh / 18));
    auto* lc = new QHBoxLayout(cab);
    lc->setContentsMargins(8, 8, 12, 8);
    lc->setSpacing(0);
    auto* voltar = new QPushButton(QStringLiteral("\u2190"), cab);
    voltar->setObjectName(QStringLiteral("btn_voltar"));
    voltar->setFixedSize(std::max(44, sh / 22), std::max(34, sh / 28));
    voltar->setFont(fonte(std::max(16, sh / 50)));
    voltar->setCursor(Qt::PointingHandCursor);
    voltar->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:%1;border:none;border-radius:6px;}"
                                         "QPushButton:hover{background:%2;}")
                              .arg(css(cor::texto_claro), css(cor::botao_claro_hover)));
    comum::AppTelas* a = app;
    connect(voltar, &QPushButton::clicked, this, [a] { a->navegar("experimentos"); });
    lc->addWidget(voltar, 0, Qt::AlignVCenter);
    lc->addSpacing(12);
    lc->addWidget(rotulo(cab, tq("historico.titulo"), fonte(std::max(15, sh / 55), true), cor::texto_claro), 0,
                  Qt::AlignVCenter);
    lc->addStretch(1);
    _layout->addWidget(cab);

    // Filter bar.
    auto* barra = new QFrame(this);
    barra->setObjectName(QStringLiteral("barra"));
    barra->setStyleSheet(QStringLiteral("#barra{background:%1;}").arg(css(cor::fundo_barra)));
    auto* grade = new QGridLayout(barra);
    grade->setContentsMargins(16, 8, 16, 8);
    grade->setHorizontalSpacing(0);
    const QFont f_cap = fonte(std::max(11, sh / 85));
    const QFont f_opt = fonte(std::max(11, sh / 85));
    const int alt = std::max(30, sh / 32);
    const QString estilo_opt = QStringLiteral(
                                   "QComboBox,QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:4px;"
                                   "padding:0 6px;}QComboBox::drop-down{border:none;width:18px;}"
                                   "QComboBox QAbstractItemView{background:%1;color:%2;}")
                                   .arg(css(cor::fundo_elevado), css(cor::texto), css(cor::borda));
    int col = 0;
    auto adicionar = [&](const char* chave, QWidget* w, int largura, const char* nome) {
        w->setObjectName(QString::fromUtf8(nome));
        auto* cap = rotulo(barra, tq(chave), f_cap, cor::texto_suave);
        grade->addWidget(cap, 0, col++, Qt::AlignLeft | Qt::AlignVCenter);
        // The column counter has already moved past the caption, so 1 identifies the first one,
        // which needs no gap on its left.
        cap->setContentsMargins(col == 1 ? 0 : 8, 0, 4, 0);
        w->setFont(f_opt);
        w->setFixedSize(largura, alt);
        w->setStyleSheet(estilo_opt);
        grade->addWidget(w, 0, col++, Qt::AlignLeft | Qt::AlignVCenter);
        // After the second increment, col - 1 is the column of the control itself; the extra 4
        // pixels separate it from the next caption.
        grade->setColumnMinimumWidth(col - 1, largura + 4);
    };
    // Other profiles get no environment menu, so their variable stays at "Pesquisa" and
    // _opt_ambiente is not created here.
    if (_perfil == "professor") {
        _opt_ambiente = new comum::utils::DropdownI18n(barra, {"Todos", "Aula", "Pesquisa"}, "historico.filtro_amb_",
                                                       _var_ambiente,
                                                       [this](const std::string&) { _aplicar_filtros(); });
        adicionar("historico.filtro_ambiente_label", _opt_ambiente, std::max(100, sh / 11), "opt_ambiente");
    }
    _opt_maquina = new MenuValores(barra);
    // The member must be assigned before this call, because _preencher_opcoes compares the combo
    // with _opt_maquina to choose the label for "all".
    _preencher_opcoes(_opt_maquina, _var_maquina, {});
    adicionar("historico.filtro_maquina_label", _opt_maquina, std::max(120, sh / 10), "opt_maquina");
    std::vector<std::string> periodos;
    for (const auto& p : h::_PERIODOS) periodos.push_back(p.first);
    // The period is part of the query, so this menu loads again; the environment menu only filters
    // the rows already in memory.
    _opt_periodo = new comum::utils::DropdownI18n(barra, periodos, "historico.periodo_", _var_periodo,
                                                  [this](const std::string&) { _carregar(); });
    adicionar("historico.filtro_periodo_label", _opt_periodo, std::max(90, sh / 13), "opt_periodo");
    _opt_exp = new MenuValores(barra);
    _preencher_opcoes(_opt_exp, _var_exp, {});
    adicionar("historico.filtro_experimento_label", _opt_exp, std::max(170, sh / 8), "opt_exp");
    _entry_sujeito = new QLineEdit(barra);
    _entry_sujeito->setPlaceholderText(tq("historico.filtro_sujeito_placeholder"));
    // Typing only stores the text. The filter runs on Enter or shortly after a key is released,
    // which is why the event filter is installed below.
    connect(_entry_sujeito, &QLineEdit::textChanged, this,
            [this](const QString& s) { _var_sujeito->set(s.toStdString()); });
    connect(_entry_sujeito, &QLineEdit::returnPressed, this, [this] { _aplicar_filtros(); });
    _entry_sujeito->installEventFilter(this);
    adicionar("historico.filtro_sujeito_label", _entry_sujeito, std::max(130, sh / 10), "entry_sujeito");

    auto botao = [&](const char* chave, int largura, const char* cor, const char* hover, int margem) {
        auto* b = new QPushButton(tq(chave), barra);
        b->setFont(f_opt);
        b->setFixedSize(largura, alt);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(
            comum::estilo::folha("QPushButton{background:%1;color:@texto_sobre_cor;border:none;border-radius:6px;}"
                                 "QPushButton:hover{background:%2;}")
                .arg(css(cor), css(hover)));
        // The grid has no horizontal spacing, so this wrapper carries the button's left margin
        // without changing its fixed size.
        auto* caixa = new QWidget(barra);
        auto* lb = new QHBoxLayout(caixa);
        lb->setContentsMargins(margem, 0, 0, 0);
        lb->addWidget(b);
        grade->addWidget(caixa, 0, col++, Qt::AlignLeft | Qt::AlignVCenter);
        return b;
    };
    auto* lote = botao("historico.baixar_lote", std::max(130, sh / 10), cor::lote, cor::lote_escuro, 14);
    lote->setObjectName(QStringLiteral("btn_lote"));
    connect(lote, &QPushButton::clicked, this, [this] { _baixar_lote(); });
    auto* exportar = botao("historico.exportar_csv", std::max(110, sh / 11), cor::botao, cor::botao_hover_claro, 6);
    exportar->setObjectName(QStringLiteral("btn_exportar"));
    connect(exportar, &QPushButton::clicked, this, [this] { _exportar_csv(); });
    // The empty column after the last button takes the spare width and keeps the filters together
    // on the left.
    grade->setColumnStretch(col, 1);
    _layout->addWidget(barra);

    _tabela = new _TabelaSessoes(
        this, _sh, _calc_col_widths(), [this](const h::Linha& r) { _mostrar_detalhe(r); },
        [this](const h::Linha& r) { _baixar_individual(r); });
    _tabela->setObjectName(QStringLiteral("tabela_sessoes"));
    // The table is the only stretching part of the column, so it gives up the height when the
    // detail strip is added at the bottom.
    _layout->addWidget(_tabela, 1);

    _lbl_rodape = rotulo(this, tq("historico.carregando"), fonte(std::max(11, sh / 88)), cor::texto_dica);
    _lbl_rodape->setContentsMargins(14, 3, 14, 0);
    _layout->addWidget(_lbl_rodape);
    _lbl_aviso = rotulo(this, tq("historico.aviso_remocao"), fonte(std::max(10, sh / 100)), cor::texto_aviso_discreto);
    _lbl_aviso->setContentsMargins(14, 1, 14, 5);
    _layout->addWidget(_lbl_aviso);
}

void TelaHistorico::_preencher_opcoes(QComboBox* combo, comum::utils::VarTexto* var,
                                      const std::vector<std::string>& valores)
{
    const std::string todos = combo == _opt_maquina ? t("historico.filtro_todas") : t("historico.filtro_todos");
    // Signals are blocked so that emptying and refilling the menu is not seen by listeners as a
    // change of choice.
    combo->blockSignals(true);
    combo->clear();
    combo->addItem(qs(todos));
    for (const auto& v : valores) combo->addItem(qs(v));
    // A chosen value that is not among the new rows goes back to "all". Otherwise the table would
    // stay filtered by a value the menu no longer offers.
    if (std::find(valores.begin(), valores.end(), var->get()) == valores.end() && var->get() != todos) var->set(todos);
    combo->setCurrentText(qs(var->get()));
    combo->blockSignals(false);
    // The menu is filled again after each load. Without this the connections would pile up, and
    // after three fills one choice would filter three times.
    combo->disconnect(this);
    connect(combo, &QComboBox::textActivated, this, [this, var](const QString& v) {
        var->set(v.toStdString());
        _aplicar_filtros();
    });
}

bool TelaHistorico::eventFilter(QObject* obj, QEvent* ev)
{
    // Earlier passes stay scheduled: each key release re-filters once.
    if (obj == _entry_sujeito && ev->type() == QEvent::KeyRelease)
        comum::utils::after(this, 250, [this] { _aplicar_filtros(); });
    // The event is passed on, so the field still handles the key itself.
    return QFrame::eventFilter(obj, ev);
}

std::vector<int> TelaHistorico::_calc_col_widths() const { return h::calc_col_widths(_sw); }

// Runs a modal dialog and afterwards brings the window forward again, whether the dialog returns
// or throws. The result of `fn` is returned unchanged and an exception reaches the caller.
std::string TelaHistorico::_dialogo(const std::function<std::string()>& fn, QWidget* janela)
{
    QWidget* alvo = janela ? janela : static_cast<QWidget*>(app);
    // The window may be destroyed while the dialog is open or during the delay after it, so both
    // lambdas test this guard before touching it.
    QPointer<QWidget> guarda(alvo);
    // A widget that has grabbed the keyboard would keep the keys from reaching the dialog.
    alvo->releaseKeyboard();
    auto restaurar = [guarda] {
        if (!guarda) return;
        comum::utils::after(guarda, 100, [guarda] {
            if (!guarda) return;
            guarda->raise();
            guarda->activateWindow();
        });
    };
    std::string r;
    try {
        r = fn();
    } catch (...) {
        restaurar();
        throw;
    }
    restaurar();
    return r;
}

// ---- loading and filtering -------------------------------------------------

void TelaHistorico::_carregar()
{
    _lbl_rodape->setText(tq("historico.carregando"));
    // The old rows go at once, so the previous period is not on display under the loading text.
    _tabela->limpar();
    _tabela->definir_vazio(tq(_chave_lista_vazia()));
    const int dias = h::dias_do_periodo(_var_periodo->get());
    const std::string inst = _instituicao();
    std::string mid;
    // Without a machine id the load goes on with an empty one. With an institution it makes no
    // difference, since the id is then not sent.
    try {
        mid = instituicao::maquina::obter_machine_id();
    } catch (...) {
        mid.clear();
    }
    // Professors ask for every environment and narrow it in memory with their menu; other profiles
    // ask for research sessions alone.
    const std::string amb = _perfil == "professor" ? "" : "pesquisa";
    // If the period changes twice quickly, the loads get, say, 4 and 5. When the answer to 4
    // arrives last it no longer equals _geracao and is ignored, so slow queries cannot overwrite
    // newer rows.
    const unsigned geracao = ++_geracao;
    // The screen may close while the query runs, so the worker holds a guarded pointer and takes
    // the other values as copies instead of reading members.
    QPointer<TelaHistorico> eu(this);
    auto listar = listar_fn;
    executar_fn([eu, geracao, listar, dias, inst, mid, amb] {
        try {
            // The two search keys exclude each other: the machine id is sent only when there is no
            // institution, so a linked institution is not narrowed to this computer.
            auto rows = listar(inst, inst.empty() ? mid : std::string(), amb, dias);
            comum::entregar(eu, [eu, geracao, rows = std::move(rows)] {
                if (eu && eu->_geracao == geracao) eu->_exibir_dados(rows);
            });
        } catch (const std::exception& e) {
            const std::string erro = base::texto_do_erro(e, base::log_de_modulo("HISTORICO"), "listar o historico");
            // A failure passes the same generation test as a result, so an old error cannot wipe
            // the rows of a newer load.
            comum::entregar(eu, [eu, geracao, erro] {
                if (eu && eu->_geracao == geracao) eu->_falha_ao_carregar(erro);
            });
        }
    });
}

void TelaHistorico::_falha_ao_carregar(const std::string& erro)
{
    // The rows of the previous period must not come back (at the next filter
    // change, in an export or a batch) as if they were this period's.
    _dados.clear();
    _dados_filtrados.clear();
    if (_painel_detalhe) {
        _painel_detalhe->hide();
        _painel_detalhe->deleteLater();
        _painel_detalhe = nullptr;
    }
    // The table was already emptied by _carregar, so only the footer has to change.
    _lbl_rodape->setText(tq("historico.erro_ao_carregar", {{"erro", erro}}));
}

void TelaHistorico::_exibir_dados(const std::vector<h::Linha>& rows)
{
    _dados = rows;
    // Both menus are filled from the whole period before filtering, because filling can reset a
    // variable that _aplicar_filtros reads next.
    _preencher_opcoes(_opt_maquina, _var_maquina, h::escolhas_maquina(_dados));
    _preencher_opcoes(_opt_exp, _var_exp, h::escolhas_experimento(_dados));
    _aplicar_filtros();
}

void TelaHistorico::_aplicar_filtros()
{
    // The two translated "all" labels go along so that the filter can tell them from a real
    // machine or experiment name.
    h::Filtros f{_var_ambiente->get(), _var_maquina->get(),         _var_exp->get(),
                 _var_sujeito->get(),  t("historico.filtro_todas"), t("historico.filtro_todos")};
    // Starts from the full period each time, so loosening a filter brings rows back without
    // another query.
    _dados_filtrados = h::aplicar_filtros(_dados, f);
    _renderizar_linhas();
}

void TelaHistorico::_renderizar_linhas()
{
    // The strip may describe a session that has just been filtered out, and the table drops its
    // selection too. It is hidden at once because deleteLater acts only when control returns to
    // the event loop.
    if (_painel_detalhe) {
        _painel_detalhe->deleteLater();
        _painel_detalhe->hide();
        _painel_detalhe = nullptr;
    }
    std::vector<_TabelaSessoes::LinhaTabela> linhas;
    // Each line carries the full record beside its cell texts, since the detail strip and the
    // download need fields the columns do not show.
    for (const auto& r : _dados_filtrados) linhas.emplace_back(h::celulas(r), r);
    _tabela->repopular(std::move(linhas));
    const std::size_t n = _dados_filtrados.size();
    if (n != 0) {
        _lbl_rodape->setText(
            tq(n == 1 ? "historico.sessoes_encontradas_singular" : "historico.sessoes_encontradas_plural", {{"n", n}}));
    } else {
        // Tells an empty period from filters that match nothing: with 12 sessions loaded and none
        // matching, the footer adds the total of 12; with none loaded it adds nothing.
        const std::string sufixo = _dados.empty() ? std::string()
                                                  : t("historico.de_total_no_periodo", {{"total", _dados.size()}});
        _lbl_rodape->setText(tq("historico.zero_sessoes", {{"sufixo", sufixo}}));
    }
}

// ---- detail strip --------------------------------------------------------

void TelaHistorico::_mostrar_detalhe(const h::Linha& row)
{
    // One strip exists at a time, and a new selection replaces it. The pointer is overwritten at
    // the end of the method.
    if (_painel_detalhe) {
        _painel_detalhe->hide();
        _painel_detalhe->deleteLater();
    }
    const int sh = _sh;
    const QFont f_tit = fonte(std::max(12, sh / 75), true);
    const QFont f_corpo = fonte(std::max(11, sh / 85));
    // The key is checked first because reading an absent key from a const JSON object is
    // undefined. A key that is present with null returns null and not the default, so the uses
    // below still check the type.
    auto val = [&row](const char* k, const nlohmann::json& padrao) {
        return row.is_object() && row.contains(k) ? row[k] : padrao;
    };
    const auto exp = val("experimento_nome", "\u2014");
    const auto suj = val("sujeito", "");
    // A subject that is absent, empty or not text appears as a dash, so the first line keeps its
    // three parts.
    const std::string suj_txt = suj.is_string() && !suj.get<std::string>().empty() ? suj.get<std::string>() : "\u2014";
    const std::string l1 = (exp.is_string() ? exp.get<std::string>() : exp.dump()) + "  \u2014  " + suj_txt +
                           "  \u2014  " + h::_fmt_data(val("iniciado_em", ""));
    const auto amb = val("ambiente", nullptr);
    // Only "aula" selects the class label; any other value, or none, is shown as research.
    const std::string amb_txt = amb == "aula" ? t("experimentos.ambiente_aula") : t("experimentos.ambiente_pesquisa");
    const std::string l2 = t("historico.detalhe_linha2", {{"maquina", h::label_maquina(row)},
                                                          {"ambiente", amb_txt},
                                                          {"duracao", h::_fmt_dur(val("duracao_segundos", nullptr))}});
    const auto conc = val("concluido", false);
    const bool concluido = conc.is_boolean() && conc.get<bool>();
    const std::string l3 = t("historico.detalhe_linha3",
                             {{"respostas", val("total_respostas", 0)},
                              {"erros", val("total_erros", 0)},
                              {"reforcos", val("total_reforcos", 0)},
                              {"fase_final", val("fase_final", 1)},
                              {"total_fases", val("total_fases", 1)},
                              {"status", t(concluido ? "historico.col_concluido" : "historico.status_interrompido")}});

    auto* painel = new QFrame(this);
    painel->setObjectName(QStringLiteral("painel_detalhe"));
    painel->setStyleSheet(QStringLiteral("#painel_detalhe{background:%1;}").arg(css(cor::fundo_cartao)));
    auto* lp = new QHBoxLayout(painel);
    lp->setContentsMargins(16, 8, 16, 8);
    auto* coluna = new QVBoxLayout();
    coluna->setSpacing(0);
    auto* r1 = rotulo(painel, qs(l1), f_tit, cor::texto);
    r1->setObjectName(QStringLiteral("linha1"));
    auto* r2 = rotulo(painel, qs(l2), f_corpo, cor::texto_mudo);
    r2->setObjectName(QStringLiteral("linha2"));
    auto* r3 = rotulo(painel, qs(l3), f_corpo, cor::texto_secundario);
    r3->setObjectName(QStringLiteral("linha3"));
    r3->setContentsMargins(0, 3, 0, 0);
    coluna->addWidget(r1);
    coluna->addWidget(r2);
    coluna->addWidget(r3);
    lp->addLayout(coluna, 1);
    lp->addSpacing(12);
    auto* btn = new QPushButton(tq("historico.baixar_dados"), painel);
    btn->setObjectName(QStringLiteral("btn_baixar_dados"));
    btn->setFont(f_corpo);
    btn->setFixedSize(std::max(120, sh / 12), std::max(30, sh / 30));
    btn->setCursor(Qt::PointingHandCursor);
    btn->setStyleSheet(
        comum::estilo::folha("QPushButton{background:%1;color:@texto_sobre_cor;border:none;border-radius:6px;}"
                             "QPushButton:hover{background:%2;}")
            .arg(css(cor::lote), css(cor::lote_escuro)));
    // The button keeps its own copy, because `row` is a reference that need not last until the
    // click.
    const h::Linha copia = row;
    connect(btn, &QPushButton::clicked, this, [this, copia] { _baixar_individual(copia); });
    lp->addWidget(btn, 0, Qt::AlignVCenter);
    _layout->addWidget(painel);
    _painel_detalhe = painel;
}

// ---- export --------------------------------------------------------------

void TelaHistorico::_exportar_csv()
{
    // The export takes the filtered rows, that is, what the table shows and not the whole period.
    // With nothing to write, the user is told before any dialog opens.
    if (_dados_filtrados.empty()) {
        comum::utils::dialogo_info(app, tq("historico.nenhum_dado_exportar"));
        return;
    }
    const std::string titulo = t("historico.salvar_dados_em");
    std::string caminho = _dialogo([this, titulo] { return salvar_arquivo_fn(app, titulo); });
    if (caminho.empty()) return;
    // The chosen path is UTF-8 text from Qt, and the char8_t string makes the path type read it as
    // such, so accented folder names work whatever the narrow encoding is.
    const auto r =
        h::exportar_csv(std::filesystem::path(std::u8string(caminho.begin(), caminho.end())), _dados_filtrados);
    // The first value tells whether the file was written; the second is the error text shown when
    // it was not.
    if (r.first)
        comum::utils::dialogo_ok(app, QStringLiteral("Exportado:\n") + qs(caminho));
    else
        comum::utils::dialogo_erro(app, QStringLiteral("Erro ao exportar:\n") + qs(r.second));
}

}  // namespace veltramond::telas::historico

#include "moc_tela_historico.cpp"
