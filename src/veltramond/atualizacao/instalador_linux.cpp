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
#include <system_error>

#include "atualizacao/assinatura_imagem.h"
#include "atualizacao/instalador.h"
#include "atualizacao/instalador_interno.h"
#include "base/i18n.h"
#include "base/texto_erro.h"

namespace veltramond::atualizacao::instalador {
namespace {

// The program's log of the update, beside the swap's own log file.
base::LogDeModulo& log_programa() { return base::log_de_modulo("UPDATE"); }

namespace fs = std::filesystem;
using base::i18n::t;

std::mutex g_temp_mutex;
fs::path g_temp_teste;

// One line "[HH:MM:SS] msg" appended to the swap log, which lives in the
// swap's private folder; a link is never followed all the same.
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
    return std::memcmp(cab,
                       "\x7f"
                       "ELF",
                       4) == 0 &&
           cab[8] == 'A' && cab[9] == 'I' && cab[10] == 2;
}

// The swap's own folder under the temporary folder: made fresh with mode
// 0700, so nothing another user planted (a link, a file) sits under the
// script's or the log's name.
fs::path pasta_privada(const fs::path& temp)
{
    std::string modelo = (temp / "veltramond_update.XXXXXX").string();
    if (::mkdtemp(modelo.data()) == nullptr) throw std::system_error(errno, std::generic_category());
    return modelo;
}

void gravar_script(const fs::path& caminho, const std::string& texto)
{
    const int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (fd < 0) throw std::system_error(errno, std::generic_category());
    const bool escrito = ::write(fd, texto.data(), texto.size()) == static_cast<ssize_t>(texto.size());
    const int erro = errno;
    ::close(fd);
    if (!escrito) {
        ::unlink(caminho.c_str());
        throw std::system_error(erro, std::generic_category());
    }
}

// The script takes its paths as arguments ($1 log, $2 new image, $3 running
// image, $4 the program's process id), so no path is ever read as code.
std::string compor_script()
{
    return R"SH(#!/bin/bash
LOG="$1"
NOVO="$2"
ATUAL="$3"
PID_APP="$4"
ANTERIOR="$ATUAL.anterior"
registrar() { echo "[$(date +%H:%M:%S)] $1" >> "$LOG"; }
registrar "Script iniciado"
# The program closes right after starting this script: wait for its process
# to end (at most 2 minutes), not for a fixed time.
n=0
while kill -0 "$PID_APP" 2>/dev/null && [ "$n" -lt 1200 ]; do sleep 0.1; n=$((n+1)); done
registrar "Programa encerrado (PID=$PID_APP), iniciando substituição"
# The new image is copied beside the running one and renamed over it in one
# step; the old one stays as ANTERIOR until the new one has started.
TROCOU=0
if cp -f -- "$NOVO" "$ATUAL.novo" && chmod +x -- "$ATUAL.novo"; then
    if { ln -f -- "$ATUAL" "$ANTERIOR" 2>/dev/null || cp -pf -- "$ATUAL" "$ANTERIOR"; } && mv -f -- "$ATUAL.novo" "$ATUAL"; then
        TROCOU=1
    fi
fi
if [ "$TROCOU" = 1 ]; then registrar "mv OK"; else rm -f -- "$ATUAL.novo"; registrar "ERRO mv"; fi
chmod +x -- "$ATUAL" && registrar "chmod OK" || registrar "ERRO chmod"
registrar "Relançando app..."
"$ATUAL" &
NOVO_PID=$!
registrar "Lançamento enviado (PID=$NOVO_PID)"
[ "$TROCOU" = 1 ] || exit 0
# Started: still running after 10 s, or ended on its own without an error.
n=0
while kill -0 "$NOVO_PID" 2>/dev/null && [ "$n" -lt 100 ]; do sleep 0.1; n=$((n+1)); done
STATUS=0
kill -0 "$NOVO_PID" 2>/dev/null || { wait "$NOVO_PID"; STATUS=$?; }
if [ "$STATUS" = 0 ]; then
    rm -f -- "$ANTERIOR" "$NOVO"
    registrar "Nova versão iniciada; imagem anterior removida"
else
    registrar "ERRO: a nova versão não iniciou (código $STATUS)"
    if mv -f -- "$ANTERIOR" "$ATUAL"; then
        registrar "Imagem anterior restaurada"
        "$ATUAL" &
        registrar "Versão anterior relançada (PID=$!)"
    else
        registrar "ERRO ao restaurar a imagem anterior: $ANTERIOR"
    fi
fi
)SH";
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
    auto avisar = [](const CbTexto& cb, const std::string& texto) {
        if (cb) cb(texto);
    };
    const fs::path temp = pasta_temp();
    fs::path pasta;
    try {
        pasta = pasta_privada(temp);
    } catch (const std::exception& e) {
        avisar(cb_erro,
               t("atualizacao.linux_erro_script",
                 {{"erro", base::texto_do_erro(e, log_programa(), "pasta do update")}, {"log", temp.string()}}));
        return false;
    }
    const fs::path log_path = pasta / "veltramond_update.log";
    const std::string log_txt = log_path.string();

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
        _log(log_path,
             "AVISO: APPIMAGE n\u00e3o definido ou n\u00e3o existe \u2014 exibindo instru\u00e7\u00e3o manual");
        avisar(cb_info, t("atualizacao.linux_manual", {{"caminho", new_appimage}, {"log", log_txt}}));
        return false;
    }

    // A file that is not an application image never takes the program's place.
    if (existe && !e_appimage(novo)) {
        _log(log_path, "ERRO: o arquivo baixado nao e um AppImage \u2014 nada foi alterado");
        avisar(cb_erro, t("atualizacao.linux_imagem_invalida", {{"caminho", new_appimage}, {"log", log_txt}}));
        return false;
    }

    // Only an image signed by the publisher's key takes the program's place;
    // a refused one is deleted so it is never run by hand or retried as is.
    if (const auto motivo = verificar_assinatura_imagem(novo)) {
        _log(log_path, "ERRO: " + *motivo + " \u2014 nada foi alterado");
        fs::remove(novo, ec);
        fs::remove(fs::path(novo).concat(SUFIXO_ASSINATURA), ec);
        avisar(cb_erro, t("atualizacao.linux_assinatura_invalida", {{"log", log_txt}}));
        return false;
    }

    fs::permissions(novo, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add,
                    ec);
    _log(log_path, ec ? "ERRO chmod: " + ec.message() : std::string("chmod no novo AppImage: OK"));

    const fs::path script = pasta / "veltramond_update.sh";
    try {
        gravar_script(script, compor_script());
        _log(log_path, "Script criado: " + script.string());
    } catch (const std::exception& e) {
        _log(log_path, std::string("ERRO ao criar script: ") + e.what());
        avisar(cb_erro, t("atualizacao.linux_erro_script",
                          {{"erro", base::texto_do_erro(e, log_programa(), "script do update")}, {"log", log_txt}}));
        return false;
    }

    try {
        const Plataforma p = detalhe::plataforma();
        if (!p.iniciar_bash) throw std::runtime_error("bash indisponivel");
        const long long pid =
            p.iniciar_bash(script.string(), {log_txt, new_appimage, atual, std::to_string(::getpid())});
        _log(log_path, "bash lan\u00e7ado (PID=" + std::to_string(pid) + ") \u2014 encerrando app");
    } catch (const std::exception& e) {
        _log(log_path, std::string("ERRO ao lan\u00e7ar bash: ") + e.what());
        avisar(cb_erro, t("atualizacao.linux_erro_exec",
                          {{"erro", base::texto_do_erro(e, log_programa(), "bash do update")}, {"log", log_txt}}));
        return false;
    }
    avisar(cb_info, t("atualizacao.linux_em_andamento", {{"log", log_txt}}));
    return true;
}

// A per-user image in a folder the user can write is replaced by the swap
// without any rights beyond the user's own.
bool pode_instalar_sem_admin()
{
    const char* env = std::getenv("APPIMAGE");
    if (env == nullptr || *env == '\0') return false;
    const fs::path imagem = fs::u8path(env);
    std::error_code ec;
    if (!fs::is_regular_file(imagem, ec)) return false;
    const fs::path pasta = imagem.parent_path().empty() ? fs::path(".") : imagem.parent_path();
    return ::access(pasta.c_str(), W_OK | X_OK) == 0;
}

}  // namespace veltramond::atualizacao::instalador
