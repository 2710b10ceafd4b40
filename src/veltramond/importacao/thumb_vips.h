#pragma once
// Thumbnail decoding through libvips, kept apart from Qt headers (glib's
// `signals` clashes with Qt's macro).

#include <optional>
#include <string>
#include <vector>

namespace veltramond::importacao {

struct PixelsRGB {
    int largura = 0;
    int altura = 0;
    std::vector<unsigned char> rgb;  // largura × altura × 3, rows packed
};

// The picture shrunk (never enlarged) to fit largura × altura, EXIF
// orientation applied, transparency blended on `fundo` (grey level).
// nullopt when the file cannot be decoded.
std::optional<PixelsRGB> thumb_vips(const std::string& caminho_utf8, int largura, int altura, int fundo);

// libvips started once for the process; false when it cannot start.
bool iniciar_vips();

}  // namespace veltramond::importacao
