/*
 * Holds what the galleries share: their data folders, the tests for picture and text files, the
 * thumbnail machinery and the counter's text and width. For thumbnails, a key built from the file
 * and size looks up a mutex-guarded cache, ler_thumb decodes on a miss, and a pool of two
 * low-priority threads is there for the decoding. Cache, pool and placeholder map are allocated
 * once and not destroyed; a routine run at application exit stops the workers and drops the
 * placeholder pixmaps.
 */
#include "telas/galerias/modulo.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include <QColor>
#include <QCoreApplication>
#include <QFontMetrics>

#include "base/_base.h"
#include "base/i18n.h"
#include "dados/gerenciador.h"
#include "base/prioridade_thread.h"
#include "importacao/thumb_vips.h"
#include "telas/comum/estilo_cores.h"

namespace veltramond::telas::galerias {

namespace fs = std::filesystem;

fs::path PASTA_FIGURAS() { return dados::gerenciador::PASTA_FIGURAS(); }
fs::path PASTA_INSTRUCOES() { return base::PASTA_DADOS() / "instrucoes"; }
fs::path PASTA_TEXTOS_ENTRE_FASES() { return base::PASTA_DADOS() / "textos_entre_fases"; }

namespace {

// Only the last extension counts, so "a.png.txt" is tested as ".txt". The file's extension is put
// in lower case but the list is not, so its entries must be lower case and include the dot.
template <std::size_t N>
bool extensao_em(const fs::path& arquivo, const std::array<std::string_view, N>& exts)
{
    std::string ext = arquivo.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(exts.begin(), exts.end(), ext) != exts.end();
}

}  // namespace

bool eh_imagem(const fs::path& arquivo) { return extensao_em(arquivo, EXTS_IMG); }
bool eh_texto(const fs::path& arquivo) { return extensao_em(arquivo, EXTS_TXT); }

// The modification time is part of the key, so a changed file misses the cache and is decoded
// again; the old entry stays until limpar. A file whose time cannot be read has no key.
std::optional<CacheThumbs::Chave> CacheThumbs::chave_de(const fs::path& arquivo, QSize tamanho)
{
    std::error_code ec;
    const auto quando = fs::last_write_time(arquivo, ec);
    if (ec) return std::nullopt;
    const auto segundos = std::chrono::duration_cast<std::chrono::seconds>(quando.time_since_epoch()).count();
    return Chave{arquivo.string(), tamanho.width(), tamanho.height(), static_cast<std::int64_t>(segundos)};
}

std::optional<QImage> CacheThumbs::buscar(const Chave& chave) const
{
    std::lock_guard trava(_mutex);
    const auto it = _mapa.find(chave);
    if (it == _mapa.end()) return std::nullopt;
    // Returns a copy made under the lock. QImage shares its pixels until one side writes, so this
    // is cheap and stays valid after limpar.
    return it->second;
}

void CacheThumbs::guardar(const Chave& chave, QImage imagem)
{
    std::lock_guard trava(_mutex);
    // Two workers that decoded the same thumbnail leave one entry, the later one.
    _mapa.insert_or_assign(chave, std::move(imagem));
}

void CacheThumbs::limpar()
{
    std::lock_guard trava(_mutex);
    _mapa.clear();
}

std::size_t CacheThumbs::tamanho() const
{
    std::lock_guard trava(_mutex);
    return _mapa.size();
}

CacheThumbs& _CACHE_THUMBS()
{
    // Never destroyed: a thumbnail worker may still store into it while the
    // process exits.
    static CacheThumbs* cache = new CacheThumbs;
    return *cache;
}

namespace {

// There is no lock here, and pixmaps belong to the interface thread, so only that thread may use
// this map.
std::map<std::pair<int, int>, QPixmap>& placeholders()
{
    static auto* cache = new std::map<std::pair<int, int>, QPixmap>;
    return *cache;
}

// Runs inside the application's destructor, while Qt is still whole: the
// workers must not be decoding or painting once the process starts tearing
// its libraries down, and no pixmap may outlive the application.
void parar_miniaturas()
{
    // The order matters: drop the queued jobs first, then wait for those already running, and only
    // then release the pixmaps.
    _THUMB_EXECUTOR().clear();
    _THUMB_EXECUTOR().waitForDone();
    placeholders().clear();
}

}  // namespace

const QPixmap& _get_placeholder(QSize tamanho)
{
    auto& cache = placeholders();
    const auto chave = std::make_pair(tamanho.width(), tamanho.height());
    auto it = cache.find(chave);
    if (it == cache.end()) {
        // A zero or negative side becomes 1, because an empty pixmap could not be filled. The key
        // keeps the size asked for, so the next request finds it.
        QPixmap p(QSize(std::max(1, tamanho.width()), std::max(1, tamanho.height())));
        p.fill(comum::estilo::cor::fundo_miniatura);
        it = cache.emplace(chave, std::move(p)).first;
    }
    // The reference stays valid while other sizes are added, since std::map does not move its
    // elements; it ends when parar_miniaturas clears the map.
    return it->second;
}

QThreadPool& _THUMB_EXECUTOR()
{
    // The initialiser runs once even if several threads arrive together, so the exit routine is
    // registered a single time.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;  // lives until the process ends
        p->setMaxThreadCount(2);
        p->setObjectName(QStringLiteral("thumb"));
        qAddPostRoutine(parar_miniaturas);
        return p;
    }();
    return *pool;
}

void _preparar_thread_miniaturas()
{
    // The flag is per thread: each worker lowers its own priority on its first call, and later
    // calls cost only a test. It must be called from the worker itself.
    thread_local bool feito = false;
    if (feito) return;
    feito = true;
    base::baixar_prioridade_thread_atual(NICE_MINIATURAS);
}

QImage ler_thumb(const fs::path& arquivo, QSize tamanho)
{
    const auto u = arquivo.u8string();
    const auto px = importacao::thumb_vips(std::string(u.begin(), u.end()), tamanho.width(), tamanho.height(), 38);
    if (!px) return {};
    // The row length is given because QImage otherwise assumes rows padded to 4 bytes: 50 pixels
    // take 150 bytes here, but it would step 152 and skew the picture.
    const QImage vista(px->rgb.data(), px->largura, px->altura, px->largura * 3, QImage::Format_RGB888);
    return vista.copy();  // own the pixels before the buffer goes
}

QString texto_contagem(int n)
{
    return base::i18n::tq(n == 1 ? "editor.contagem_um" : "editor.contagem_varios", {{"n", n}});
}

int largura_contagem(const QFont& fonte)
{
    const QFontMetrics fm(fonte);
    int maior = 0;
    // Measures every count from 0 to MAX_ESTIM, since digits may differ in width and the singular
    // text may be of another length. A label given this width need not change size as the count
    // does.
    for (int n = 0; n <= MAX_ESTIM; ++n) maior = std::max(maior, fm.horizontalAdvance(texto_contagem(n)));
    return maior + 4;
}

}  // namespace veltramond::telas::galerias
