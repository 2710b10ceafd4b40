#pragma once
// The read of a store file's text: the value the JSON library's own parse
// makes of it (the same key order; a repeated key keeps its first place and
// its last value), or a discarded value for the same texts base::json_entrada
// refuses (not exactly one valid value, a NUL byte, nesting deeper than the
// bound). Built through the parser's event interface so that every array and
// object is allocated once at its final size: the library's own build grows
// each by doubling, and a list held for the program's life would then carry
// the spare room or pay a second pass to give it back.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/json_entrada.h"

namespace veltramond::dados::leitura_lista {

// `a_cada_elemento`, when given, sees each element of a top-level list as
// soon as it is complete, while what it was built from is still in the
// processor's cache (it is called whether or not the rest of the text turns
// out valid).
nlohmann::ordered_json ler(std::string_view texto, int profundidade = base::json_entrada::PROFUNDIDADE_MAXIMA,
                           const std::function<void(const nlohmann::ordered_json&)>& a_cada_elemento = {});

// As ler(), with a list laid out as the store writes it (one element to a
// line, at the first element's indent) read in up to `partes` runs of
// consecutive elements at once, all but the first on threads of their own.
// Each element is seen by `a_cada_elemento(run, element)` on its run's
// thread, in order within the run. The two bytes at each cut of `texto`
// are changed during the read and given back. When the text cannot be cut
// so, or a run is refused, the whole text is read as ler() reads it:
// `recomecar()` first, then every element seen as run 0.
nlohmann::ordered_json ler_em_partes(char* texto, std::size_t tamanho, int partes, int profundidade,
                                     const std::function<void(int, const nlohmann::ordered_json&)>& a_cada_elemento,
                                     const std::function<void()>& recomecar);

// The calling worker's heap made ready, in a few large steps, for what
// reading `bytes` of text allocates (the values, and what a caller makes of
// them as they come). The C library grows a worker's heap by the page it
// needs, a system call each, and each such call cost tens of microseconds in
// a virtual machine: thousands of them came to a third of a worker's first
// read of a large store. Grown at once and freed, the room stays open for the
// read, and its pages cost no memory until they are used. The last block is
// held until this is destroyed, so that the room is not trimmed away before
// the read is over; then what was left unused is handed back. The main
// thread's heap grows with room to spare already: nothing is done there.
// ler_em_partes() makes it ready on each thread it reads on.
class HeapPreparado {
public:
    explicit HeapPreparado(std::size_t bytes);
    HeapPreparado(const HeapPreparado&) = delete;
    HeapPreparado& operator=(const HeapPreparado&) = delete;
    ~HeapPreparado();

    // The room made, in bytes (0 on the main thread or below the smallest
    // size worth it), and the blocks it was made in.
    std::size_t preparado() const { return preparado_; }
    std::size_t blocos() const { return blocos_; }

    // What a read allocates for each byte of a store's text, with room for
    // what a caller makes of the values as they come (about 6 measured on a
    // store of typical experiments when each record was also converted as
    // it was read; the values alone take less, and room left unused costs
    // no memory), and the least text worth the preparation.
    static constexpr std::size_t BYTES_POR_BYTE = 6;
    static constexpr std::size_t MINIMO = std::size_t{1} << 20;

private:
    void* retido_ = nullptr;
    std::size_t preparado_ = 0;
    std::size_t blocos_ = 0;
};

// A file's bytes read whole into memory of their own, given back to the
// system as soon as the reading is over: a text of many megabytes taken from
// the heap would leave there a hole that the values made from it, allocated
// meanwhile, keep from being returned (the resident size would stay that
// much higher for the program's life).
class TextoDoArquivo {
public:
    TextoDoArquivo() = default;
    TextoDoArquivo(const TextoDoArquivo&) = delete;
    TextoDoArquivo& operator=(const TextoDoArquivo&) = delete;
    ~TextoDoArquivo();

    // Reads the whole file (`previsto`: the size it had when looked at; it
    // may have grown since). False when it cannot be opened or read.
    bool ler(const std::filesystem::path& caminho, std::size_t previsto);
    std::string_view texto() const { return {dados_, tamanho_}; }
    char* dados() { return dados_; }

    // The most one read call asks for. A single call for a file of tens of
    // megabytes stays that many milliseconds in the kernel, which need not
    // hand the core over meanwhile: the interface thread, waiting on the same
    // core for its next turn, missed frames while a worker read the store.
    static constexpr std::size_t LEITURA_MAXIMA = std::size_t{1} << 20;
    // The largest one read call of the last ler() returned.
    std::size_t maior_leitura() const { return maior_leitura_; }

private:
    bool crescer(std::size_t capacidade);
    char* dados_ = nullptr;
    std::size_t capacidade_ = 0;
    std::size_t tamanho_ = 0;
    std::size_t maior_leitura_ = 0;
};

}  // namespace veltramond::dados::leitura_lista
