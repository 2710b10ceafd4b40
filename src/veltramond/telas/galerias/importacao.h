#pragma once
// Importing outside pictures into a folder of the pool: the batch runs on a
// worker thread behind a progress dialog with Cancel, and ends with a summary
// that names every picture that could not be imported and why.

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QString>

class QWidget;

namespace veltramond::telas::galerias {

struct FalhaImportacao {
    std::string nome;     // the source's file name
    std::string motivo;   // "ilegivel", "fina", "gravar"
    std::string detalhe;  // library or system text, may be empty
};

struct ResumoImportacao {
    int total = 0;
    int importadas = 0;
    bool cancelada = false;
    std::string erro_destino;  // the destination folder could not be made
    std::vector<FalhaImportacao> falhas;
    std::vector<std::filesystem::path> escritas;
};

// The picture names of a folder (one level), sorted by code point, whose
// last extension is a picture kind; entries are not checked to be files.
std::vector<std::filesystem::path> imagens_da_pasta(const std::filesystem::path& pasta);

// Converts every source into `destino` (created when missing), in order.
// `progresso` gets the count done after each picture; `cancelar` is read
// between pictures. Any thread.
ResumoImportacao importar_lote(const std::vector<std::filesystem::path>& origens, const std::filesystem::path& destino,
                               int tw, int th, const std::function<void(int)>& progresso,
                               const std::atomic<bool>& cancelar);

// Runs importar_lote on a worker with a modal progress dialog over `pai`
// and returns at once; `fim` runs on the interface thread afterwards, only
// while `pai` still exists.
void importar_com_progresso(QWidget* pai, std::vector<std::filesystem::path> origens, std::filesystem::path destino,
                            int tw, int th, std::function<void(const ResumoImportacao&)> fim);

// The summary text: how many were imported, how many failed and why.
QString texto_resumo(const ResumoImportacao& r);

}  // namespace veltramond::telas::galerias
