// The picture gallery's grid: cells reused by position and built in small
// batches, thumbnails decoded on the two workers, protection badges, and the
// trash view.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "telas/comum/em_fundo.h"
#include "telas/galerias/modulo.h"
#include "telas/galerias/caminhos_utf8.h"
#include "telas/galerias/dialogos.h"
#include "telas/galerias/galeria_estimulos.h"
#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/comum/utils.h"
#include "telas/comum/widgets_scroll.h"

namespace cor = veltramond::telas::comum::estilo::cor;

using veltramond::telas::comum::estilo::folha;

namespace veltramond::telas::galerias {

using base::i18n::tq;
using comum::estilo::hex;

namespace {
const char* PROP_CAMINHO = "_caminho_thumb";
const char* PROP_COM_THUMB = "_com_thumb";  // shows its decoded thumbnail
const char* PROP_MTIME = "_mtime_thumb";    // of the file that thumbnail came from

QString cortar_nome(const std::string& nome, int n)
{
    const QString q = QString::fromStdString(nome);
    const auto cps = q.toUcs4();
    if (cps.size() <= n) return q;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.constData()), n) + QStringLiteral("\u2026");
}
void repolir(QWidget* w)
{
    w->style()->unpolish(w);
    w->style()->polish(w);
}
}  // namespace

// One sheet for every cell: a style sheet per widget would be parsed again
// for each of a thousand cells and stall the interface thread.
QString GaleriaEstimulos::_css_grade() const
{
    const int h = std::max(18, _sh / 54), fp = std::max(8, _font_ajuda - 2), fb = std::max(9, _font_ajuda - 1);
    return folha(
               "QToolButton#thumb { background:%1; color:@texto_sobre_cor; border:none; border-radius:8px; "
               "font-size:%5px; "
               "font-weight:bold; }"
               "QToolButton#thumb:hover { background:%2; }"
               "QToolButton#thumb[sel=\"true\"] { background:@acao; }"
               "QToolButton#thumb[sel=\"true\"]:hover { background:@acao_clara; }"
               "QToolButton#lixo { background:%3; border:none; border-radius:8px; }"
               "QLabel#nome { color:%4; font-size:%5px; background:transparent; }"
               "QLabel#nome_lixo { color:%4; font-size:%6px; background:transparent; }"
               "QLabel#vazio { color:%7; font-size:%5px; padding:20px; background:transparent; }"
               "QPushButton#mov, QPushButton#del, QPushButton#perm { background:%8; color:%4; border:none; "
               "border-radius:%9px; font-size:%6px; }"
               "QPushButton#restaurar { background:%10; color:@texto_sobre_cor; border:none; border-radius:%9px; "
               "font-size:%6px; }"
               "QPushButton#mov:hover, QPushButton#restaurar:hover { background:@acao; }"
               "QPushButton#del:hover, QPushButton#perm:hover { background:@perigo; }"
               "QPushButton#mov[protegida=\"true\"] { background:%3; color:@ouro; }"
               "QPushButton#mov[protegida=\"true\"]:hover { background:%1; }"
               "QLabel#badge_trava, QLabel#badge_uso { color:@texto_sobre_cor; border-radius:6px; font-size:%11px; "
               "font-weight:bold; }"
               "QLabel#badge_trava { background:@ouro; } QLabel#badge_uso { background:@ouro_em_uso; }")
        .arg(css(cor::fundo_destaque), css(cor::botao_discreto_hover), css(cor::fundo_item), css(cor::texto_apagado))
        .arg(_font_ajuda)
        .arg(fp)
        .arg(css(cor::texto_dica), css(cor::fundo_elevado))
        .arg(h / 4)
        .arg(css(cor::botao))
        .arg(fb);
}

