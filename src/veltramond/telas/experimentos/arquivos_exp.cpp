/*
 * Derives archive file names from experiment records, exports a list of records through a function
 * given by the caller, and decides whether a record may be altered. In the bulk export each record
 * gets a name, caminho_livre makes it unique in the folder, and the exporter receives the final
 * path. Names are handled as UTF-8 strings and become paths only through de_u8, with para_u8 for
 * the way back.
 */
#include "telas/experimentos/arquivos_exp.h"

#include <system_error>

namespace veltramond::telas::experimentos {

namespace fs = std::filesystem;

namespace {

// A record that is not an object, a missing key and a value that is not a string all give an empty
// string; tem_texto tells those cases from a string that is really empty.
std::string texto(const json& exp, const char* chave)
{
    if (!exp.is_object()) return {};
    const auto it = exp.find(chave);
    return it != exp.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool tem_texto(const json& exp, const char* chave)
{
    if (!exp.is_object()) return false;
    const auto it = exp.find(chave);
    return it != exp.end() && it->is_string();
}

std::string aparar_brancos(const std::string& s)
{
    const char* brancos = " \t\n\r\f\v";
    const auto a = s.find_first_not_of(brancos);
    if (a == std::string::npos) return {};
    const auto b = s.find_last_not_of(brancos);
    return s.substr(a, b - a + 1);
}

std::string trocar_proibidos(std::string s)
{
    for (char& c : s)
        if (c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
            c = '_';
    return s;
}

// Going through char8_t makes the path read the bytes as UTF-8 on every platform; on Windows a
// plain narrow string would be read in the system code page.
fs::path de_u8(const std::string& s) { return fs::path(std::u8string(s.begin(), s.end())); }

std::string para_u8(const fs::path& p)
{
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

const char* const JUNCAO = " \u2014 ";

}  // namespace

std::string _nome_seguro(const std::string& nome)
{
    const std::string limpo = aparar_brancos(trocar_proibidos(nome));
    return limpo.empty() ? "experimento" : limpo;
}

std::string nome_sugerido_exportar(const json& exp)
{
    const std::string nome = texto(exp, "nome");
    const std::string exibido = aparar_brancos(texto(exp, "nome_exibido"));
    std::string base = nome;
    // The display name is added only when it says something new. "mem 1" with "Teste" gives
    // "mem_1_—_Teste.vltmd"; with "mem 1" again it gives "mem_1.vltmd".
    if (!exibido.empty() && exibido != nome) base += JUNCAO + exibido;
    for (char& c : base)
        if (c == ' ') c = '_';
    base = trocar_proibidos(base);
    if (aparar_brancos(base).empty()) base = "experimento";
    return base + ".vltmd";
}

std::string nome_arquivo_todos(const json& exp)
{
    const std::string exibido = aparar_brancos(texto(exp, "nome_exibido"));
    std::string partes = tem_texto(exp, "nome") ? texto(exp, "nome") : std::string("sem_nome");
    // Without a "nome" string any display name counts as different, giving "sem_nome —
    // Teste.vltmd". Spaces stay here, unlike in the suggested name.
    const bool difere = !tem_texto(exp, "nome") || exibido != texto(exp, "nome");
    if (!exibido.empty() && difere) partes += JUNCAO + exibido;
    return _nome_seguro(partes) + ".vltmd";
}

fs::path caminho_livre(const fs::path& pasta, const std::string& nome, std::set<fs::path>& usados)
{
    const fs::path original = pasta / de_u8(nome);
    auto livre = [&usados](const fs::path& p) {
        std::error_code ec;
        // symlink_status does not follow links, so a link whose target is gone still counts as a
        // taken name.
        return !usados.count(p) && !fs::exists(fs::symlink_status(p, ec));
    };
    fs::path escolhido = original;
    if (!livre(escolhido)) {
        const std::string stem = para_u8(original.stem());
        const std::string ext = para_u8(original.extension());
        for (int i = 2;; ++i) {
            // The number goes before the extension and is always added to the original stem, so
            // the third "a.vltmd" becomes "a (3).vltmd" and not "a (2) (2).vltmd".
            escolhido = pasta / de_u8(stem + " (" + std::to_string(i) + ")" + ext);
            if (livre(escolhido)) break;
        }
    }
    usados.insert(escolhido);
    return escolhido;
}

ResultadoExportarTodos exportar_todos(const std::vector<json>& itens, const fs::path& pasta, const FnExportar& exportar)
{
    ResultadoExportarTodos r;
    std::set<fs::path> usados;
    for (const auto& exp : itens) {
        // The name is reserved before the export runs, so a record that fails keeps it and later
        // records move on to the next number.
        const fs::path destino = caminho_livre(pasta, nome_arquivo_todos(exp), usados);
        try {
            exportar(exp, destino);
            ++r.gravados;
        } catch (...) {
            ++r.falhas;
        }
    }
    return r;
}

// Only a true or non-zero "travado" locks a record. A missing key, null or a string leaves it
// open, and the responsible person passes before the record is looked at.
bool pode_alterar(const json& exp, bool eh_responsavel)
{
    if (eh_responsavel) return true;
    if (!exp.is_object()) return true;
    const auto it = exp.find("travado");
    if (it == exp.end()) return true;
    if (it->is_boolean()) return !it->get<bool>();
    if (it->is_number()) return it->get<double>() == 0;
    return true;
}

}  // namespace veltramond::telas::experimentos
