// The picture gallery's panel: sizes, widget tree, columns, sidebar, strip
// and the ordered choice; the selection window.
#include "telas/galerias/galeria_estimulos.h"

#include <cmath>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "telas/galerias/modulo.h"
#include "telas/galerias/corpo_galeria.h"
#include "telas/galerias/dialogos.h"
#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/comum/utils.h"
#include "telas/comum/widgets_scroll.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::galerias {

using base::i18n::tq;
using comum::estilo::css_botao;
using comum::estilo::css_rotulo;
using comum::estilo::hex;

namespace {
int R(double x) { return static_cast<int>(std::nearbyint(x)); }  // ties to even
fs::path caminho(const std::string& s) { return fs::path(std::u8string(s.begin(), s.end())); }
// The error_code overload does not throw on a file system error: a path that cannot be examined
// counts as no file.
bool eh_arquivo(const std::string& s)
{
    std::error_code ec;
    return fs::is_regular_file(caminho(s), ec);
}
}  // namespace

// Order matters here: the sizes, the folder error and the current subfolder must be set before
// _construir, which reads them while it builds the widgets.
GaleriaEstimulos::GaleriaEstimulos(QWidget* parent, std::vector<std::string> estimulos_salvos, int font_label,
                                   int font_ajuda, int /*btn_h*/, int sh, int sw, bool mostrar_faixa, AoMudar on_change,
                                   std::optional<MapaUso> uso_figuras)
    : QFrame(parent), _on_change(std::move(on_change)), _mostrar_faixa(mostrar_faixa)
{
    setObjectName(QStringLiteral("GaleriaEstimulos"));
    setStyleSheet(
        QStringLiteral("#GaleriaEstimulos { background:%1; border-radius:8px; }").arg(css(cor::fundo_cartao_interno)));
    _uso_figuras = uso_figuras ? std::move(uso_figuras) : ler_uso();
    _font_label = font_label;
    _font_ajuda = font_ajuda;
    _sh = sh;
    // One scale for the whole panel, taken from the tighter screen side against 1366×768, each
    // size with its own floor. At 1366×768 e is 1 and the thumbnail 120; at 683×384 e is 0.5, and
    // 60 is raised to 70.
    const double e = std::min(sw / 1366.0, sh / 768.0);
    const int t = std::max(70, R(120 * e));
    TAM_THUMB = QSize(t, t);
    _tam_faixa = std::max(55, R(90 * e));
    _alt_grid = std::max(150, R(280 * e));
    _btn_barra_h = std::max(18, R(28 * e));
    _sidebar_w = std::max(70, R(110 * e));
    // Saved paths that no longer name a regular file are dropped, so the ones after them move up a
    // number.
    for (const auto& p : estimulos_salvos)
        if (eh_arquivo(p)) _estimulos.push_back(p);
    // A text here means the folder is not usable for writing: _construir shows the read-only badge
    // and _somente_leitura_pasta refuses with it. The panel itself still opens.
    _erro_pasta = _preparar_pastas(PASTA_FIGURAS(), LIXEIRA_FIGURAS);
    const auto subs = _listar_subpastas();
    // The empty string stands for the root folder, which is shown when there are no subfolders.
    _subpasta_atual = subs.empty() ? std::string() : subs.front();
    _construir();
    // The first build, unless the column count or a folder choice made one
    // already: a second would start the whole pass again.
    QTimer::singleShot(300, this, [this] {
        if (_galeria_token == 0) _atualizar_galeria();
    });
}

GaleriaEstimulos::~GaleriaEstimulos() = default;

