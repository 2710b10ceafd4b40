/*
 * Keeps nine picture slots, draws each as a coloured button with a thumbnail, and edits them
 * through left and right clicks. The slots decide what is shown and read back, while a parallel
 * picture list seeds the gallery and the layout from cell 0. Every path entering either list
 * passes through caminho_no_acervo, so one picture has one spelling and plain string comparison
 * works. A user edit changes the slots, repaints the touched cells and ends in _notificar_fase.
 * Thumbnails are decoded by worker threads, which fill a shared cache and then ask the grid to
 * repaint.
 */
#include "telas/editor/mini_grade.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <QApplication>
#include <QRadioButton>
#include <QVBoxLayout>

#include "telas/comum/em_fundo.h"
#include "telas/editor/fase_frame.h"
#include "telas/editor/fase_frame_editor.h"
#include "telas/editor/fase_frame_widgets.h"
#include "telas/galerias/modulo.h"
#include "telas/comum/estilo.h"
#include "base/i18n.h"
#include "base/normalizar.h"
#include "telas/comum/utils.h"

namespace cor = veltramond::telas::comum::estilo::cor;
using veltramond::telas::comum::estilo::folha;

namespace veltramond::telas::editor {

namespace fs = std::filesystem;
using comum::estilo::css;

// A right press ends here: it never reaches QPushButton, so the button does not look pressed and
// emits no clicked. In a preview grid ao_direito is empty and the press is just swallowed.
void _CelulaGrade::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton) {
        if (ao_direito) comum::utils::executar_protegido(ao_direito);
        e->accept();
        return;
    }
    QPushButton::mousePressEvent(e);
}

