// libvips only: this file includes no Qt header (glib's `signals` clashes with Qt's macro).
#include <vips/vips8>

#include "telas/galerias/conversao.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "telas/editor/thumb_vips.h"
#include "telas/galerias/nucleo.h"

namespace veltramond::telas::galerias {

// Fits w×h inside tw×th with one scale for both sides, and the 1.0 in the minimum keeps a small
// picture from growing. 1000×500 into 250×250 gives s = 0.25 and 250×125. Truncation can bring a
// side to 0: 4000×3 into 1000×1000 gives 1000×0, which converter_imagem turns into "fina".
std::pair<int, int> tamanho_importado(int w, int h, int tw, int th) {
    if (w <= 0 || h <= 0) return {0, 0};
    const double s = std::min({static_cast<double>(tw) / w, static_cast<double>(th) / h, 1.0});
    return {static_cast<int>(w * s), static_cast<int>(h * s)};
}

namespace {

// The temporary sits in the destination folder, so the later move stays on one filesystem and the
// final name never shows half a picture. On success the caller owns the file and must move or
// unlink it; on failure it is already gone.
bool gravar_temporario(const fs::path& pasta, const void* dados, std::size_t n, fs::path& tmp, std::string& erro) {
    std::string modelo = (pasta / ".importando-XXXXXX").string();
    const int fd = ::mkstemp(modelo.data());
    if (fd < 0) {
        erro = std::strerror(errno);
        return false;
    }
    tmp = modelo;
    const auto* p = static_cast<const char*>(dados);
    std::size_t feitos = 0;
    // write may store fewer bytes than asked, so the loop goes on from `feitos`; a call
    // interrupted by a signal is simply repeated.
    while (feitos < n) {
        const ssize_t w = ::write(fd, p + feitos, n - feitos);
        if (w < 0) {
            if (errno == EINTR) continue;
            break;
        }
        feitos += static_cast<std::size_t>(w);
    }
    const bool ok = feitos == n && ::fsync(fd) == 0;
    if (!ok) erro = std::strerror(errno);
    ::close(fd);
    // mkstemp creates the file readable by its owner alone; the finished picture gets ordinary
    // permissions.
    if (ok) ::chmod(tmp.c_str(), 0644);
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

}  // namespace

ResultadoConversao converter_imagem(const fs::path& origem, const fs::path& pasta, int tw, int th) {
    ResultadoConversao r;
    if (!editor::iniciar_vips()) {
        r.motivo = "ilegivel";
        return r;
    }
    void* buffer = nullptr;
    std::size_t tamanho = 0;
    try {
        const std::string src = origem.string();
        auto cab = vips::VImage::new_from_file(src.c_str(), vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
        int w = cab.width(), h = cab.height();
        // The header gives the size as stored. When the orientation tag implies a quarter turn the
        // sides are swapped, because both branches below deliver the picture upright.
        if (vips_image_get_orientation_swap(cab.get_image())) std::swap(w, h);
        const auto [nw, nh] = tamanho_importado(w, h, tw, th);
        if (nw <= 0 || nh <= 0) {
            r.motivo = "fina";
            return r;
        }
        vips::VImage img;
        // FORCE makes thumbnail ignore the aspect ratio and hit both sides, which
        // tamanho_importado has already kept in proportion.
        if (nw != w || nh != h) {
            // Shrink-on-load, then Lanczos to the exact truncated size.
            img = vips::VImage::thumbnail(src.c_str(), nw,
                                          vips::VImage::option()->set("height", nh)->set("size", VIPS_SIZE_FORCE));
        } else {
            img = vips::VImage::new_from_file(src.c_str()).autorot();
        }
        if (img.interpretation() != VIPS_INTERPRETATION_sRGB && img.interpretation() != VIPS_INTERPRETATION_B_W)
            img = img.colourspace(VIPS_INTERPRETATION_sRGB);
        // JPEG has no alpha, so transparency is blended onto FUNDO_IMPORTACAO, the same value in
        // the three channels.
        if (img.has_alpha()) {
            const double f = FUNDO_IMPORTACAO;
            img = img.flatten(vips::VImage::option()->set("background", std::vector<double>{f, f, f}));
        }
        if (img.bands() == 1) img = img.bandjoin({img, img});
        if (img.bands() > 3) img = img.extract_band(0, vips::VImage::option()->set("n", 3));
        img = img.cast(VIPS_FORMAT_UCHAR);
        if (img.width() != nw || img.height() != nh)
            img = img.embed(0, 0, nw, nh, vips::VImage::option()->set("extend", VIPS_EXTEND_COPY));
        // libvips counts resolution in pixels per millimetre: 72 per inch / 25.4 is about 2.83.
        const double ppmm = 72.0 / 25.4;
        img = img.copy(vips::VImage::option()->set("xres", ppmm)->set("yres", ppmm));
        // The source's metadata stays behind; "strip" would drop the
        // resolution too, so the fields go one by one.
        if (gchar** campos = vips_image_get_fields(img.get_image())) {
            for (gchar** c = campos; *c; ++c) {
                const std::string nome(*c);
                if (nome.rfind("exif-", 0) == 0 || nome == "xmp-data" || nome == "iptc-data" || nome == "icc-profile-data")
                    vips_image_remove(img.get_image(), *c);
            }
            g_strfreev(campos);
        }
        // libvips computes pixels on demand, so a damaged source may fail only here; that is why
        // the encoding is inside the try.
        VipsBlob* blob = img.jpegsave_buffer(vips::VImage::option()->set("Q", 95));
        std::size_t n = 0;
        const void* dados = vips_blob_get(blob, &n);
        // The bytes are copied because the unref below may free the blob; g_malloc pairs with the
        // g_free after the write.
        buffer = g_malloc(n);
        std::memcpy(buffer, dados, n);
        tamanho = n;
        vips_area_unref(VIPS_AREA(blob));
    } catch (const vips::VError& e) {
        r.motivo = "ilegivel";
        r.detalhe = e.what();
        return r;
    } catch (...) {
        r.motivo = "ilegivel";
        return r;
    }

    fs::path tmp;
    std::string erro;
    const bool gravou = gravar_temporario(pasta, buffer, tamanho, tmp, erro);
    g_free(buffer);
    if (!gravou) {
        r.motivo = "gravar";
        r.detalhe = erro;
        return r;
    }
    const auto u = origem.stem().u8string();
    const std::string base(u.begin(), u.end());
    const std::string nome = base + ".jpg";
    // The name can be taken between the check and the move. `ocupado` reports that case and the
    // next turn picks a new name; another failure ends the loop, since a new name would not cure
    // it.
    for (int tentativa = 0; tentativa < 1000; ++tentativa) {
        const std::string alvo = nome_ocupado(pasta, nome) ? nome_numerado(pasta, nome) : nome;
        bool ocupado = false;
        const fs::path destino = pasta / fs::path(std::u8string(alvo.begin(), alvo.end()));
        if (mover_sem_substituir(tmp, destino, &erro, &ocupado)) {
            r.ok = true;
            r.destino = destino;
            return r;
        }
        if (!ocupado) break;
    }
    ::unlink(tmp.c_str());
    r.motivo = "gravar";
    r.detalhe = erro;
    return r;
}

}  // namespace veltramond::telas::galerias