// Builds from top to bottom: button bar, legend, folder and grid body, strip of chosen pictures.
// It leaves the grid and the strip empty; _atualizar_galeria is started later by the timers, once
// there is a width to measure.
void GaleriaEstimulos::_construir()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    const int fa = _font_ajuda;

    auto* barra = new QFrame(this);
    barra->setStyleSheet(QStringLiteral("QFrame { background:%1; }").arg(css(cor::fundo_item)));
    auto* lb = new QHBoxLayout(barra);
    lb->setContentsMargins(10, 6, 8, 6);
    auto* titulo = new QLabel(tq("editor.fig_disponiveis"), barra);
    titulo->setStyleSheet(css_rotulo(cor::texto_mudo, fa));
    lb->addWidget(titulo);
    if (!_erro_pasta.empty()) {
        auto* badge = new QLabel(tq("editor.somente_leitura_badge"), barra);
        badge->setStyleSheet(css_rotulo(cor::creme, fa, true, cor::vinho, 5) +
                             QStringLiteral("QLabel{padding:0 8px;}"));
        lb->addWidget(badge);
    }
    lb->addStretch();
    // The corner radius follows the scaled height: 28 gives 7, the floor of 18 gives 4.
    const int h = _btn_barra_h, raio = h / 4;
    auto* b_atual = botao(barra, tq("editor.atualizar"), cor::botao, cor::botao_claro_hover, cor::texto_sobre_cor,
                          std::max(80, _sh / 12), h, raio, fa);
    _btn_lixeira_barra = botao(barra, tq("editor.lixeira_fig"), cor::botao, cor::perigo, cor::texto_sobre_cor,
                               std::max(70, _sh / 14), h, raio, fa);
    auto* b_sub = botao(barra, tq("editor.nova_subpasta"), cor::botao_claro, cor::hover_neutro, cor::texto_sobre_cor,
                        std::max(90, _sh / 10), h, raio, fa);
    auto* b_imp = botao(barra, tq("editor.importar_fig"), cor::acao, cor::acao_escura, cor::texto_sobre_cor,
                        std::max(110, _sh / 8), h, raio, fa);
    b_atual->setObjectName(QStringLiteral("btn_atualizar"));
    b_sub->setObjectName(QStringLiteral("btn_nova_subpasta"));
    b_imp->setObjectName(QStringLiteral("btn_importar"));
    _btn_lixeira_barra->setObjectName(QStringLiteral("btn_lixeira"));
    for (auto* b : {b_atual, _btn_lixeira_barra, b_sub, b_imp}) lb->addWidget(b);
    connect(b_atual, &QPushButton::clicked, this, [this] { _atualizar_forcado(); });
    connect(_btn_lixeira_barra, &QPushButton::clicked, this,
            [this] { _selecionar_subpasta(std::string(LIXEIRA_FIGURAS)); });
    connect(b_sub, &QPushButton::clicked, this, [this] { _nova_subpasta(); });
    connect(b_imp, &QPushButton::clicked, this, [this] { _importar(); });
    raiz->addWidget(barra);

    auto* legenda = new QFrame(this);
    legenda->setStyleSheet(QStringLiteral("QFrame { background:%1; }").arg(css(cor::fundo_pagina)));
    auto* ll = new QHBoxLayout(legenda);
    ll->setContentsMargins(10, 3, 8, 3);
    auto* lt = new QLabel(tq("editor.legenda") + QStringLiteral(":"), legenda);
    lt->setStyleSheet(css_rotulo(cor::texto_apagado, fa));
    ll->addWidget(lt);
    ll->addSpacing(8);
    // The parameter `cor` does not hide the namespace alias: a name before :: is looked up among
    // namespaces and types, so cor::texto still works, while a bare `cor` is the chip's
    // background.
    auto item = [&](const QString& simbolo, const char* cor, const char* chave) {
        auto* chip = new QLabel(simbolo, legenda);
        chip->setAlignment(Qt::AlignCenter);
        chip->setFixedSize(18, 18);
        chip->setStyleSheet(css_rotulo(cor::texto_sobre_cor, std::max(9, fa - 1), true, cor, 5));
        ll->addWidget(chip);
        ll->addSpacing(5);
        auto* txt = new QLabel(tq(chave), legenda);
        txt->setStyleSheet(css_rotulo(cor::texto_secundario, fa));
        ll->addWidget(txt);
        ll->addSpacing(16);
    };
    item(QStringLiteral("\U0001F512"), cor::ouro, "editor.legenda_protegida");
    item(QStringLiteral("\u25CF"), cor::ouro_em_uso, "editor.legenda_em_uso");
    ll->addStretch();
    raiz->addWidget(legenda);

    _corpo = new CorpoGaleria(this, _sidebar_w, _alt_grid, _sh, fa);
    // Set before the first folder list is made. The value is the subfolder name itself, the empty
    // string for the root or LIXEIRA_FIGURAS for the bin.
    _corpo->ao_escolher = [this](const std::string& valor) { _selecionar_subpasta(valor); };
    _area_grid = _corpo->area();
    // The grid grows down and to the right from its top-left corner and
    // paints nothing that depends on its size: when the content is resized
    // (rows added or taken by a column change, a new folder) only the part
    // newly shown is painted, not the whole view again.
    _area_grid->conteudo()->setAttribute(Qt::WA_StaticContents);
    _grade = new QWidget(_area_grid->conteudo());
    _grade->setStyleSheet(_css_grade());
    _layout_grade = new QGridLayout(_grade);
    _layout_grade->setContentsMargins(4, 4, 4, 4);
    _layout_grade->setSpacing(0);
    _layout_grade->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    _grade_figuras = new QWidget(_grade);
    _grade_figuras->hide();
    if (auto* l = _area_grid->conteudo()->layout()) l->addWidget(_grade);
    raiz->addWidget(_corpo, 1);

    _faixa = new QFrame(this);
    _faixa->setStyleSheet(QStringLiteral("QFrame { background:%1; }").arg(css(cor::fundo_item)));
    auto* lf = new QHBoxLayout(_faixa);
    lf->setContentsMargins(10, 4, 4, 4);
    auto* tf = new QLabel(tq("editor.estimulos_sel"), _faixa);
    tf->setStyleSheet(css_rotulo(cor::texto_mudo, _font_label, true));
    lf->addWidget(tf, 0, Qt::AlignVCenter);
    _frame_selecionados = new QWidget(_faixa);
    _layout_sel = new QGridLayout(_frame_selecionados);
    _layout_sel->setContentsMargins(4, 0, 4, 0);
    _layout_sel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lf->addWidget(_frame_selecionados, 1);
    raiz->addWidget(_faixa);
    // The strip is built even when it is not wanted, so _atualizar_faixa can fill it without
    // checking.
    _faixa->setVisible(_mostrar_faixa);

    // Dragging a window edge sends many resizes; the columns are worked out once, 120 ms after the
    // last.
    _job_recalc_cols = new QTimer(this);
    _job_recalc_cols->setSingleShot(true);
    _job_recalc_cols->setInterval(120);
    connect(_job_recalc_cols, &QTimer::timeout, this, [this] { _recalcular_colunas_impl(); });
    // The viewport is watched, not this panel, because its width is what the grid really gets,
    // without the scroll bar and folder column.
    _area_grid->viewport()->installEventFilter(this);
    // 80 ms plus the 120 ms wait is 200 ms, ahead of the constructor's 300 ms timer, so the first
    // build normally starts with the right column count.
    QTimer::singleShot(80, this, [this] { _recalcular_colunas(); });
}

