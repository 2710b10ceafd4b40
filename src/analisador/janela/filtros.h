#pragma once

// What the window's lists hold and how the filters choose among the loaded
// session files. No widgets here, so every rule can be tested headless.

#include "core/dados.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace analisador::janela {

// Why a load got no record of a file.
struct Recusa {
    core::MotivoRecusa motivo = core::MotivoRecusa::nenhum;  // stays nenhum for a sealed file
    bool cifrado = false;
};

// One loaded file: the reader's texts, or fallbacks for an unreadable file.
struct RegistroArquivo {
    std::string nome;              // last path component
    std::string caminho;           // path exactly as the load received it
    std::string experimento;       // reader's title, else the file name
    std::string participante;      // reader's participant, else "?"
    std::string data;              // reader's date text, else empty
    std::optional<Recusa> recusa;  // set when the load could not read it
};

// A row of the available list or of the averaging list. The rows of files
// the load could not read stay listed, marked; one entry is another's equal
// by file name and path alone.
struct EntradaLista {
    std::string nome;
    std::string caminho;
    std::optional<Recusa> recusa;
    bool operator==(const EntradaLista& o) const { return nome == o.nome && caminho == o.caminho; }
};

struct ValoresFiltro {
    std::string experimento = "Todos";
    std::string participante;
    std::string data_ini;
    std::string data_fim;
};

// "%d/%m/%Y", then "%d/%m/%y", then "%Y-%m-%d", the whole text; impossible
// calendar dates give nothing.
std::optional<std::chrono::year_month_day> ler_data(const std::string& texto);

// The entries of the records that pass the filters, in record order.
std::vector<EntradaLista> filtrar(const std::vector<RegistroArquivo>& registros, const ValoresFiltro& filtro);

// Row text: the whole name up to 34 characters, else 32 and an ellipsis.
std::string rotulo_linha(const std::string& nome);

// "Todos" followed by the distinct experiments, ordered by code point.
std::vector<std::string> escolhas_experimento(const std::vector<RegistroArquivo>& registros);

// Session-file paths of one folder (names ending ".csv" or ".csv.vtrm",
// any letter case; sub-folders not entered), joined to the folder text and
// ordered by code point. Nothing when the folder cannot be listed.
std::optional<std::vector<std::string>> listar_sessoes(const std::string& pasta);

// Last component of a path text.
std::string nome_do_caminho(const std::string& caminho);

}  // namespace analisador::janela
