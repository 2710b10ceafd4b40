#pragma once
// Pictures of the session: opened and scaled to an exact size with the
// Lanczos filter. Plain pixel buffers, so that the widget side only wraps them.
// The session reaches them through the picture helper (sessao/figuras_ajudante.h),
// which runs these same functions in a process of its own.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veltramond::telas::execucao {

struct ImagemRGB {
    int largura = 0, altura = 0;
    std::vector<unsigned char> pixels;  // RGB, 3 bytes a pixel, rows without padding
};

// The picture scaled to exactly w x h (neither fitted nor cropped); none on any failure.
std::optional<ImagemRGB> carregar_redimensionada(const std::string& caminho, int w, int h);
// Empties libvips' operation cache, which keeps the decoded files and the
// pipelines of finished operations alive; it fills again with later calls.
// Nothing happens when libvips was never started.
void esvaziar_cache_vips();
// Width and height of a picture file; none when it cannot be read as a picture.
std::optional<std::pair<int, int>> tamanho_imagem(const std::string& caminho);

}  // namespace veltramond::telas::execucao
