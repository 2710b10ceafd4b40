/*
 * Decodes a picture file straight to a small size and brings whatever comes out to packed 8-bit
 * RGB. Colour space, transparency and band count are settled in that order before the pixels are
 * copied out of libvips, and its exceptions end here as nullopt.
 */
#include <vips/vips8>

#include "importacao/thumb_vips.h"

#include <mutex>

namespace veltramond::importacao {

bool iniciar_vips()
{
    static std::once_flag f;
    // The result of the single start is kept, so a failed start is not tried again and later
    // callers get false.
    static bool ok = false;
    std::call_once(f, [] { ok = VIPS_INIT("veltramond") == 0; });
    return ok;
}

std::optional<PixelsRGB> thumb_vips(const std::string& caminho_utf8, int largura, int altura, int fundo)
{
    if (largura <= 0 || altura <= 0 || !iniciar_vips()) return std::nullopt;
    try {
        // Shrink-on-load keeps a 1920×1080 JPEG from being decoded whole.
        auto img = vips::VImage::thumbnail(caminho_utf8.c_str(), largura,
                                           vips::VImage::option()->set("height", altura)->set("size", VIPS_SIZE_DOWN));
        if (img.interpretation() != VIPS_INTERPRETATION_sRGB && img.interpretation() != VIPS_INTERPRETATION_B_W)
            img = img.colourspace(VIPS_INTERPRETATION_sRGB);
        // Flattening removes the alpha band, so it must precede the band counts: grey with alpha
        // goes from two bands to one, then to three.
        if (img.has_alpha())
            img = img.flatten(
                vips::VImage::option()->set("background", std::vector<double>{1.0 * fundo, 1.0 * fundo, 1.0 * fundo}));
        // The static form: `img.bandjoin({img, img})` would join one copy only.
        if (img.bands() == 1) img = vips::VImage::bandjoin(std::vector<vips::VImage>{img, img, img});
        if (img.bands() > 3) img = img.extract_band(0, vips::VImage::option()->set("n", 3));
        img = img.cast(VIPS_FORMAT_UCHAR);
        std::size_t tam = 0;
        // The buffer belongs to the caller and comes from glib's allocator, hence g_free.
        void* mem = img.write_to_memory(&tam);
        PixelsRGB r;
        r.largura = img.width();
        r.altura = img.height();
        const auto* p = static_cast<const unsigned char*>(mem);
        r.rgb.assign(p, p + tam);
        g_free(mem);
        if (r.rgb.size() != static_cast<std::size_t>(r.largura) * static_cast<std::size_t>(r.altura) * 3)
            return std::nullopt;
        return r;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace veltramond::importacao
