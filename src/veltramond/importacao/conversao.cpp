// libvips only: this file includes no Qt header (glib's `signals` clashes with Qt's macro).
#include <vips/vips8>

#include "importacao/conversao.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "importacao/thumb_vips.h"

namespace veltramond::importacao {

namespace fs = std::filesystem;

std::pair<int, int> tamanho_importado(int w, int h, int tw, int th)
{
    if (w <= 0 || h <= 0) return {0, 0};
    const double s = std::min({static_cast<double>(tw) / w, static_cast<double>(th) / h, 1.0});
    return {static_cast<int>(w * s), static_cast<int>(h * s)};
}

namespace {

// Three 8-bit channels holding the colours the file stores: a transparency
// channel is dropped (a hidden pixel keeps its colour), grey is repeated in
// the three channels, 16-bit levels come down to 8 bits with the same
// brightness, CMYK ink turns into light with no press profile in between.
vips::VImage como_rgb8(vips::VImage img)
{
    const VipsInterpretation cores = img.interpretation();
    const bool dezesseis = img.format() == VIPS_FORMAT_USHORT;
    const double maximo = dezesseis ? 65535.0 : 255.0;
    if (cores == VIPS_INTERPRETATION_CMYK && img.bands() >= 4 && (img.format() == VIPS_FORMAT_UCHAR || dezesseis)) {
        const auto tinta = img.extract_band(0, vips::VImage::option()->set("n", 3));
        const auto preto = img.extract_band(3);
        img = (maximo - tinta) * (maximo - preto) * (255.0 / (maximo * maximo));
        return img.rint().cast(VIPS_FORMAT_UCHAR);
    }
    const bool conhecida = cores == VIPS_INTERPRETATION_sRGB || cores == VIPS_INTERPRETATION_RGB16 ||
                           cores == VIPS_INTERPRETATION_B_W || cores == VIPS_INTERPRETATION_GREY16 ||
                           cores == VIPS_INTERPRETATION_MULTIBAND;
    if (!conhecida || (img.format() != VIPS_FORMAT_UCHAR && !dezesseis)) {
        // Anything else (Lab, XYZ, floating point): the library's own way to sRGB.
        img = img.colourspace(VIPS_INTERPRETATION_sRGB);
        if (img.format() != VIPS_FORMAT_UCHAR) img = img.cast(VIPS_FORMAT_UCHAR);
    } else if (dezesseis) {
        img = (img * (255.0 / 65535.0)).rint().cast(VIPS_FORMAT_UCHAR);
    }
    const bool cinza = img.interpretation() == VIPS_INTERPRETATION_B_W ||
                       img.interpretation() == VIPS_INTERPRETATION_GREY16 || img.bands() < 3;
    if (cinza) {
        const auto g = img.extract_band(0);
        return vips::VImage::bandjoin(std::vector<vips::VImage>{g, g, g});
    }
    return img.extract_band(0, vips::VImage::option()->set("n", 3));
}

// A JPEG decoded at 1/2, 1/4 or 1/8 of its size when that still covers the
// target: the decoder does the first shrink almost for free.
int reducao_na_leitura(const std::string& src, int w, int h, int nw, int nh)
{
    const char* leitor = vips_foreign_find_load(src.c_str());
    if (!leitor || std::string(leitor).find("Jpeg") == std::string::npos) return 1;
    for (const int r : {8, 4, 2})
        if (w / r >= nw && h / r >= nh) return r;
    return 1;
}

}  // namespace

JpegImportado converter_para_jpeg(const fs::path& origem, int tw, int th)
{
    JpegImportado r;
    if (!iniciar_vips()) {
        r.motivo = "ilegivel";
        return r;
    }
    try {
        const std::string src = origem.string();
        auto cab =
            vips::VImage::new_from_file(src.c_str(), vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
        // The pixels as stored: an orientation tag is not applied.
        const int w = cab.width(), h = cab.height();
        const auto [nw, nh] = tamanho_importado(w, h, tw, th);
        if (nw <= 0 || nh <= 0) {
            r.motivo = "fina";
            return r;
        }
        // A file cut short is an error, not a picture whose missing part is grey.
        auto opcoes =
            vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL)->set("fail_on", VIPS_FAIL_ON_TRUNCATED);
        const int reducao = (nw != w || nh != h) ? reducao_na_leitura(src, w, h, nw, nh) : 1;
        if (reducao > 1) opcoes = opcoes->set("shrink", reducao);
        // Colours first, then Lanczos to the exact truncated size: a hidden
        // pixel's colour is kept, never mixed with what lies around it.
        vips::VImage img = como_rgb8(vips::VImage::new_from_file(src.c_str(), opcoes));
        if (img.width() != nw || img.height() != nh)
            img = img.resize(static_cast<double>(nw) / img.width(),
                             vips::VImage::option()
                                 ->set("vscale", static_cast<double>(nh) / img.height())
                                 ->set("kernel", VIPS_KERNEL_LANCZOS3));
        if (img.width() != nw || img.height() != nh)
            img = img.embed(0, 0, nw, nh, vips::VImage::option()->set("extend", VIPS_EXTEND_COPY));
        const double ppmm = 72.0 / 25.4;
        img = img.copy(vips::VImage::option()
                           ->set("xres", ppmm)
                           ->set("yres", ppmm)
                           ->set("interpretation", VIPS_INTERPRETATION_sRGB));
        // The source's metadata stays behind; "strip" would drop the
        // resolution too, so the fields go one by one.
        if (gchar** campos = vips_image_get_fields(img.get_image())) {
            for (gchar** c = campos; *c; ++c) {
                const std::string nome(*c);
                if (nome.rfind("exif-", 0) == 0 || nome == "xmp-data" || nome == "iptc-data" ||
                    nome == "icc-profile-data" || nome == "orientation")
                    vips_image_remove(img.get_image(), *c);
            }
            g_strfreev(campos);
        }
        // One worker for the save: with several, a source cut short was now
        // and then read through as if whole (the worker that met the missing
        // data did not always stop the others). The picture made is small.
        vips_image_set_int(img.get_image(), VIPS_META_CONCURRENCY, 1);
        VipsBlob* blob = img.jpegsave_buffer(vips::VImage::option()->set("Q", 95));
        std::size_t n = 0;
        const void* dados = vips_blob_get(blob, &n);
        r.bytes.assign(static_cast<const char*>(dados), n);
        vips_area_unref(VIPS_AREA(blob));
    } catch (const vips::VError& e) {
        r.motivo = "ilegivel";
        r.detalhe = e.what();
        return r;
    } catch (...) {
        r.motivo = "ilegivel";
        return r;
    }
    r.ok = true;
    return r;
}

}  // namespace veltramond::importacao
