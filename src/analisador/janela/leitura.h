#pragma once

// Reading many session files for the window: each file's outcome as the
// loads and charts need it, and many files read on a few threads while the
// caller takes them in list order. No widgets here.

#include "core/dados.h"
#include "janela/filtros.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace analisador::janela {

// What reading one file gave: the record, or nothing and why; whether the
// text stops before its last section; for a sealed file that does not open,
// the reader's finished sentence (its reason stays `nenhum`).
struct Lido {
    std::optional<core::DadosParticipante> dados;
    std::optional<std::string> cifrado;
    core::MotivoRecusa motivo = core::MotivoRecusa::nenhum;
    bool incompleto = false;
};
// Called from reading threads: it must not throw (ler_sessao catches all).
using Leitor = std::function<Lido(const std::string& caminho)>;

// ler_csv on the path text; any failure but a sealed file's is an unreadable file.
Lido ler_sessao(const std::string& caminho);

// The loaded-file record of one path from what reading it gave.
RegistroArquivo registro_de(const std::string& caminho, const Lido& lido);

// Threads for reading: the cores this process may run on, at most 8.
unsigned threads_de_leitura();

// Reads every path with `ler` on up to `threads` threads (on the calling one
// when 1), at most a few files per thread ahead of the caller, and hands each
// outcome to `receber` on the calling thread in path order, so memory holds a
// few records whatever the count. A stop request ends it early (fewer calls);
// an exception from `receber` ends the reading and goes on to the caller.
void ler_em_ordem(const std::vector<std::string>& caminhos, const Leitor& ler,
                  const std::function<void(std::size_t, Lido&&)>& receber, unsigned threads,
                  std::stop_token parar = {});

}  // namespace analisador::janela
