#pragma once
// Pictures of the session: opened and scaled to an exact size with the
// Lanczos filter. Plain pixel buffers, so that the widget side only wraps them.
// The session reaches them through the picture helper (sessao/figuras_ajudante.h),
// which runs these same functions in a process of its own.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veltramond::sessao {

struct ImagemRGB {
    int largura = 0, altura = 0;
    std::vector<unsigned char> pixels;  // RGB, 3 bytes a pixel, rows without padding
};

// The pool's pictures are at most 245 x 165 after import. A file whose
// header gives far more pixels than that (400 times, some 4900 x 3300) is
// no picture of the pool: decoding one of 20000 x 20000 takes tens of
// seconds and a gigabyte of temporary space, so it is refused from its
// header alone.
constexpr long long MAX_PIXELS_FIGURA = 400LL * 245 * 165;
inline bool grande_demais(long long w, long long h) { return w > 0 && h > 0 && w * h > MAX_PIXELS_FIGURA; }

// Why carregar_redimensionada gave none, when the caller wants to say it.
struct Recusa {
    bool grande_demais = false;   // refused from its header, before decoding
    int largura = 0, altura = 0;  // the header's size, once read
};

// The picture scaled to exactly w x h (neither fitted nor cropped); none on
// any failure, a file cut short included (its missing part is not made up).
std::optional<ImagemRGB> carregar_redimensionada(const std::string& caminho, int w, int h, Recusa* recusa = nullptr);
// Empties libvips' operation cache, which keeps the decoded files and the
// pipelines of finished operations alive; it fills again with later calls.
// Nothing happens when libvips was never started.
void esvaziar_cache_vips();
// Width and height of a picture file; none when it cannot be read as a picture.
std::optional<std::pair<int, int>> tamanho_imagem(const std::string& caminho);

}  // namespace veltramond::sessao