// Starting a running timer begins its wait again, which is what joins a burst of resizes into one
// pass.
void GaleriaEstimulos::_recalcular_colunas() { _job_recalc_cols->start(); }

// Counts in device pixels. With 120-pixel thumbnails and s = 1 a cell takes 130 + 8 = 138, so a
// width of 1000 holds 7. At s = 1.5 the cell is 195 + 8 = 203 and the same view is 1500 wide,
// again 7. There are at least 2 columns, even if they do not fit.
void GaleriaEstimulos::_recalcular_colunas_impl()
{
    const qreal s = window() && window()->windowHandle() ? window()->windowHandle()->devicePixelRatio() : 1.0;
    const int W = static_cast<int>(_area_grid->viewport()->width() * s);
    if (W < 50) {
        // Too narrow to have been laid out yet: it tries again until the view has a real width.
        // _last_larg is left alone, so the retry is not taken for a repeat.
        QTimer::singleShot(150, this, [this] { _recalcular_colunas_impl(); });
        return;
    }
    const int k = R((TAM_THUMB.width() + 10) * s) + 8;
    const int n = std::max(2, W / k);
    if (W == _last_larg) return;
    _last_larg = W;
    // A new width that holds the same number of columns needs no rebuild; the cells keep their
    // size and place.
    if (n != COLS_GRID) {
        COLS_GRID = n;
        _atualizar_galeria();
    }
}

