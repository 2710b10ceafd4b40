// The floor the gallery is compared with: libvips' own thumbnail call on
// each file, one after another, with nothing around it.
#include <vips/vips8>

#include <chrono>
#include <string>
#include <vector>

double piso_vips_ms_por_arquivo(const std::vector<std::string>& arquivos, int lado);

double piso_vips_ms_por_arquivo(const std::vector<std::string>& arquivos, int lado)
{
    if (VIPS_INIT("bench") != 0 || arquivos.empty()) return 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (const auto& a : arquivos) {
        auto img = vips::VImage::thumbnail(a.c_str(), lado, vips::VImage::option()->set("height", lado));
        std::size_t n = 0;
        g_free(img.write_to_memory(&n));
    }
    const std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - t0;
    return d.count() / static_cast<double>(arquivos.size());
}
