#pragma once
// Pictures written and read with libvips (kept apart from Qt headers).
#include <string>
#include <vector>

double dpi_gravado(const std::string& caminho);

// A small picture of one kind, with exact stored values, for the conversion
// table: "cinza8", "cinza16", "alfa", "cmyk", "cmyk_grande", "girada",
// "cinza16_grande". Each is a grey-128 or coloured field with a block of
// another value; tests/galerias/test_conversao.cpp lists what each holds.
void gravar_amostra(const std::string& tipo, const std::string& caminho);

struct PixelsLidos {
    int largura = 0;
    int altura = 0;
    int canais = 0;
    bool orientacao = false;           // an orientation tag other than "as stored"
    std::vector<unsigned char> bytes;  // rows packed, `canais` bytes a pixel
};
// The file's pixels as stored, 8 bits a channel, no orientation applied.
PixelsLidos ler_pixels(const std::string& caminho);
