#include <vips/vips8>

#include "vips_leitura.h"

#include <stdexcept>

namespace {

bool iniciar()
{
    static const bool iniciado = VIPS_INIT("testes") == 0;
    return iniciado;
}

// w × h of `fundo`, with the block [x0, x1) × [y0, y1) in `bloco`.
vips::VImage campo(int w, int h, int bandas, VipsBandFormat formato, const std::vector<double>& fundo,
                   const std::vector<double>& bloco, int x0, int y0, int x1, int y1)
{
    // Constants take the format of the image they are made from.
    auto base = vips::VImage::black(w, h, vips::VImage::option()->set("bands", bandas)).cast(formato);
    auto f = base.new_from_image(fundo);
    auto b = base.new_from_image(bloco);
    auto dentro = vips::VImage::black(w, h).new_from_image(0.0).cast(VIPS_FORMAT_UCHAR);
    dentro.draw_rect(std::vector<double>{255.0}, x0, y0, x1 - x0, y1 - y0, vips::VImage::option()->set("fill", true));
    return dentro.ifthenelse(b, f).cast(formato);
}

}  // namespace

double dpi_gravado(const std::string& caminho)
{
    if (!iniciar()) return 0;
    auto img = vips::VImage::new_from_file(caminho.c_str());
    return img.xres() * 25.4;
}

void gravar_amostra(const std::string& tipo, const std::string& caminho)
{
    if (!iniciar()) throw std::runtime_error("libvips");
    const char* c = caminho.c_str();
    if (tipo == "cinza8") {
        campo(16, 12, 1, VIPS_FORMAT_UCHAR, {128}, {30}, 0, 0, 8, 6)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W))
            .pngsave(c);
    } else if (tipo == "cinza16" || tipo == "cinza16_grande") {
        const bool grande = tipo == "cinza16_grande";
        campo(grande ? 490 : 16, grande ? 330 : 12, 1, VIPS_FORMAT_USHORT, {128 * 257.0}, {30 * 257.0}, 0, 0,
              grande ? 246 : 8, grande ? 166 : 6)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_GREY16))
            .pngsave(c);
    } else if (tipo == "alfa") {
        // Visible (10, 20, 30) on the left; on the right, a fully transparent green.
        campo(16, 12, 4, VIPS_FORMAT_UCHAR, {10, 20, 30, 255}, {0, 255, 0, 0}, 8, 0, 16, 12)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
            .pngsave(c);
    } else if (tipo == "cmyk" || tipo == "cmyk_grande") {
        // #00AAFF as ink: no cyan-free light in red, a third of magenta, no yellow or black;
        // the block is pure black ink.
        const bool grande = tipo == "cmyk_grande";
        campo(grande ? 2000 : 16, grande ? 1000 : 12, 4, VIPS_FORMAT_UCHAR, {255, 85, 0, 0}, {0, 0, 0, 255}, 0, 0,
              grande ? 1000 : 8, grande ? 500 : 6)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_CMYK))
            .jpegsave(c, vips::VImage::option()->set("Q", 100));
    } else if (tipo == "girada") {
        // Stored 16 × 12, red on the left half and blue on the right, tagged
        // "turn 90° clockwise to show".
        auto img = campo(16, 12, 3, VIPS_FORMAT_UCHAR, {0, 0, 255}, {255, 0, 0}, 0, 0, 8, 12)
                       .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        img.set("orientation", 6);
        img.jpegsave(c, vips::VImage::option()->set("Q", 100));
    } else {
        throw std::invalid_argument(tipo);
    }
}

PixelsLidos ler_pixels(const std::string& caminho)
{
    PixelsLidos r;
    if (!iniciar()) return r;
    auto img = vips::VImage::new_from_file(caminho.c_str());
    r.orientacao = img.get_typeof("orientation") != 0 && img.get_int("orientation") != 1;
    if (img.format() != VIPS_FORMAT_UCHAR) img = img.cast(VIPS_FORMAT_UCHAR);
    r.largura = img.width();
    r.altura = img.height();
    r.canais = img.bands();
    std::size_t n = 0;
    void* mem = img.write_to_memory(&n);
    const auto* p = static_cast<const unsigned char*>(mem);
    r.bytes.assign(p, p + n);
    g_free(mem);
    return r;
}
