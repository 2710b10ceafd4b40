#pragma once
// Experiment archives seen from the Experiments screen, without widgets: the
// file names offered and written, the export of a whole environment into a
// folder, and the rights an action on a card needs.

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltramond::telas::experimentos {

using json = nlohmann::ordered_json;

// Replaces \ / : * ? " < > | by "_", trims white space at both ends; an
// empty result becomes "experimento".
std::string _nome_seguro(const std::string& nome);

// Name offered by the save dialog of one export: `nome`, " — " and the
// display name when it adds something, spaces as "_", ".vltmd". Characters
// that a file name cannot hold are replaced too, so the offer is never a path.
std::string nome_sugerido_exportar(const json& exp);

// File name of one record in the export of all ("sem_nome" without `nome`).
std::string nome_arquivo_todos(const json& exp);

// `pasta`/`nome`, or, when that file exists or was already written in this
// run (`usados`), the first free "<stem> (2)<ext>", "<stem> (3)<ext>"... The
// returned path is added to `usados`.
std::filesystem::path caminho_livre(const std::filesystem::path& pasta, const std::string& nome,
                                    std::set<std::filesystem::path>& usados);

struct ResultadoExportarTodos {
    int gravados = 0;  // archives written (each under its own name)
    int falhas = 0;    // records whose export failed
};

// Writes one archive per record into `pasta` through `exportar`, never over
// a file that exists or that this run wrote. A failing record is counted
// and skipped.
using FnExportar = std::function<void(const json& exp, const std::filesystem::path& caminho)>;
ResultadoExportarTodos exportar_todos(const std::vector<json>& itens, const std::filesystem::path& pasta,
                                      const FnExportar& exportar);

// A locked experiment may be changed (deleted, emptied from the trash) only
// by the Responsible Professor.
bool pode_alterar(const json& exp, bool eh_responsavel);

}  // namespace veltramond::telas::experimentos