// It just observes: the event goes on to the base class and the viewport still handles its resize.
bool GaleriaEstimulos::eventFilter(QObject* obj, QEvent* ev)
{
    if (_area_grid && obj == _area_grid->viewport() && ev->type() == QEvent::Resize) _recalcular_colunas();
    return QFrame::eventFilter(obj, ev);
}

std::vector<std::string> GaleriaEstimulos::_listar_subpastas() const
{
    return listar_subpastas(PASTA_FIGURAS(), LIXEIRA_FIGURAS);
}

// The bin is reached like a subfolder, by its name under the figures folder. File listing and full
// paths both start here, so changing _subpasta_atual redirects them together.
fs::path GaleriaEstimulos::_pasta_atual() const
{
    return _subpasta_atual.empty() ? PASTA_FIGURAS() : PASTA_FIGURAS() / caminho(_subpasta_atual);
}

std::vector<std::string> GaleriaEstimulos::_arquivos_pasta() const { return arquivos_imagem(_pasta_atual()); }

fs::path GaleriaEstimulos::_caminho_completo(const std::string& arquivo) const
{
    return _pasta_atual() / caminho(arquivo);
}

// Three groups: subfolders, root, bin. The values must be the strings _subpasta_atual can hold,
// since the mark is found by comparing them.
void GaleriaEstimulos::_atualizar_sidebar()
{
    std::vector<CorpoGaleria::Entrada> subpastas;
    for (const auto& nome : _listar_subpastas()) subpastas.push_back({QString::fromStdString(nome), nome});
    _corpo->mostrar_pastas({subpastas,
                            {{tq("editor.raiz"), std::string()}},
                            {{tq("editor.lixeira_fig"), std::string(LIXEIRA_FIGURAS), true}}},
                           _subpasta_atual);
    const int fa = _font_ajuda;
    const bool na_lixeira = _subpasta_atual == LIXEIRA_FIGURAS;
    // The bar button is restyled when the view enters or leaves the bin, not on each refresh. The
    // early return must stay after mostrar_pastas, or the folder mark would stop following the
    // choice.
    if (_lixeira_marcada == na_lixeira) return;
    _lixeira_marcada = na_lixeira;
    const int h = _btn_barra_h;
    _btn_lixeira_barra->setStyleSheet(na_lixeira
                                          ? css_botao(cor::perigo, cor::perigo_escuro, cor::texto_sobre_cor, h / 4, fa)
                                          : css_botao(cor::botao, cor::perigo, cor::texto_sobre_cor, h / 4, fa));
}

// Takes the name as given, with no check that the folder exists, and rebuilds even if it is
// already the current one.
void GaleriaEstimulos::_selecionar_subpasta(const std::string& nome)
{
    _subpasta_atual = nome;
    _atualizar_galeria();
}

void GaleriaEstimulos::_atualizar_forcado()
{
    // The thumbnails are forgotten before the rebuild, never after, or the new pass could show the
    // old pictures again.
    _img_refs_small.clear();
    _CACHE_THUMBS().limpar();
    _esquecer_thumbs();  // files may have changed under the same names
    _atualizar_galeria();
}

// The number is the position in _estimulos counted from 1, and nullopt means not chosen. It is
// worked out afresh on each call, so removals need no renumbering.
std::optional<int> GaleriaEstimulos::_numero_estimulo(const std::string& c) const
{
    const auto it = std::find(_estimulos.begin(), _estimulos.end(), c);
    if (it == _estimulos.end()) return std::nullopt;
    return static_cast<int>(it - _estimulos.begin()) + 1;
}

std::vector<std::string> GaleriaEstimulos::get_estimulos() const { return _estimulos; }

