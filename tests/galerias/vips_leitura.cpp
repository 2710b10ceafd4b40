#include <vips/vips8>

#include "vips_leitura.h"

double dpi_gravado(const std::string& caminho) {
    static const bool iniciado = VIPS_INIT("testes") == 0;
    if (!iniciado) return 0;
    auto img = vips::VImage::new_from_file(caminho.c_str());
    return img.xres() * 25.4;
}
