// The Linux update: the running application image is replaced by a
// downloaded one through a small script that runs after the program closes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <random>

#include "atualizacao/instalador.h"
#include "atualizacao/instalador_interno.h"
#include "telas/i18n.h"

namespace veltramond::atualizacao::instalador {
namespace {

namespace fs = std::filesystem;
using telas::i18n::t;

std::mutex g_temp_mutex;
fs::path g_temp_teste;

// One line "[HH:MM:SS] msg" appended to the swap log. The file sits in a
// shared folder: a link planted under its name is never followed.
void _log(const fs::path& log_path, const std::string& msg)
{
    const std::time_t agora = std::time(nullptr);
    std::tm local{};
    localtime_r(&agora, &local);
    char hora[16];
    std::strftime(hora, sizeof hora, "%H:%M:%S", &local);
    const std::string linha = std::string("[") + hora + "] " + msg + "\n";
    const int fd = ::open(log_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    [[maybe_unused]] const auto n = ::write(fd, linha.data(), linha.size());
    ::close(fd);
}

// The path between double quotes in a bash line, read back unchanged.
std::string aspas(const std::string& caminho)
{
    std::string r;
    for (char c : caminho) {
        if (c == '\\' || c == '"' || c == '$' || c == '`') r += '\\';
        r += c;
    }
    return r;
}

// Python-style text literal of a value, for the log.
std::string literal(const std::string& v)
{
    std::string r = "'";
    for (char c : v) {
        if (c == '\\' || c == '\'') r += '\\';
        r += c;
    }
    return r + "'";
}

// An AppImage (type 2) is an ELF executable marked "AI\x02" at offset 8.
bool e_appimage(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    char cab[11] = {};
    if (!f.read(cab, sizeof cab)) return false;
    return std::memcmp(cab, "\x7f" "ELF", 4) == 0 && cab[8] == 'A' && cab[9] == 'I' && cab[10] == 2;
}

// Written under a unique name and renamed over the script's path, so a file
// or link that someone else left under that name is replaced, never written
// through.
void gravar_script(const fs::path& caminho, const std::string& texto)
{
    std::string modelo = (caminho.parent_path() / ".veltramond_update.XXXXXX").string();
    const int fd = ::mkstemp(modelo.data());
    if (fd < 0) throw std::runtime_error(std::strerror(errno));
    const bool escrito = ::write(fd, texto.data(), texto.size()) == static_cast<ssize_t>(texto.size());
    const int erro_escrita = errno;
    const bool modo = ::fchmod(fd, 0755) == 0;
    ::close(fd);
    if (!escrito || !modo) {
        ::unlink(modelo.c_str());
        throw std::runtime_error(std::strerror(escrito ? EPERM : erro_escrita));
    }
    if (::rename(modelo.c_str(), caminho.c_str()) != 0) {
        const int e = errno;
        ::unlink(modelo.c_str());
        throw std::runtime_error(std::strerror(e));
    }
}

std::string compor_script(const std::string& log_path, const std::string& novo, const std::string& atual)
{
    const std::string LOG = aspas(log_path), N = aspas(novo), C = aspas(atual);
    const std::string hora = "[$(date +%H:%M:%S)]";
    std::string s;
    s += "#!/bin/bash\n";
    s += "LOG=\"" + LOG + "\"\n";
    s += "echo \"" + hora + " Script iniciado\" >> \"$LOG\"\n";
    s += "sleep 3\n";
    s += "echo \"" + hora + " Aguardou 3s, iniciando substitui\u00e7\u00e3o\" >> \"$LOG\"\n";
    // Copied beside the running image first and renamed over it in one step:
    // a copy that fails half-way never takes the program's place.
    s += "cp -f -- \"" + N + "\" \"" + C + ".novo\" && chmod +x -- \"" + C + ".novo\" && mv -f -- \"" + C +
         ".novo\" \"" + C + "\" && { echo \"" + hora + " mv OK\" >> \"$LOG\"; rm -f -- \"" + N +
         "\"; } || { rm -f -- \"" + C + ".novo\"; echo \"" + hora + " ERRO mv\" >> \"$LOG\"; }\n";
    s += "chmod +x -- \"" + C + "\" && echo \"" + hora + " chmod OK\" >> \"$LOG\" || echo \"" + hora +
         " ERRO chmod\" >> \"$LOG\"\n";
    s += "echo \"" + hora + " Relan\u00e7ando app...\" >> \"$LOG\"\n";
    s += "\"" + C + "\" &\n";
    s += "echo \"" + hora + " Lan\u00e7amento enviado (PID=$!)\" >> \"$LOG\"\n";
    return s;
}

}  // namespace

fs::path pasta_temp()
{
    {
        std::lock_guard trava(g_temp_mutex);
        if (!g_temp_teste.empty()) return g_temp_teste;
    }
    std::error_code ec;
    fs::path p = fs::temp_directory_path(ec);
    return ec ? fs::path("/tmp") : p;
}

void _definir_pasta_temp_para_testes(const fs::path& pasta)
{
    std::lock_guard trava(g_temp_mutex);
    g_temp_teste = pasta;
}

bool aplicar_linux(const std::string& new_appimage, CbTexto cb_erro, CbTexto cb_info)
{
    const fs::path temp = pasta_temp();
    const fs::path log_path = temp / "veltramond_update.log";
    const std::string log_txt = log_path.string();
    auto avisar = [](const CbTexto& cb, const std::string& texto) {
        if (cb) cb(texto);
    };

    std::error_code ec;
    const fs::path novo = fs::u8path(new_appimage);
    const bool existe = fs::exists(novo, ec);
    const auto tamanho = existe ? fs::file_size(novo, ec) : 0;
    _log(log_path, "=== Iniciando update Linux ===");
    _log(log_path, "new_appimage = " + new_appimage);
    _log(log_path, std::string("exists       = ") + (existe ? "True" : "False"));
    _log(log_path, "size         = " + (existe && !ec ? std::to_string(tamanho) : std::string("N/A")) + " bytes");

    const char* env = std::getenv("APPIMAGE");
    const std::string atual = env ? env : "";
    const bool atual_existe = !atual.empty() && fs::exists(fs::u8path(atual), ec);
    _log(log_path, "APPIMAGE env = " + literal(atual));
    _log(log_path, std::string("current exists = ") + (atual.empty() ? "N/A" : atual_existe ? "True" : "False"));

    if (!atual_existe) {
        _log(log_path, "AVISO: APPIMAGE n\u00e3o definido ou n\u00e3o existe \u2014 exibindo instru\u00e7\u00e3o manual");
        avisar(cb_info, t("atualizacao.linux_manual", {{"caminho", new_appimage}, {"log", log_txt}}));
        return false;
    }

    // A file that is not an application image never takes the program's place.
    if (existe && !e_appimage(novo)) {
        _log(log_path, "ERRO: o arquivo baixado nao e um AppImage \u2014 nada foi alterado");
        avisar(cb_erro, t("atualizacao.linux_imagem_invalida", {{"caminho", new_appimage}, {"log", log_txt}}));
        return false;
    }

    fs::permissions(novo, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, ec);
    _log(log_path, ec ? "ERRO chmod: " + ec.message() : std::string("chmod no novo AppImage: OK"));

    const fs::path script = temp / "veltramond_update.sh";
    try {
        gravar_script(script, compor_script(log_txt, new_appimage, atual));
        _log(log_path, "Script criado: " + script.string());
    } catch (const std::exception& e) {
        _log(log_path, std::string("ERRO ao criar script: ") + e.what());
        avisar(cb_erro, t("atualizacao.linux_erro_script", {{"erro", e.what()}, {"log", log_txt}}));
        return false;
    }

    try {
        const Plataforma p = detalhe::plataforma();
        if (!p.iniciar_bash) throw std::runtime_error("bash indisponivel");
        const long long pid = p.iniciar_bash(script.string());
        _log(log_path, "bash lan\u00e7ado (PID=" + std::to_string(pid) + ") \u2014 encerrando app");
    } catch (const std::exception& e) {
        _log(log_path, std::string("ERRO ao lan\u00e7ar bash: ") + e.what());
        avisar(cb_erro, t("atualizacao.linux_erro_exec", {{"erro", e.what()}, {"log", log_txt}}));
        return false;
    }
    avisar(cb_info, t("atualizacao.linux_em_andamento", {{"log", log_txt}}));
    return true;
}

}  // namespace veltramond::atualizacao::instalador
