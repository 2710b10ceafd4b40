#pragma once
// What the program and its picture helper (veltramond-figuras) say to each
// other over the helper's standard input and output: one request, then its
// answer, in the machine's own byte order (both ends come from one build).
//
// Request: the byte 'F' (the picture scaled to w x h) or 'T' (the picture's
// size), then w, h and the path's length as 32-bit unsigned numbers, then the
// path's bytes (w and h are 0 in a size request).
// Answer: the byte 'S', the width and the height (32-bit), and for 'F' the
// w x h x 3 RGB bytes; or the byte 'N' when the file is no picture that
// libvips reads (the same "none" the in-process functions give); or, for
// 'F', the byte 'G' with the header's width and height when the picture is
// far too large to be one of the pool's (refused before decoding).
// Before the answer the helper sends the byte 'A' when it takes the request
// and again every BATIDA_MS while it works on it: a helper that is alive but
// busy is told apart from one that hangs or stopped.
#include <cstdint>
#include <cstring>
#include <string>

namespace veltramond::sessao::protocolo_figuras {

constexpr char FIGURA = 'F';
constexpr char TAMANHO = 'T';
constexpr char SIM = 'S';
constexpr char NAO = 'N';
constexpr char GRANDE = 'G';
constexpr char VIVO = 'A';
constexpr int BATIDA_MS = 200;

// Paths longer than this are refused at both ends.
constexpr std::uint32_t MAX_CAMINHO = 64 * 1024;
// libvips' own bound on a side: an answer past it is not from the helper.
constexpr std::uint32_t MAX_LADO = 10'000'000;

constexpr std::size_t CABECALHO_PEDIDO = 1 + 3 * 4;
constexpr std::size_t CABECALHO_RESPOSTA = 2 * 4;  // after the 'S'

inline void por_u32(std::string& s, std::uint32_t v)
{
    char b[4];
    std::memcpy(b, &v, 4);
    s.append(b, 4);
}

inline std::uint32_t tirar_u32(const unsigned char* p)
{
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

inline std::string pedido(char tipo, const std::string& caminho, std::uint32_t w, std::uint32_t h)
{
    std::string s(1, tipo);
    por_u32(s, w);
    por_u32(s, h);
    por_u32(s, static_cast<std::uint32_t>(caminho.size()));
    s += caminho;
    return s;
}

}  // namespace veltramond::sessao::protocolo_figuras
