// libvips only: this file includes no Qt header (glib's `signals` clashes with Qt's macro).
#include <vips/vips8>

#include "sessao/figura.h"

#include <atomic>
#include <mutex>

namespace veltramond::sessao {

namespace {
std::atomic<bool> g_vips_ok{false};

bool iniciar_vips()
{
    static std::once_flag f;
    std::call_once(f, [] { g_vips_ok = VIPS_INIT("veltramond") == 0; });
    return g_vips_ok;
}
}  // namespace

void esvaziar_cache_vips()
{
    if (!g_vips_ok) return;
    // A maximum of none drops every entry; the usual one is then given back.
    const int maximo = vips_cache_get_max();
    vips_cache_set_max(0);
    vips_cache_set_max(maximo);
}

std::optional<std::pair<int, int>> tamanho_imagem(const std::string& caminho)
{
    if (!iniciar_vips()) return std::nullopt;
    try {
        auto img =
            vips::VImage::new_from_file(caminho.c_str(), vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
        if (img.width() <= 0 || img.height() <= 0) return std::nullopt;
        return std::make_pair(img.width(), img.height());
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<ImagemRGB> carregar_redimensionada(const std::string& caminho, int w, int h, Recusa* recusa)
{
    if (w <= 0 || h <= 0 || !iniciar_vips()) return std::nullopt;
    try {
        // Opening reads the header only; the pixels are decoded when written
        // out below, in order: a random-access open decodes into a temporary
        // on several workers, and there a file cut short was now and then
        // read through as if whole.
        auto img = vips::VImage::new_from_file(
            caminho.c_str(),
            vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL)->set("fail_on", VIPS_FAIL_ON_TRUNCATED));
        if (img.width() <= 0 || img.height() <= 0) return std::nullopt;
        if (recusa) {
            recusa->largura = img.width();
            recusa->altura = img.height();
        }
        if (grande_demais(img.width(), img.height())) {
            if (recusa) recusa->grande_demais = true;
            return std::nullopt;
        }
        if (img.interpretation() != VIPS_INTERPRETATION_sRGB) img = img.colourspace(VIPS_INTERPRETATION_sRGB);
        if (img.has_alpha())
            img = img.flatten(vips::VImage::option()->set("background", std::vector<double>{51, 51, 51}));
        if (img.bands() == 1) img = vips::VImage::bandjoin(std::vector<vips::VImage>{img, img, img});
        if (img.bands() > 3) img = img.extract_band(0, vips::VImage::option()->set("n", 3));
        const double hs = static_cast<double>(w) / img.width(), vs = static_cast<double>(h) / img.height();
        img = img.resize(hs, vips::VImage::option()->set("vscale", vs)->set("kernel", VIPS_KERNEL_LANCZOS3));
        // Rounding may leave a pixel more or less: pad or cut to the exact size.
        if (img.width() != w || img.height() != h)
            img = img.embed(0, 0, w, h, vips::VImage::option()->set("extend", VIPS_EXTEND_COPY));
        img = img.cast(VIPS_FORMAT_UCHAR);
        // One worker, for the same reason; the pool's pictures are small.
        vips_image_set_int(img.get_image(), VIPS_META_CONCURRENCY, 1);
        std::size_t tam = 0;
        void* mem = img.write_to_memory(&tam);
        ImagemRGB r;
        r.largura = w;
        r.altura = h;
        const auto* p = static_cast<const unsigned char*>(mem);
        r.pixels.assign(p, p + tam);
        g_free(mem);
        if (r.pixels.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3) return std::nullopt;
        return r;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace veltramond::sessao