namespace {

// The bytes are declared as UTF-8 through u8string. Building the path from a plain std::string
// would read them in the platform's narrow encoding, which breaks accented names where that is not
// UTF-8.
fs::path de_utf8(const std::string& s) { return fs::path(std::u8string(s.begin(), s.end())); }

std::string para_utf8(const fs::path& p)
{
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

bool arquivo_existe(const std::string& caminho)
{
    // The error_code overload turns an unreadable folder or a broken path into false instead of an
    // exception, so painting can call this freely.
    std::error_code ec;
    return !caminho.empty() && fs::is_regular_file(de_utf8(caminho), ec);
}

// Whether `rel` (a lexically normal relative path) stays below its base.
bool dentro(const fs::path& rel)
{
    // lexically_relative gives an empty path when the two paths share no root, for example two
    // different drives; that counts as outside.
    if (rel.empty() || rel.is_absolute()) return false;
    // Whole path elements are compared, not characters: "../x.png" is refused, while a file called
    // "..x.png" is accepted. A first element of "." means the folder itself, which is no picture.
    const auto primeiro = *rel.begin();
    return primeiro != ".." && primeiro != ".";
}

}  // namespace

std::optional<std::string> caminho_no_acervo(const std::string& caminho)
{
    if (caminho.empty()) return std::nullopt;
    const fs::path pasta = galerias::PASTA_FIGURAS();
    fs::path p = de_utf8(caminho);
    // A relative path is anchored to the picture folder before it is resolved, otherwise it would
    // count from the process's working directory.
    if (p.is_relative()) p = pasta / p;
    std::error_code ec;
    // Resolve what exists (symbolic links included), so a link or ".." in the
    // pool cannot lead to a file elsewhere; a missing tail is judged as written.
    const fs::path real = fs::weakly_canonical(p, ec);
    if (ec) return std::nullopt;
    // The folder is resolved in the same way as the picture. If it were itself reached through a
    // symbolic link, comparing a resolved path with an unresolved base would refuse everything in
    // it.
    fs::path raiz = fs::weakly_canonical(pasta, ec);
    if (ec) raiz = pasta.lexically_normal();
    const fs::path rel = real.lexically_relative(raiz);
    if (!dentro(rel)) return std::nullopt;
    // The result goes back to the folder's own spelling, not the resolved one. A link inside the
    // folder and its target therefore give the same string, which the set lookups in
    // _ao_confirmar_fixa depend on.
    return para_utf8(pasta / rel);
}

QImage quadro_ajustado(const std::string& caminho, int lado)
{
    // A null image is the single failure answer, for a side of zero or less as well as for an
    // unreadable file.
    if (lado <= 0) return {};
    QImageReader leitor(QString::fromStdString(caminho));
    leitor.setAutoTransform(true);
    const QSize original = leitor.size();
    const QSize caixa(lado, lado);
    // Asking the reader for the reduced size lets decoders that support it avoid building the full
    // picture. With lado 97, a 4000x3000 picture is asked for at 97x72.
    if (original.isValid() && (original.width() > lado || original.height() > lado))
        leitor.setScaledSize(original.scaled(caixa, Qt::KeepAspectRatio));
    QImage img = leitor.read();
    if (img.isNull()) return {};
    // Catches pictures whose size the reader could not tell before decoding, which arrive here at
    // full size.
    if (img.width() > lado || img.height() > lado)
        img = img.scaled(caixa, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage quadro(caixa, QImage::Format_RGB32);
    quadro.fill(cor::fundo_miniatura);
    QPainter p(&quadro);
    // Centres the picture by halving the leftover: at 97x72 in a 97 square it is drawn at x 0, y
    // 12.
    p.drawImage((lado - img.width()) / 2, (lado - img.height()) / 2, img.convertToFormat(QImage::Format_RGB32));
    p.end();
    return quadro;
}

// The saved lists are filtered and the slots filled before _construir runs, because that call
// paints the cells and sets the radio buttons from _modo.
MiniGrade3x3::MiniGrade3x3(QWidget* parent, EditorFases* editor, const std::vector<std::string>& estimulos_salvos,
                           const std::optional<std::vector<std::optional<std::string>>>& posicoes_salvas,
                           const std::string& modo_posicao, int sh, int sw, bool preview_only, int cell_px)
    : QFrame(parent), _editor(editor), _preview_only(preview_only), _sh(sh), _sw(sw), _cell_px(cell_px)
{
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("MiniGrade3x3{background:transparent;}"));
    // Saved pictures that left the folder or no longer exist are dropped, and the later ones close
    // the gap: A, B, C with B missing gives A, C.
    for (const auto& c : estimulos_salvos) {
        const auto p = caminho_no_acervo(c);
        if (p && arquivo_existe(*p)) _estimulos.push_back(*p);
    }
    _modo = new comum::utils::VarTexto(modo_posicao, this);
    // Saved cells count only as a list of exactly nine with at least one filled. Anything else
    // falls back to laying the pictures out from cell 0.
    const bool usar_salvas =
        posicoes_salvas && posicoes_salvas->size() == 9 &&
        std::any_of(posicoes_salvas->begin(), posicoes_salvas->end(), [](const auto& s) { return s.has_value(); });
    if (usar_salvas) {
        for (std::size_t k = 0; k < 9; ++k) {
            const auto& s = (*posicoes_salvas)[k];
            if (!s) continue;
            const auto p = caminho_no_acervo(*s);
            // Unlike in the picture list, a missing file leaves its own cell empty and the other
            // cells keep their places.
            if (p && arquivo_existe(*p)) _posicoes[k] = *p;
        }
    } else {
        _posicoes = _distribuir(_estimulos);
    }
    _construir();
}

// Pictures past the ninth get no cell, and cells past the end of the list stay empty.
MiniGrade3x3::Slots MiniGrade3x3::_distribuir(const std::vector<std::string>& lista)
{
    Slots s{};
    for (std::size_t k = 0; k < lista.size() && k < 9; ++k) s[k] = lista[k];
    return s;
}

int MiniGrade3x3::_cell_size() const
{
    // A given size wins. Otherwise the cell follows the smaller screen share but never goes under
    // 44: on 1366x768 that is min(109, 105) = 105 pixels.
    if (_cell_px > 0) return _cell_px;
    return std::max(44, std::min(_sh / 7, _sw / 13));
}

void MiniGrade3x3::_construir()
{
    const int fa = _editor ? _editor->medidas().font_ajuda : 11;
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    if (!_preview_only) {
        auto* cab = criar_transparente(this);
        auto* g = new QGridLayout(cab);
        g->setContentsMargins(0, 0, 0, 0);
        g->setColumnStretch(0, 0);
        g->setColumnStretch(1, 1);
        auto* col0 = criar_transparente(cab);
        auto* v0 = new QVBoxLayout(col0);
        v0->setContentsMargins(0, 0, 10, 0);
        v0->setSpacing(0);
        v0->addWidget(comum::estilo::rotulo(col0, base::i18n::tq("editor.posicao"), fa, cor::texto_suave, true), 0,
                      Qt::AlignLeft);
        // These two words are the values stored in the mode and compared elsewhere, so they stay
        // untranslated; only the label goes through the translation key.
        for (const char* valor : {"Sorteada", "Fixa"}) {
            auto* r =
                new QRadioButton(base::i18n::tq("editor.figura_alvo_" + base::utils::_normalizar_chave(valor)), col0);
            comum::estilo::definir_fonte(r, fa);
            r->setStyleSheet(
                folha("QRadioButton{color:@campo_texto;background:transparent;spacing:6px;}"
                      "QRadioButton::indicator{width:14px;height:14px;border-radius:7px;border:2px solid %1;}"
                      "QRadioButton::indicator:hover{border-color:@marca_clara;}"
                      "QRadioButton::indicator:checked{%2}")
                    .arg(css(cor::borda_marca), comum::estilo::marca_ligada()));
            r->setChecked(_modo->get() == valor);
            r->setProperty("valor", QString::fromUtf8(valor));
            r->setObjectName(QStringLiteral("modo_") + QString::fromStdString(base::utils::_normalizar_chave(valor)));
            r->setAutoExclusive(false);  // both may be off for a mode the record spells otherwise
            connect(r, &QRadioButton::toggled, this, [this, r, valor](bool ligado) {
                if (!ligado) {
                    // A click on the chosen mode keeps it chosen.
                    if (_modo->get() == valor) {
                        // Turning the button back on would fire toggled again, so its signals are
                        // held back during the correction.
                        const QSignalBlocker b(r);
                        r->setChecked(true);
                    }
                    return;
                }
                if (_modo->get() == valor) return;
                // The mode is written before the signal goes out, so a listener calling
                // get_modo_posicao reads the new value. The write also turns the other button off
                // through the escrito handler below, since the buttons are not exclusive by
                // themselves.
                _modo->set(valor);
                emit modo_mudou();
            });
            v0->addSpacing(1);
            v0->addWidget(r, 0, Qt::AlignLeft);
            v0->addSpacing(1);
            _radios.push_back(r);
        }
        // A mode set from outside shows on the buttons too.
        connect(_modo, &comum::utils::VarTexto::escrito, this, [this](const std::string& v) {
            for (auto* r : _radios) {
                // Without the blocker each correction would re-enter the toggled handler above
                // while the buttons are half updated.
                const QSignalBlocker b(r);
                r->setChecked(r->property("valor").toString().toStdString() == v);
            }
        });
        g->addWidget(col0, 0, 0, Qt::AlignTop | Qt::AlignLeft);
        auto* col1 = criar_transparente(cab);
        auto* v1 = new QVBoxLayout(col1);
        v1->setContentsMargins(0, std::max(16, 2 * fa), 0, 0);
        auto* dicas = comum::estilo::rotulo(col1, base::i18n::tq("editor.grade_estimulos_dicas"), std::max(9, fa - 1),
                                            cor::texto_dica, false);
        dicas->setWordWrap(true);
        v1->addWidget(dicas);
        g->addWidget(col1, 0, 1, Qt::AlignTop);
        raiz->addWidget(cab);
        raiz->addSpacing(4);
    }

    raiz->addSpacing(8);
    auto* moldura = new QFrame(this);
    moldura->setObjectName(QStringLiteral("moldura_grade"));
    moldura->setStyleSheet(
        QStringLiteral("#moldura_grade{background:%1;border-radius:8px;}").arg(css(cor::fundo_cartao_interno)));
    auto* gl = new QGridLayout(moldura);
    gl->setContentsMargins(3, 3, 3, 3);
    gl->setSpacing(6);
    const int cell = _cell_size();
    for (int n = 0; n < 9; ++n) {
        auto* b = new _CelulaGrade(moldura);
        b->setObjectName(QStringLiteral("celula_grade_%1").arg(n));
        b->setFixedSize(cell, cell);
        // The 8 pixels taken off here match those taken off in _get_thumb, so a thumbnail fills
        // the icon area without being scaled again.
        b->setIconSize(QSize(cell - 8, cell - 8));
        b->setFocusPolicy(Qt::NoFocus);
        // A preview grid connects nothing and keeps the normal cursor, so its cells react to
        // neither button.
        if (!_preview_only) {
            b->setCursor(Qt::PointingHandCursor);
            connect(b, &QPushButton::clicked, this, [this, n] { _clicar(n); });
            b->ao_direito = [this, n] { _limpar_celula(n); };
        }
        // Row by row: cell 5 lands in row 1, column 2.
        gl->addWidget(b, n / 3, n % 3);
        _btns_celula.push_back(b);
    }
    raiz->addWidget(moldura, 0, Qt::AlignHCenter);
    _atualizar_celulas();
}

// Looks in this grid's own pixmaps, then in the shared cache, and finally queues a decode. It
// never waits: until the picture is ready the caller gets a placeholder, which is not remembered.
QPixmap MiniGrade3x3::_get_thumb(const std::string& caminho, int sz)
{
    const int lado = std::max(1, sz - 8);
    const auto ref = std::make_pair(caminho, std::make_pair(lado, lado));
    if (const auto it = _thumb_refs.find(ref); it != _thumb_refs.end()) return it->second;
    const auto chave = galerias::CacheThumbs::chave_de(de_utf8(caminho), QSize(lado, lado));
    if (!chave) return galerias::_get_placeholder(QSize(lado, lado));
    if (const auto achado = galerias::_CACHE_THUMBS().buscar(*chave)) {
        if (achado->isNull()) return galerias::_get_placeholder(QSize(lado, lado));  // known unreadable
        QPixmap px = QPixmap::fromImage(*achado);
        _thumb_refs[ref] = px;
        return px;
    }
    // Nine full-size pictures decoded here would hold the interface for
    // several frames: the workers decode, the placeholder shows meanwhile.
    if (_thumbs_pendentes.insert({caminho, lado}).second) {
        QPointer<MiniGrade3x3> eu(this);
        const galerias::CacheThumbs::Chave k = *chave;
        // The worker handles a QImage because a QPixmap belongs to the interface thread. It stores
        // the result, even a null one, before reporting back, since _thumb_pronta repaints by
        // reading that cache.
        galerias::_THUMB_EXECUTOR().start([eu, caminho, lado, k] {
            galerias::_preparar_thread_miniaturas();
            QImage img = quadro_ajustado(caminho, lado);
            galerias::_CACHE_THUMBS().guardar(k, img);
            comum::entregar(eu, [eu, caminho, lado] { eu->_thumb_pronta(caminho, lado); });
        });
    }
    return galerias::_get_placeholder(QSize(lado, lado));
}

void MiniGrade3x3::_thumb_pronta(const std::string& caminho, int lado)
{
    // Removed before the repaint, so the pair can be asked for again if the cache no longer holds
    // it.
    _thumbs_pendentes.erase({caminho, lado});
    std::vector<int> celulas;
    // The slots may have changed during the decode, so the cells are looked up now. The picture
    // may sit in several cells or in none.
    for (int n = 0; n < 9; ++n)
        if (_posicoes[static_cast<std::size_t>(n)] == caminho) celulas.push_back(n);
    if (!celulas.empty()) _atualizar_celulas(celulas);
}

void MiniGrade3x3::_atualizar_celulas(const std::optional<std::vector<int>>& somente)
{
    std::vector<int> celulas;
    // No list means all nine cells; an empty list means none, which is what atualizar_preview
    // passes when nothing changed.
    if (somente)
        celulas = *somente;
    else
        for (int n = 0; n < 9; ++n) celulas.push_back(n);
    const int cell = _cell_size();
    for (const int n : celulas) {
        if (n < 0 || n >= 9 || n >= static_cast<int>(_btns_celula.size())) continue;
        auto* b = _btns_celula[static_cast<std::size_t>(n)];
        const auto& slot = _posicoes[static_cast<std::size_t>(n)];
        // The disk is asked at each repaint. A file deleted meanwhile makes the cell look empty,
        // although its slot keeps the path.
        const bool tem = slot && arquivo_existe(*slot);
        const char* cor;
        const char* hover;
        // The cell picked for a swap stays gold whether it is filled or not, so this test comes
        // before the others.
        if (_sel_fixa && *_sel_fixa == n) {
            cor = cor::ouro;
            hover = cor::ouro_claro;
        } else if (tem) {
            cor = cor::marca;
            hover = cor::marca_clara;
        } else {
            cor = cor::fundo_destaque;
            hover = cor::hover_neutro;
        }
        b->setText(QString());
        b->setIcon(tem ? QIcon(_get_thumb(*slot, cell)) : QIcon());
        b->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:none;border-radius:6px;}"
                                        "QPushButton:hover{background:%2;}")
                             .arg(css(cor), css(_preview_only ? cor : hover)));
    }
}