QImage GaleriaEstimulos::_fit_square(const QImage& img, QSize tamanho)
{
    QImage rgb = img.convertToFormat(QImage::Format_RGB888);
    if (rgb.width() > tamanho.width() || rgb.height() > tamanho.height())
        rgb = rgb.scaled(tamanho, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage fundo(tamanho, QImage::Format_RGB888);
    fundo.fill(cor::fundo_miniatura);
    QPainter p(&fundo);
    p.drawImage((tamanho.width() - rgb.width()) / 2, (tamanho.height() - rgb.height()) / 2, rgb);
    p.end();
    return fundo;
}

namespace {
std::mutex g_leitor_mutex;
LeitorMiniatura& leitor_miniatura()
{
    static LeitorMiniatura f;
    return f;
}
QImage ler_miniatura(const fs::path& arquivo, QSize tamanho)
{
    LeitorMiniatura f;
    {
        std::lock_guard trava(g_leitor_mutex);
        f = leitor_miniatura();
    }
    return f ? f(arquivo, tamanho) : ler_thumb(arquivo, tamanho);
}
}  // namespace

void definir_leitor_miniatura(LeitorMiniatura leitor)
{
    std::lock_guard trava(g_leitor_mutex);
    leitor_miniatura() = std::move(leitor);
}

QPixmap GaleriaEstimulos::_thumb(const std::string& c, QToolButton* btn_ref)
{
    const auto chave = CacheThumbs::chave_de(fs::path(std::u8string(c.begin(), c.end())), TAM_THUMB);
    if (!chave) return {};
    if (auto img = _CACHE_THUMBS().buscar(*chave)) return img->isNull() ? QPixmap() : QPixmap::fromImage(*img);
    const QPixmap ph = _get_placeholder(TAM_THUMB);
    // One decode per picture at a time: a column change or a refresh while
    // the first decode is still queued waits for that one.
    if (!_thumbs_pedidos.insert(*chave).second) return ph;
    QPointer<GaleriaEstimulos> eu(this);
    QPointer<QToolButton> alvo(btn_ref);
    const QSize tam = TAM_THUMB;
    _THUMB_EXECUTOR().start([eu, alvo, c, k = *chave, tam, fila = _fila_chegadas] {
        _preparar_thread_miniaturas();
        QImage lida = ler_miniatura(fs::path(std::u8string(c.begin(), c.end())), tam);
        QImage pronta = lida.isNull() ? QImage() : GaleriaEstimulos::_fit_square(lida, tam);
        _CACHE_THUMBS().guardar(k, pronta);
        if (!QCoreApplication::instance()) return;
        // In the screen's own format here, so the interface thread only
        // wraps the pixels.
        QImage tela = pronta.isNull() ? QImage() : pronta.convertToFormat(QImage::Format_RGB32);
        bool chamar = false;
        {
            std::lock_guard trava(fila->mutex);
            fila->itens.push_back(Chegada{c, k, alvo, std::move(tela)});
            chamar = !std::exchange(fila->chamada_pendente, true);
        }
        // The thumbnails that come back while the interface thread is busy
        // wait for the call already queued.
        if (chamar) comum::entregar(eu, [eu] { eu->_receber_chegadas(); });
    });
    return ph;
}

// Shows the arrivals in the order they came, for as long as one slice
// allows; the rest go on after the events that queued meanwhile (a repaint
// among them, so the first ones are seen at once).
void GaleriaEstimulos::_receber_chegadas()
{
    {
        std::lock_guard trava(_fila_chegadas->mutex);
        for (auto& c : _fila_chegadas->itens) _chegadas.push_back(std::move(c));
        _fila_chegadas->itens.clear();
        _fila_chegadas->chamada_pendente = false;
    }
    QElapsedTimer relogio;
    relogio.start();
    while (!_chegadas.empty() && relogio.elapsed() < _FATIA_CHEGADAS_MS) {
        Chegada c = std::move(_chegadas.front());
        _chegadas.pop_front();
        _aplicar_chegada(c);
    }
    if (_chegadas.empty()) return;
    QPointer<GaleriaEstimulos> eu(this);
    QTimer::singleShot(0, this, [eu] {
        if (eu) eu->_receber_chegadas();
    });
}

void GaleriaEstimulos::_aplicar_chegada(Chegada& ch)
{
    _thumbs_pedidos.erase(ch.chave);
    if (ch.tela.isNull()) return;
    // The button asked may show another picture by now (a late thumbnail is
    // dropped there); the picture may sit on another cell.
    const QString qc = QString::fromStdString(ch.caminho);
    QToolButton* b = ch.alvo;
    if (!b || b->property(PROP_CAMINHO).toString() != qc) {
        const auto it = _botoes_thumb.find(ch.caminho);
        b = it != _botoes_thumb.end() ? it->second.data() : nullptr;
    }
    if (b && b->property(PROP_CAMINHO).toString() == qc) {
        b->setIcon(QIcon(QPixmap::fromImage(std::move(ch.tela))));
        if (b->objectName() == QStringLiteral("thumb")) _marcar_thumb(b, ch.chave.mtime);
    }
}

// The strip's thumbnail: from the cache when it is there, else decoded on
// a worker and set on `destino` when it comes back (the placeholder until then).
QPixmap GaleriaEstimulos::_thumb_small(const std::string& c, QLabel* destino)
{
    if (auto it = _img_refs_small.find(c); it != _img_refs_small.end()) return it->second;
    const QSize tam(_tam_faixa, _tam_faixa);
    const auto chave = CacheThumbs::chave_de(fs::path(std::u8string(c.begin(), c.end())), tam);
    if (!chave) return _img_refs_small[c] = QPixmap();
    if (auto img = _CACHE_THUMBS().buscar(*chave); img && !img->isNull())
        return _img_refs_small[c] = QPixmap::fromImage(*img);
    // A strip rebuilt while the decode runs hands its new label to it.
    const bool pedida = _faixa_pendente.contains(c);
    _faixa_pendente[c] = destino;
    if (pedida) return _get_placeholder(tam);
    QPointer<GaleriaEstimulos> eu(this);
    // Ahead of the grid's queue: the choice just made is what the user looks at.
    _THUMB_EXECUTOR().start(
        [eu, c, k = *chave, tam] {
            _preparar_thread_miniaturas();
            const QImage lida = ler_miniatura(fs::path(std::u8string(c.begin(), c.end())), tam);
            QImage pronta = lida.isNull() ? QImage() : GaleriaEstimulos::_fit_square(lida, tam);
            if (!pronta.isNull()) _CACHE_THUMBS().guardar(k, pronta);
            comum::entregar(eu, [eu, c, pronta = std::move(pronta)] {
                const QPixmap px = pronta.isNull() ? QPixmap() : QPixmap::fromImage(pronta);
                eu->_img_refs_small[c] = px;
                const auto it = eu->_faixa_pendente.find(c);
                if (it == eu->_faixa_pendente.end()) return;
                if (it->second) it->second->setPixmap(px);
                eu->_faixa_pendente.erase(it);
            });
        },
        1);
    return _get_placeholder(tam);
}

void GaleriaEstimulos::_estilizar_botao(QToolButton* b, const std::optional<int>& num)
{
    b->setText(num ? QString::number(*num) : QString());
    if (b->property("sel").toBool() != num.has_value() || !b->property("sel").isValid()) {
        b->setProperty("sel", num.has_value());
        repolir(b);
    }
}

// The picture grid's cells stay (hidden with their container) for the next
// folder to reuse; only what the trash view or the empty notice put in the
// layout goes.
void GaleriaEstimulos::_marcar_thumb(QToolButton* b, std::optional<std::int64_t> mtime)
{
    const bool antes = b->property(PROP_COM_THUMB).toBool();
    if (antes != mtime.has_value()) _thumbs_na_tela += mtime ? 1 : -1;
    b->setProperty(PROP_COM_THUMB, mtime.has_value());
    if (mtime) b->setProperty(PROP_MTIME, static_cast<qlonglong>(*mtime));
}

void GaleriaEstimulos::_esquecer_thumbs()
{
    for (auto& [i, c] : _cell_cache) _marcar_thumb(c.btn, std::nullopt);
}

void GaleriaEstimulos::_limpar_area()
{
    _layout_grade->removeWidget(_grade_figuras);
    _grade_figuras->hide();
    while (auto* item = _layout_grade->takeAt(0)) {
        if (auto* w = item->widget()) w->deleteLater();
        delete item;
    }
    _lbl_vazio = nullptr;
}

QPoint GaleriaEstimulos::_posicao_celula(int indice) const
{
    return {(indice % COLS_GRID) * _tam_celula.width(), (indice / COLS_GRID) * _tam_celula.height()};
}

// Every cell has the same size, so the grid is placed by arithmetic: a
// column change moves cells without a layout pass over all of them, and the
// container takes its final size at once, leaving room for cells not yet made.
void GaleriaEstimulos::_mostrar_grade_figuras(int n)
{
    if (_tam_celula.isEmpty()) {
        Celula c = _nova_celula(0);
        c.lbl->setText(QStringLiteral("Mg"));
        c.cell->ensurePolished();
        _tam_celula = c.cell->sizeHint().expandedTo(QSize(TAM_THUMB.width() + 10, 1));
        _cell_cache.emplace(0, c);
    }
    const int linhas = (n + COLS_GRID - 1) / COLS_GRID;
    _grade_figuras->setFixedSize(COLS_GRID * _tam_celula.width(), linhas * _tam_celula.height());
    if (_layout_grade->indexOf(_grade_figuras) < 0) _layout_grade->addWidget(_grade_figuras, 0, 0);
    // After a column change every kept cell moves: all at once, so the
    // screen is painted once instead of after each slice, each time over a
    // thousand moved rectangles.
    for (auto it = _cell_cache.begin(); it != _cell_cache.end() && it->first < n; ++it) {
        Celula& cel = it->second;
        const int i = it->first;
        if (cel.linha == i / COLS_GRID && cel.coluna == i % COLS_GRID) continue;
        cel.linha = i / COLS_GRID;
        cel.coluna = i % COLS_GRID;
        cel.cell->setGeometry(QRect(_posicao_celula(i), _tam_celula));
    }
    _grade_figuras->show();
    // The new height reaches the scroll area now rather than one posted
    // layout request per level: the scrolled widget resized a slice later
    // repainted the whole view a second time.
    _layout_grade->activate();
    if (auto* l = _area_grid->conteudo()->layout()) l->activate();
    QEvent pedido(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(_area_grid, &pedido);
}

void GaleriaEstimulos::_atualizar_galeria()
{
    ++_galeria_token;
    _atualizar_sidebar();
    auto arquivos = std::make_shared<const std::vector<std::string>>(_arquivos_pasta());
    _botoes_thumb.clear();
    if (_subpasta_atual == LIXEIRA_FIGURAS) {
        _limpar_area();
        _renderizar_lixeira(*arquivos);
        return;
    }
    if (arquivos->empty()) {
        _limpar_area();
        _lbl_vazio = new QLabel(tq("editor.sem_figuras"), _grade);
        _lbl_vazio->setObjectName(QStringLiteral("vazio"));
        _lbl_vazio->setAlignment(Qt::AlignCenter);
        _layout_grade->addWidget(_lbl_vazio, 0, 0);
        _atualizar_faixa();
        return;
    }
    // Anything in the layout but the picture grid (the trash view's cells,
    // the empty notice).
    for (int i = _layout_grade->count() - 1; i >= 0; --i) {
        QWidget* w = _layout_grade->itemAt(i)->widget();
        if (w && w != _grade_figuras) {
            _layout_grade->removeWidget(w);
            w->deleteLater();
        }
    }
    _lbl_vazio = nullptr;
    _mostrar_grade_figuras(static_cast<int>(arquivos->size()));
    _processar_lote(arquivos, 0, _galeria_token);
}

GaleriaEstimulos::Celula GaleriaEstimulos::_nova_celula(int /*indice*/)
{
    Celula c;
    c.cell = new QFrame(_grade_figuras);
    auto* l = new QVBoxLayout(c.cell);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    c.btn = new QToolButton(c.cell);
    c.btn->setObjectName(QStringLiteral("thumb"));
    c.btn->setProperty("sel", false);  // set before the first polish, so no second one
    c.btn->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    c.btn->setIconSize(TAM_THUMB);
    c.btn->setFixedSize(TAM_THUMB.width() + 10, TAM_THUMB.height() + 22);
    c.btn->setCursor(Qt::PointingHandCursor);
    l->addWidget(c.btn, 0, Qt::AlignHCenter);
    c.lbl = new QLabel(c.cell);
    c.lbl->setTextFormat(Qt::PlainText);
    c.lbl->setObjectName(QStringLiteral("nome"));
    c.lbl->setAlignment(Qt::AlignCenter);
    l->addWidget(c.lbl);
    const int h = std::max(18, _sh / 54);
    c.btn_mov = new QPushButton(tq("editor.mover_fig_btn"), c.cell);
    c.btn_del = new QPushButton(tq("editor.excluir_fig_btn"), c.cell);
    c.btn_mov->setObjectName(QStringLiteral("mov"));
    c.btn_mov->setProperty("protegida", false);
    c.btn_del->setObjectName(QStringLiteral("del"));
    for (auto* b : {c.btn_mov, c.btn_del}) {
        b->setFixedSize(TAM_THUMB.width() + 10, h);
        b->setCursor(Qt::PointingHandCursor);
    }
    l->addWidget(c.btn_mov, 0, Qt::AlignHCenter);
    l->addWidget(c.btn_del, 0, Qt::AlignHCenter);
    l->addStretch();  // a hidden Delete leaves the rest in place
    c.btn->setIcon(QIcon(_get_placeholder(TAM_THUMB)));
    // One connection per button; the path it acts on is read when clicked.
    connect(c.btn, &QToolButton::clicked, this,
            [this, b = c.btn] { _toggle(b->property(PROP_CAMINHO).toString().toStdString()); });
    if (!_tam_celula.isEmpty()) c.cell->resize(_tam_celula);
    return c;
}

// One slice of the grid pass: cells from `inicio` on, in order (the first
// ones are the ones on screen), for as long as the slice's time allows; then
// the cells a shorter folder no longer needs, a few per slice.
void GaleriaEstimulos::_processar_lote(std::shared_ptr<const std::vector<std::string>> arquivos, int inicio, int token)
{
    if (token != _galeria_token) return;
    QElapsedTimer relogio;
    relogio.start();
    const int n = static_cast<int>(arquivos->size());
    int i = inicio;
    while (i < n) {
        const std::string& nome = (*arquivos)[static_cast<std::size_t>(i)];
        const std::string c = u8(_caminho_completo(nome));
        auto it = _cell_cache.find(i);
        const bool nova = it == _cell_cache.end();
        if (nova) it = _cell_cache.emplace(i, _nova_celula(i)).first;
        Celula& cel = it->second;
        // A cell that already shows this picture's thumbnail (a column
        // change) keeps it.
        const auto chave = CacheThumbs::chave_de(fs::path(std::u8string(c.begin(), c.end())), TAM_THUMB);
        const bool mesma = !nova && chave && cel.caminho == c && cel.btn->property(PROP_COM_THUMB).toBool() &&
                           cel.btn->property(PROP_MTIME).toLongLong() == chave->mtime;
        cel.caminho = c;
        if (!mesma) {
            cel.btn->setProperty(PROP_CAMINHO, QString::fromStdString(c));
            _marcar_thumb(cel.btn, std::nullopt);
            const QPixmap px = _thumb(c, cel.btn);
            if (px.isNull()) {
                cel.btn->setIcon(nova ? QIcon(_get_placeholder(TAM_THUMB)) : QIcon());
            } else {
                cel.btn->setIcon(QIcon(px));
                if (px.cacheKey() != _get_placeholder(TAM_THUMB).cacheKey() && chave)
                    _marcar_thumb(cel.btn, chave->mtime);
            }
        }
        _estilizar_botao(cel.btn, _numero_estimulo(c));
        cel.lbl->setText(cortar_nome(nome, 16));
        _aplicar_estado_protecao(cel);
        // A cell in place moves only when the columns changed.
        if (cel.linha != i / COLS_GRID || cel.coluna != i % COLS_GRID) {
            cel.linha = i / COLS_GRID;
            cel.coluna = i % COLS_GRID;
            cel.cell->setGeometry(QRect(_posicao_celula(i), _tam_celula));
        }
        if (cel.cell->isHidden()) cel.cell->show();
        _botoes_thumb[c] = cel.btn;
        ++i;
        if (relogio.elapsed() >= _FATIA_MS) break;
    }
    if (i >= n) {
        // Surplus cells go a few per slice: each takes six widgets with it.
        int apagadas = 0;
        for (auto it = _cell_cache.lower_bound(n); it != _cell_cache.end() && apagadas < 24; ++apagadas) {
            _marcar_thumb(it->second.btn, std::nullopt);
            it->second.cell->hide();
            it->second.cell->deleteLater();
            it = _cell_cache.erase(it);
        }
        if (_cell_cache.lower_bound(n) == _cell_cache.end()) {
            _atualizar_faixa();
            return;
        }
    }
    QPointer<GaleriaEstimulos> eu(this);
    QTimer::singleShot(0, this, [eu, arquivos, i, token] {
        if (eu) eu->_processar_lote(arquivos, i, token);
    });
}

const dados::gerenciador::UsoFigura* GaleriaEstimulos::_info_uso(const std::string& c) const
{
    if (!_uso_figuras) return nullptr;
    return info_uso(*_uso_figuras, fs::path(std::u8string(c.begin(), c.end())));
}

bool GaleriaEstimulos::_eh_protegida(const std::string& c) const
{
    const auto* u = _info_uso(c);
    return u && u->travado;
}

void GaleriaEstimulos::_aplicar_estado_protecao(Celula& c)
{
    const auto* uso = _info_uso(c.caminho);
    const bool protegida = uso && uso->travado;
    if (c.badge) {
        c.badge->deleteLater();
        c.badge = nullptr;
    }
    disconnect(c.btn_mov, &QPushButton::clicked, nullptr, nullptr);
    disconnect(c.btn_del, &QPushButton::clicked, nullptr, nullptr);
    const std::string caminho = c.caminho;
    auto criar_badge = [&](const char* nome, const QString& texto) {
        // Floats over the thumbnail's top-right corner, outside the cell's stack.
        auto* b = new QLabel(texto, c.btn);
        b->setObjectName(QString::fromLatin1(nome));
        b->setAlignment(Qt::AlignCenter);
        b->setFixedSize(18, 18);
        b->move(c.btn->width() - 18 - 4, 4);
        b->show();
        c.badge = b;
    };
    if (c.btn_mov->property("protegida").toBool() != protegida) {
        c.btn_mov->setProperty("protegida", protegida);
        repolir(c.btn_mov);
    }
    if (protegida) {
        c.btn_mov->setText(QStringLiteral("\U0001F512 ") + tq("editor.fig_protegida"));
        connect(c.btn_mov, &QPushButton::clicked, this, [this, caminho] { _dialogo_protegida(caminho); });
        c.btn_del->hide();
        criar_badge("badge_trava", QStringLiteral("\U0001F512"));
    } else {
        c.btn_mov->setText(tq("editor.mover_fig_btn"));
        connect(c.btn_mov, &QPushButton::clicked, this, [this, caminho] { _mover_figura(caminho); });
        c.btn_del->show();
        connect(c.btn_del, &QPushButton::clicked, this, [this, caminho] { _excluir_figura(caminho); });
        if (uso) criar_badge("badge_uso", QStringLiteral("\u25CF"));
    }
}

void GaleriaEstimulos::_dialogo_protegida(const std::string& c)
{
    const auto* uso = _info_uso(c);
    std::vector<std::string> nomes;
    if (uso) nomes = !uso->nomes_travados.empty() ? uso->nomes_travados : uso->nomes;
    const auto u = fs::path(std::u8string(c.begin(), c.end())).filename().u8string();
    comum::utils::dialogo_info(this, tq("editor.fig_protegida_msg",
                                        {{"nome", std::string(u.begin(), u.end())}, {"exps", lista_marcada(nomes)}}));
}

void GaleriaEstimulos::_renderizar_lixeira(const std::vector<std::string>& arquivos)
{
    if (arquivos.empty()) {
        auto* l = new QLabel(tq("editor.lixeira_vazia"), _grade);
        l->setObjectName(QStringLiteral("vazio"));
        l->setAlignment(Qt::AlignCenter);
        _layout_grade->addWidget(l, 0, 0);
        return;
    }
    const int h = std::max(18, _sh / 54);
    for (std::size_t i = 0; i < arquivos.size(); ++i) {
        const std::string c = u8(_caminho_completo(arquivos[i]));
        auto* cell = new QFrame(_grade);
        auto* l = new QVBoxLayout(cell);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(1);
        auto* b = new QToolButton(cell);
        b->setIconSize(TAM_THUMB);
        b->setFixedSize(TAM_THUMB.width() + 10, TAM_THUMB.height() + 10);
        b->setObjectName(QStringLiteral("lixo"));
        b->setProperty(PROP_CAMINHO, QString::fromStdString(c));
        const QPixmap px = _thumb(c, b);
        if (!px.isNull()) b->setIcon(QIcon(px));
        l->addWidget(b, 0, Qt::AlignHCenter);
        auto* nome = new QLabel(cortar_nome(arquivos[i], 12), cell);
        nome->setTextFormat(Qt::PlainText);
        nome->setAlignment(Qt::AlignCenter);
        nome->setObjectName(QStringLiteral("nome_lixo"));
        l->addWidget(nome);
        auto* rest = new QPushButton(tq("editor.restaurar_fig"), cell);
        auto* perm = new QPushButton(tq("editor.excluir_perm_fig"), cell);
        rest->setObjectName(QStringLiteral("restaurar"));
        perm->setObjectName(QStringLiteral("perm"));
        for (auto* x : {rest, perm}) x->setFixedSize(TAM_THUMB.width() + 10, h);
        l->addWidget(rest, 0, Qt::AlignHCenter);
        l->addWidget(perm, 0, Qt::AlignHCenter);
        connect(rest, &QPushButton::clicked, this, [this, c] { _restaurar_figura(c); });
        connect(perm, &QPushButton::clicked, this, [this, c] { _excluir_permanente(c); });
        _layout_grade->addWidget(cell, static_cast<int>(i) / COLS_GRID, static_cast<int>(i) % COLS_GRID);
    }
}

}  // namespace veltramond::telas::galerias
