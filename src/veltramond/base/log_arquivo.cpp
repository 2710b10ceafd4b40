#include "base/log_arquivo.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "base/_base.h"
#include "base/io_atomico.h"

namespace fs = std::filesystem;

namespace veltramond::base {

namespace {

std::mutex g_log_lock;

constexpr size_t LINHAS_MANTIDAS = 499;

// Lines of the old file, each ending normalised to LF (universal newlines).
// A line that is not valid UTF-8 (a bad byte, a write cut in the middle of a
// character) is left out on its own: the lines around it are kept.
std::vector<std::string> linhas_do_arquivo(const fs::path& arquivo)
{
    std::vector<std::string> linhas;
    std::ifstream in(arquivo, std::ios::binary);
    if (!in) return linhas;
    const std::string bruto((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return linhas;
    std::string atual;
    auto fechar = [&](bool com_fim) {
        if (com_fim) atual.push_back('\n');
        if (base::utf8_valido(atual)) linhas.push_back(std::move(atual));
        atual.clear();
    };
    for (size_t i = 0; i < bruto.size(); ++i) {
        const char c = bruto[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < bruto.size() && bruto[i + 1] == '\n') ++i;
            fechar(true);
        } else {
            atual.push_back(c);
        }
    }
    if (!atual.empty()) fechar(false);
    return linhas;
}

}  // namespace

void _log_arquivo(std::string_view nivel, std::string_view msg) noexcept
{
    try {
        const fs::path pasta = base::PASTA_LOG();
        fs::create_directories(pasta);
        const fs::path arquivo = pasta / "veltramond.log";
        // A message with broken UTF-8 would make the whole file unreadable
        // to the next write, which would then start the log over.
        std::string entrada = base::carimbo_agora();
        entrada += " [";
        entrada += base::utf8_substituir_invalidos(nivel);
        entrada += "] ";
        entrada += base::utf8_substituir_invalidos(msg);
        entrada += "\n";

        std::lock_guard<std::mutex> trava(g_log_lock);
        std::vector<std::string> linhas = linhas_do_arquivo(arquivo);
        const size_t inicio = linhas.size() > LINHAS_MANTIDAS ? linhas.size() - LINHAS_MANTIDAS : 0;
        std::string texto;
        for (size_t i = inicio; i < linhas.size(); ++i) texto += linhas[i];
        // The old file may end without a line break (a write cut short).
        if (!texto.empty() && texto.back() != '\n') texto.push_back('\n');
        texto += entrada;
        io_atomico::escrever_atomico_sem_sincronizar_pasta(arquivo, texto);
    } catch (...) {
    }
}

}  // namespace veltramond::base