void MiniGrade3x3::_recompor_estimulos()
{
    // The list takes cell order here, not the order of choosing: B in cell 0 and A in cell 4 give
    // B, A.
    _estimulos.clear();
    for (const auto& s : _posicoes)
        if (s) _estimulos.push_back(*s);
}

std::vector<std::string> MiniGrade3x3::get_estimulos() const
{
    // Read from the cells rather than from _estimulos, so the result matches what the grid shows.
    std::vector<std::string> r;
    for (const auto& s : _posicoes)
        if (s) r.push_back(*s);
    return r;
}

std::vector<std::optional<std::string>> MiniGrade3x3::get_posicoes() const
{
    return {_posicoes.begin(), _posicoes.end()};
}

namespace {

// Only pictures of the managed folder enter a phase.
std::vector<std::string> do_acervo(const std::vector<std::string>& selecao)
{
    std::vector<std::string> r;
    for (const auto& c : selecao)
        if (auto p = caminho_no_acervo(c)) r.push_back(std::move(*p));
    return r;
}

}  // namespace

void MiniGrade3x3::_clicar(int n)
{
    if (_preview_only || n < 0 || n >= 9) return;
    QPointer<MiniGrade3x3> eu(this);
    // Any mode other than "Fixa" opens the gallery from whichever cell was clicked, and the
    // confirmed selection replaces the whole layout.
    if (_modo->get() != "Fixa") {
        if (_editor)
            _editor->abrir_galeria_overlay(
                _estimulos,
                [eu](const std::vector<std::string>& sel) {
                    if (eu) eu->ao_confirmar(sel);
                },
                this);
        return;
    }
    const bool cheia = _posicoes[static_cast<std::size_t>(n)].has_value();
    // In "Fixa" mode the first click on a filled cell picks it, and one on an empty cell opens the
    // gallery for that cell. With a cell already picked, the same cell drops the pick and another
    // cell swaps with it.
    if (!_sel_fixa) {
        if (cheia) {
            _sel_fixa = n;
            _atualizar_celulas(std::vector<int>{n});
        } else if (_editor) {
            _editor->abrir_galeria_overlay(
                _estimulos,
                [eu, n](const std::vector<std::string>& sel) {
                    if (eu) eu->_ao_confirmar_fixa(sel, n);
                },
                this);
        }
        return;
    }
    if (*_sel_fixa == n) {
        _sel_fixa.reset();
        _atualizar_celulas(std::vector<int>{n});
        return;
    }
    const int m = *_sel_fixa;
    // The pick is cleared before the swap, because the swap repaints both cells and would
    // otherwise paint one of them gold again.
    _sel_fixa.reset();
    _trocar_celulas(m, n);
}