// Replaces the choice without calling _on_change, unlike _toggle: the caller already knows the new
// list. The order given is the order kept, and MAX_ESTIM is not applied here.
void GaleriaEstimulos::set_estimulos(const std::vector<std::string>& estimulos)
{
    _estimulos.clear();
    for (const auto& p : estimulos)
        if (eh_arquivo(p)) _estimulos.push_back(p);
    _atualizar_galeria();
}

// Adds the picture at the end or takes it out, then updates its number in the grid, the strip and
// the listener, in that order. With A, B, C chosen, removing A makes B 1 and C 2. `afetados` was
// copied before the erase, so A is in it too and loses its number.
void GaleriaEstimulos::_toggle(const std::string& c)
{
    // Only the chosen pictures' numbers can change: restyle those, not the grid.
    std::vector<std::string> afetados = _estimulos;
    const auto it = std::find(_estimulos.begin(), _estimulos.end(), c);
    if (it != _estimulos.end()) {
        _estimulos.erase(it);
    } else {
        // At the limit the click does nothing: no restyling and no call to _on_change. Removing is
        // still possible, as that branch comes first.
        if (static_cast<int>(_estimulos.size()) >= MAX_ESTIM) return;
        _estimulos.push_back(c);
        afetados.push_back(c);
    }
    // A chosen picture may lie in another folder and have no button in the grid now; such paths
    // are skipped.
    for (const auto& p : afetados)
        if (const auto b = _botoes_thumb.find(p); b != _botoes_thumb.end() && b->second)
            _estilizar_botao(b->second, _numero_estimulo(p));
    _atualizar_faixa();
    // The listener gets a copy, so it may keep or change the list without touching the gallery's
    // own.
    if (_on_change) _on_change(std::vector<std::string>(_estimulos));
}

void GaleriaEstimulos::_atualizar_faixa()
{
    while (auto* item = _layout_sel->takeAt(0)) {
        // The click being handled may come from a remove button in this strip, through _toggle.
        // Deleting it at once would destroy the sender and the path its handler holds.
        if (auto* w = item->widget()) w->deleteLater();
        delete item;
    }
    const int fa = _font_ajuda;
    if (_estimulos.empty()) {
        auto* dica = new QLabel(tq("editor.clique_para_estimulos"), _frame_selecionados);
        dica->setStyleSheet(css_rotulo(cor::texto_dica, fa) + QStringLiteral("QLabel{padding:8px 10px;}"));
        _layout_sel->addWidget(dica, 0, 0);
        return;
    }
    for (std::size_t i = 0; i < _estimulos.size(); ++i) {
        const std::string c = _estimulos[i];
        auto* item = new QFrame(_frame_selecionados);
        item->setObjectName(QStringLiteral("item_sel"));
        item->setStyleSheet(
            QStringLiteral("#item_sel { background:%1; border-radius:6px; }").arg(css(cor::botao_discreto)));
        auto* l = new QVBoxLayout(item);
        l->setContentsMargins(4, 4, 4, 4);
        l->setSpacing(2);
        auto* x = botao(item, QStringLiteral("\u2715"), cor::botao_claro, cor::vinho, cor::texto_suave,
                        TAM_THUMB.width() + 8, 16, 4, std::max(8, fa - 2));
        x->setObjectName(QStringLiteral("btn_tirar"));
        // The path is copied into the handler, since removing a picture shifts the elements of
        // _estimulos while the handler is still running.
        connect(x, &QPushButton::clicked, this, [this, c] { _toggle(c); });
        l->addWidget(x, 0, Qt::AlignHCenter);
        auto* img = new QLabel(item);
        img->setPixmap(_thumb_small(c, img));
        img->setAlignment(Qt::AlignCenter);
        l->addWidget(img, 0, Qt::AlignHCenter);
        // i + 1 is the number _numero_estimulo gives the same picture, so strip and grid agree.
        auto* num = new QLabel(QStringLiteral("E%1").arg(i + 1), item);
        num->setStyleSheet(css_rotulo(cor::ouro, fa, true));
        l->addWidget(num, 0, Qt::AlignHCenter);
        // Five to a row: the eighth picture (i = 7) goes to row 1, column 2.
        _layout_sel->addWidget(item, static_cast<int>(i / 5), static_cast<int>(i % 5));
    }
}

