/*
 * Installs the shipped pictures and example experiments. importar_exemplos stops at once when the
 * settings carry the mark; otherwise it unpacks figuras.zip through copiar_figuras, then offers
 * the archives of each environment folder to the injected store. Pictures and experiments whose
 * names are already taken are left as they are, so a repeated run adds just what is absent. A
 * picture error propagates before the mark is stored, while a failing archive is skipped on its
 * own.
 */
#include "arranque/arranque_exemplos.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <QString>

#include "arranque/arranque.h"
#include "dados/zip_extracao.h"

namespace veltramond::arranque {

namespace fs = std::filesystem;

namespace {

std::string minusculas_ascii(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Both separators count, so "a/b\c.png" yields "c.png" and the folders inside the archive are
// dropped.
std::string ultimo_componente(const std::string& nome)
{
    const auto p = nome.find_last_of("/\\");
    return p == std::string::npos ? nome : nome.substr(p + 1);
}

// Writes `dados` as a new file; false when something already exists there.
bool gravar_novo(const fs::path& destino, const std::vector<char>& dados)
{
    // O_EXCL makes the existence test and the creation one step, so a file that appeared after the
    // caller's own check is kept.
    const int fd = ::open(destino.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST) return false;
        throw std::runtime_error("nao foi possivel criar " + destino.string());
    }
    size_t escrito = 0;
    // write may take fewer bytes than asked, so the loop resumes after what was stored.
    while (escrito < dados.size()) {
        const ssize_t r = ::write(fd, dados.data() + escrito, dados.size() - escrito);
        if (r <= 0) {
            ::close(fd);
            throw std::runtime_error("falha ao gravar " + destino.string());
        }
        escrito += static_cast<size_t>(r);
    }
    ::close(fd);
    return true;
}

void copiar_figuras(const fs::path& zip_path, const fs::path& pasta_figuras)
{
    int erro = 0;
    // zip_discard closes the archive without writing anything back, which fits a read-only open.
    std::unique_ptr<zip_t, decltype(&zip_discard)> z(zip_open(zip_path.c_str(), ZIP_RDONLY, &erro), zip_discard);
    if (!z) throw std::runtime_error("figuras.zip ilegivel");
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* nome_c = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), 0);
        if (nome_c == nullptr) continue;
        const std::string nome = nome_c;
        if (!eh_figura(nome)) continue;
        // The pool is flat: two entries with the same last component share one target, and the
        // first one wins.
        const fs::path destino = pasta_figuras / fs::path(ultimo_componente(nome));
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link also counts as taken.
        if (fs::exists(fs::symlink_status(destino, ec))) continue;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0)
            throw std::runtime_error("entrada ilegivel: " + nome);
        std::unique_ptr<zip_file_t, decltype(&zip_fclose)> f(zip_fopen_index(z.get(), static_cast<zip_uint64_t>(i), 0),
                                                             zip_fclose);
        if (!f) throw std::runtime_error("entrada ilegivel: " + nome);
        std::vector<char> dados(static_cast<size_t>(st.size));
        zip_int64_t lido = 0;
        while (lido < static_cast<zip_int64_t>(dados.size())) {
            const zip_int64_t r = zip_fread(f.get(), dados.data() + lido, dados.size() - static_cast<size_t>(lido));
            if (r <= 0) throw std::runtime_error("entrada truncada: " + nome);
            lido += r;
        }
        // release gives up the handle, so the unique_ptr does not close it again. The picture is
        // written only after this check has passed.
        if (!dados::zip_extracao::fechar_conferida(f.release()))
            throw std::runtime_error("entrada danificada: " + nome);
        gravar_novo(destino, dados);
    }
}

// Lowers by Unicode rules, unlike minusculas_ascii, so accented capitals are folded too.
std::string exibido_minusculo(const std::string& nome)
{
    return QString::fromUtf8(nome.c_str(), static_cast<qsizetype>(nome.size())).toLower().toStdString();
}

}  // namespace

bool eh_figura(const std::string& nome_entrada)
{
    const std::string ultimo = ultimo_componente(nome_entrada);
    const auto p = ultimo.rfind('.');
    // A name that merely starts with a dot has no extension: ".png" is refused, "a.PNG" is
    // accepted.
    if (p == std::string::npos || p == 0) return false;
    static const std::set<std::string> exts = {".jpeg", ".jpg", ".png", ".webp", ".gif", ".bmp"};
    return exts.count(minusculas_ascii(ultimo.substr(p))) > 0;
}

bool importar_exemplos(const nlohmann::ordered_json& cfg, const fs::path& pasta_exemplos, const fs::path& pasta_figuras,
                       const LojaExemplos& loja, const std::function<void()>& marcar)
{
    if (cfg.is_object()) {
        // Only a boolean true ends the import here; a missing key or a value such as 1 counts as
        // not yet done.
        const auto it = cfg.find("exemplos_importados");
        if (it != cfg.end() && it->is_boolean() && it->get<bool>()) return false;
    }
    fs::create_directories(pasta_figuras);
    bool marca = false;

    const fs::path zip_figuras = pasta_exemplos / "figuras.zip";
    if (fs::is_regular_file(zip_figuras)) {
        copiar_figuras(zip_figuras, pasta_figuras);
        marca = true;
    }

    for (const std::string ambiente : {"aula", "pesquisa"}) {
        const fs::path pasta = pasta_exemplos / ambiente;
        if (!fs::is_directory(pasta)) continue;
        std::set<std::string> em_uso;
        const auto lista = loja.listar(ambiente);
        if (lista.is_array()) {
            for (const auto& e : lista) em_uso.insert(texto_de(e, "nome"));
        }
        std::vector<std::string> nomes;
        for (const auto& ent : fs::directory_iterator(pasta)) {
            const std::string nome = ent.path().filename().string();
            const std::string baixo = minusculas_ascii(nome);
            // The suffix has six characters; the size test keeps the subtraction from wrapping
            // round on shorter names.
            if (baixo.size() >= 6 && baixo.compare(baixo.size() - 6, 6, ".vltmd") == 0) nomes.push_back(nome);
        }
        // directory_iterator promises no order. Sorting fixes the install order, and with it which
        // of two archives with the same "nome" gets in.
        std::sort(nomes.begin(), nomes.end());
        for (const auto& nome_arq : nomes) {
            try {
                const fs::path arq = pasta / fs::path(nome_arq);
                const auto reg = loja.ler_vltmd(arq);
                const std::string nome = texto_de(reg, "nome");
                if (em_uso.count(nome)) continue;
                const auto instalado = loja.importar(arq, ambiente, texto_de(reg, "id"));
                std::string exibido = texto_de(reg, "nome_exibido");
                if (exibido.empty()) exibido = nome;
                // Every pesquisa example is locked, but in aula only those with "aula" in the
                // displayed name: "Aula 1" is locked, "Demo" is not.
                const bool travar = ambiente == "pesquisa" ||
                                    exibido_minusculo(exibido).find("aula") != std::string::npos;
                // Uses the id from the installed record, since the archive's own may be empty.
                if (travar) loja.set_travado(ambiente, texto_de(instalado, "id"), true);
                em_uso.insert(nome);
                marca = true;
            } catch (...) {
                // One broken example never keeps the others out.
            }
        }
    }
    // Without figuras.zip and without a newly installed archive nothing is marked, so the next
    // call looks again.
    if (marca && marcar) marcar();
    return marca;
}

}  // namespace veltramond::arranque