void MiniGrade3x3::ao_confirmar(const std::vector<std::string>& selecao)
{
    _estimulos = do_acervo(selecao);
    _posicoes = _distribuir(_estimulos);
    _atualizar_celulas();
    _notificar_fase();
}

void MiniGrade3x3::_ao_confirmar_fixa(const std::vector<std::string>& selecao_bruta, int pos)
{
    // Pictures kept in the selection hold their cells, deselected ones leave, and new ones fill
    // the free cells starting at the clicked one. With A, B, empty, C in cells 0 to 3, a click on
    // cell 2 and the selection A, C, D, E: B leaves cell 1, D goes to 2, E to 1, giving A, E, D,
    // C.
    const std::vector<std::string> selecao = do_acervo(selecao_bruta);
    const std::set<std::string> antigos(_estimulos.begin(), _estimulos.end());
    const std::set<std::string> nova(selecao.begin(), selecao.end());
    std::vector<std::string> novos;
    for (const auto& c : selecao)
        if (!antigos.count(c) && std::find(novos.begin(), novos.end(), c) == novos.end()) novos.push_back(c);
    std::vector<int> alteradas;
    for (int k = 0; k < 9; ++k) {
        auto& s = _posicoes[static_cast<std::size_t>(k)];
        if (s && antigos.count(*s) && !nova.count(*s)) {
            s.reset();
            alteradas.push_back(k);
        }
    }
    std::vector<int> livres;
    if (pos >= 0 && pos < 9) livres.push_back(pos);
    // Collected after the removals, so the cells just freed can be used again. The clicked cell is
    // already first in the list and is skipped here.
    for (int k = 0; k < 9; ++k)
        if (k != pos && !_posicoes[static_cast<std::size_t>(k)]) livres.push_back(k);
    std::size_t prox = 0;
    for (const auto& c : novos) {
        // New pictures beyond the free cells are left out, and the rebuild below keeps them out of
        // _estimulos too.
        if (prox >= livres.size()) break;
        const int k = livres[prox++];
        _posicoes[static_cast<std::size_t>(k)] = c;
        alteradas.push_back(k);
    }
    _recompor_estimulos();
    _atualizar_celulas(alteradas);
    _notificar_fase();
}

