#pragma once
// What the editor screen, the phase widgets and the two galleries share: the
// managed folders, the file kinds they list, and the caches that let a
// thumbnail be decoded once per file, size and modification time for the
// whole process.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QThreadPool>

namespace veltramond::telas::galerias {

// Managed folders, computed from the data root at each call (tests move it).
// Nothing here creates them: each gallery makes its own folder when built.
std::filesystem::path PASTA_FIGURAS();
std::filesystem::path PASTA_INSTRUCOES();
std::filesystem::path PASTA_TEXTOS_ENTRE_FASES();

inline constexpr std::array<std::string_view, 6> EXTS_IMG{".png", ".jpg", ".jpeg", ".bmp", ".gif", ".webp"};
inline constexpr std::array<std::string_view, 4> EXTS_TXT{".txt", ".md", ".rtf", ".docx"};
inline constexpr std::string_view LIXEIRA_FIGURAS = "_lixeira";

// The most pictures one phase selects: one per cell of the 3×3 grid.
inline constexpr int MAX_ESTIM = 9;

// Whether the file name's extension (any case) is one of the listed kinds.
bool eh_imagem(const std::filesystem::path& arquivo);
bool eh_texto(const std::filesystem::path& arquivo);

// Thumbnails keyed by file, size and modification time in whole seconds. A
// null image records a file the gallery's workers could not read, so its
// grid does not try it again until the refresh empties the cache. Each
// lookup or insertion takes the lock alone; nothing is decoded under it.
class CacheThumbs {
public:
    struct Chave {
        std::string caminho;
        int largura = 0;
        int altura = 0;
        std::int64_t mtime = 0;
        auto operator<=>(const Chave&) const = default;
    };

    // The key of a file at this size now, or nullopt when the file is gone.
    static std::optional<Chave> chave_de(const std::filesystem::path& arquivo, QSize tamanho);

    std::optional<QImage> buscar(const Chave& chave) const;
    void guardar(const Chave& chave, QImage imagem);
    void limpar();
    std::size_t tamanho() const;

private:
    mutable std::mutex _mutex;
    std::map<Chave, QImage> _mapa;
};

CacheThumbs& _CACHE_THUMBS();

// The solid dark placeholder of a size, made once and kept for the process
// (interface thread only).
const QPixmap& _get_placeholder(QSize tamanho);

// Two workers that decode the gallery's grid thumbnails.
QThreadPool& _THUMB_EXECUTOR();
// Called first by every task on those workers: they run below the interface
// thread's priority (once per thread; never call it on the interface thread).
void _preparar_thread_miniaturas();
// The decoders' share: the two together weigh a fifth of the interface
// thread. At an ordinary worker's share, on one core, they took two fifths
// of it while the editor built a phase, and the phase switch held the
// interface thread past a frame; the pictures now come a little later there.
constexpr int NICE_MINIATURAS = 10;

// Reads a picture scaled to fit `tamanho` (aspect kept, never enlarged,
// transparency on the placeholder grey, EXIF orientation
// applied). A null image when the file cannot be read. Safe on any thread.
QImage ler_thumb(const std::filesystem::path& arquivo, QSize tamanho);

// The count label of the stimulus-selection overlay: "N selecionado(s)" and a
// width that fits every count from 0 to MAX_ESTIM, so the header never moves.
QString texto_contagem(int n);
int largura_contagem(const QFont& fonte);

}  // namespace veltramond::telas::galerias
