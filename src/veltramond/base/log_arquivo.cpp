#include "base/log_arquivo.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/_base.h"
#include "base/io_atomico.h"

namespace fs = std::filesystem;

namespace veltramond::base {

namespace {

std::mutex g_log_lock;

constexpr size_t LINHAS_MANTIDAS = 499;

// Lines of the old file, without their endings (CR, LF or CRLF: universal
// newlines), the last one also when it has none. A line that is not valid
// UTF-8 (a bad byte, a write cut in the middle of a character) is left out
// on its own: the lines around it are kept.
std::vector<std::string_view> linhas_do_arquivo(std::string_view bruto)
{
    std::vector<std::string_view> linhas;
    size_t i = 0;
    while (i < bruto.size()) {
        const size_t fim = bruto.find_first_of("\r\n", i);
        const std::string_view texto = bruto.substr(i, fim == std::string_view::npos ? std::string_view::npos : fim - i);
        if (base::utf8_valido(texto)) linhas.push_back(texto);
        if (fim == std::string_view::npos) break;
        i = fim + (bruto[fim] == '\r' && fim + 1 < bruto.size() && bruto[fim + 1] == '\n' ? 2 : 1);
    }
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
        const std::string antigo = ler_arquivo_inteiro(arquivo);
        const std::vector<std::string_view> linhas = linhas_do_arquivo(antigo);
        const size_t inicio = linhas.size() > LINHAS_MANTIDAS ? linhas.size() - LINHAS_MANTIDAS : 0;
        std::string texto;
        texto.reserve(antigo.size() + entrada.size() + 1);
        // The old file may end without a line break (a write cut short):
        // every kept line gets one.
        for (size_t i = inicio; i < linhas.size(); ++i) {
            texto += linhas[i];
            texto.push_back('\n');
        }
        texto += entrada;
        io_atomico::escrever_atomico_sem_sincronizar_pasta(arquivo, texto);
    } catch (...) {
    }
}

void LogDeModulo::escrever(const std::string& msg) noexcept
{
    try {
        Destino desvio;
        {
            std::lock_guard trava(mutex_);
            desvio = desvio_;
        }
        if (desvio)
            desvio(msg);
        else
            _log_arquivo(etiqueta_, msg);
    } catch (...) {
    }
}

void LogDeModulo::desviar(Destino destino)
{
    std::lock_guard trava(mutex_);
    desvio_ = std::move(destino);
}

LogDeModulo& log_de_modulo(std::string_view etiqueta)
{
    static auto* trava_logs = new std::mutex();
    static auto* logs = new std::map<std::string, LogDeModulo, std::less<>>();
    std::lock_guard trava(*trava_logs);
    auto it = logs->find(etiqueta);
    if (it == logs->end()) it = logs->try_emplace(std::string(etiqueta), std::string(etiqueta)).first;
    return it->second;
}

}  // namespace veltramond::base