void MiniGrade3x3::_limpar_celula(int n)
{
    if (_preview_only || n < 0 || n >= 9) return;
    auto& slot = _posicoes[static_cast<std::size_t>(n)];
    if (_modo->get() == "Fixa") {
        // In "Fixa" mode the hole stays where it is. In the other branch the remaining pictures
        // move up: clearing cell 1 of A, B, C leaves A, C in cells 0 and 1.
        slot.reset();
        _recompor_estimulos();
        _atualizar_celulas(std::vector<int>{n});
    } else {
        if (slot) {
            // Only the first match goes, so a picture listed twice loses one entry. The slot must
            // be read before _distribuir overwrites it below.
            const auto it = std::find(_estimulos.begin(), _estimulos.end(), *slot);
            if (it != _estimulos.end()) _estimulos.erase(it);
        }
        _posicoes = _distribuir(_estimulos);
        _atualizar_celulas();
    }
    _notificar_fase();
}

void MiniGrade3x3::_trocar_celulas(int pos_a, int pos_b)
{
    if (pos_a < 0 || pos_a >= 9 || pos_b < 0 || pos_b >= 9) return;
    // Swapping the optionals moves emptiness as well, so swapping with an empty cell is simply a
    // move.
    std::swap(_posicoes[static_cast<std::size_t>(pos_a)], _posicoes[static_cast<std::size_t>(pos_b)]);
    _recompor_estimulos();
    _atualizar_celulas(std::vector<int>{pos_a, pos_b});
    _notificar_fase();
}

void MiniGrade3x3::atualizar_preview(const std::vector<std::string>& estimulos)
{
    // The old layout is kept for comparison and only the cells that differ are repainted. The
    // phase form is not notified from here.
    const Slots antes = _posicoes;
    _estimulos = do_acervo(estimulos);
    _posicoes = _distribuir(_estimulos);
    std::vector<int> mudaram;
    for (int k = 0; k < 9; ++k)
        if (antes[static_cast<std::size_t>(k)] != _posicoes[static_cast<std::size_t>(k)]) mudaram.push_back(k);
    _atualizar_celulas(mudaram);
}

void MiniGrade3x3::_notificar_fase()
{
    // The signal goes out even when there is no editor or no open phase frame; the form's
    // target-picture options are refreshed only when both exist.
    emit selecao_mudou();
    if (!_editor) return;
    try {
        if (FaseFrame* f = _editor->frame_fase_atual()) f->atualizar_opcoes_figura_alvo();
    } catch (...) {
        // The form follows on its next refresh; the grid's change stands.
    }
}

}  // namespace veltramond::telas::editor

#include "moc_mini_grade.cpp"