// A widget holding the mouse would keep taking the clicks meant for the dialog, so the grab is
// released first. It is not given back afterwards.
void GaleriaEstimulos::_dialogo(const std::function<void()>& fn)
{
    QWidget* grab = QWidget::mouseGrabber();
    if (grab) grab->releaseMouse();
    fn();
}

// Both a test and a message: true means the user has been told and the caller should stop. With no
// folder error it returns false and shows nothing.
bool GaleriaEstimulos::_somente_leitura_pasta()
{
    if (_erro_pasta.empty()) return false;
    const auto u = PASTA_FIGURAS().u8string();
    comum::utils::dialogo_erro(this, tq("editor.pasta_sem_escrita",
                                        {{"pasta", std::string(u.begin(), u.end())}, {"erro", _erro_pasta}}));
    return true;
}

// ---- selection window ----

TelaGaleriaEstimulos::TelaGaleriaEstimulos(QWidget* master, const std::vector<std::string>& estimulos_atuais, int sh,
                                           int sw, int font_label, int font_ajuda, int btn_h,
                                           std::function<void(std::vector<std::string>)> on_confirmar)
    : QDialog(master), _on_confirmar(std::move(on_confirmar))
{
    // close() also deletes the dialog, so it must be created with new and its pointer not used
    // after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    // Three quarters of the screen, with a floor of 720×520 and a 60-pixel margin that wins over
    // the floor. 1366×768 gives 1024×576 at (171, 96); 800×600 gives 720×520.
    const int w = std::min(sw - 60, std::max(720, sw * 3 / 4));
    const int h = std::min(sh - 60, std::max(520, sh * 3 / 4));
    setGeometry((sw - w) / 2, (sh - h) / 2, w, h);
    setWindowTitle(tq("editor.selecionar_estimulos_titulo"));
    setWindowModality(Qt::ApplicationModal);
    setStyleSheet(QStringLiteral("QDialog { background:%1; }").arg(css(cor::fundo_painel)));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(8, 8, 8, 8);
    // The gallery works on its own copy of the choice, so cancelling has nothing to undo.
    _galeria = new GaleriaEstimulos(this, estimulos_atuais, font_label, font_ajuda, btn_h, sh, sw);
    lay->addWidget(_galeria, 1);
    auto* rodape = new QHBoxLayout;
    auto* cancelar = botao(this, tq("comum.cancelar"), cor::botao, cor::botao_hover, cor::texto_sobre_cor,
                           std::max(120, sh / 8), btn_h, btn_h / 4, font_label);
    auto* confirmar = botao(this, tq("comum.confirmar"), cor::marca, cor::marca_clara, cor::texto_sobre_cor,
                            std::max(140, sh / 7), btn_h, btn_h / 4, font_label);
    rodape->addWidget(cancelar);
    rodape->addStretch();
    rodape->addWidget(confirmar);
    lay->addLayout(rodape);
    cancelar->setObjectName(QStringLiteral("btn_cancelar"));
    confirmar->setObjectName(QStringLiteral("btn_confirmar"));
    // Cancelling closes without calling _on_confirmar; the caller hears nothing.
    connect(cancelar, &QPushButton::clicked, this, &QDialog::close);
    connect(confirmar, &QPushButton::clicked, this, [this] { _confirmar(); });
}

// The choice and the callback are moved to locals first, because close() sets off the deletion of
// this dialog and its gallery. The callback runs after the window has closed, so it may open
// another one, and nothing after close() may touch a member.
void TelaGaleriaEstimulos::_confirmar()
{
    auto escolha = _galeria->get_estimulos();
    auto cb = _on_confirmar;
    close();
    if (cb) cb(std::move(escolha));
}

}  // namespace veltramond::telas::galerias

#include "moc_galeria_estimulos.cpp"
