/*
 * Decides whether this process may go on by trying to take a lock file and, when that fails,
 * retrying for a limited time before giving up. garantir() builds the real environment and passes
 * it to _garantir(), which reaches the clock, the lock and the windows only through the functions
 * in Ambiente. Two files named after the host share the state between copies: the lock decides,
 * while the pid file only tells a later copy which process to look for.
 */
#include "telas/janela/instancia_unica.h"

#include <chrono>
#include <fstream>
#include <thread>

#include <QChar>
#include <QList>
#include <QString>

#include "base/_base.h"
#include "base/numero_texto.h"
#include "analytics/crash.h"
#include "base/i18n.h"

namespace veltramond::telas::janela::instancia_unica {

namespace fs = std::filesystem;

namespace {

// Also called from the handlers in garantir(), so an exception thrown by the log function is
// dropped here.
void _anotar(const FuncaoLog& log, std::string_view nivel, const std::string& msg)
{
    if (!log) return;
    try {
        log(nivel, "[INSTANCIA] " + msg);
    } catch (...) {
    }
}

std::string _pid_texto(const std::optional<long long>& pid) { return pid ? std::to_string(*pid) : std::string("None"); }

std::string _segundos_texto(double s) { return base::numero_texto::fixo(s, 1); }

}  // namespace

// Works on code points, not UTF-16 units, so the limit of 40 never cuts a surrogate pair in half.
// "Sala 2.lab" becomes "Sala_2_lab".
std::string _sufixo_maquina(const std::string& nome_maquina)
{
    const QString nome = QString::fromUtf8(nome_maquina.c_str(), static_cast<qsizetype>(nome_maquina.size()));
    const QList<uint> pontos = nome.isEmpty() ? QString::fromUtf8("maquina").toUcs4() : nome.toUcs4();
    QString saida;
    int n = 0;
    for (const uint c : pontos) {
        if (n >= 40) break;
        const bool ok = QChar::isLetterOrNumber(c) || c == u'-' || c == u'_';
        if (ok) {
            const char32_t cp = c;
            saida += QString::fromUcs4(&cp, 1);
        } else {
            saida += QLatin1Char('_');
        }
        ++n;
    }
    if (saida.isEmpty()) return "maquina";
    return saida.toStdString();
}

// An absent or failing name function counts as an empty name, so the lock is then
// "instancia_maquina.lock".
fs::path _caminho(const Ambiente& amb, std::string_view extensao)
{
    std::string host;
    try {
        host = amb.nome_maquina ? amb.nome_maquina() : std::string();
    } catch (...) {
        host.clear();
    }
    const std::string nome = "instancia_" + _sufixo_maquina(host) + "." + std::string(extensao);
    return amb.pasta / fs::path(nome);
}

std::optional<long long> _ler_pid(const fs::path& arquivo)
{
    try {
        std::ifstream in(arquivo, std::ios::binary);
        if (!in) return std::nullopt;
        std::stringstream ss;
        ss << in.rdbuf();
        std::string s = ss.str();
        const auto ini = s.find_first_not_of(" \t\r\n\v\f");
        if (ini == std::string::npos) return std::nullopt;
        const auto fim = s.find_last_not_of(" \t\r\n\v\f");
        s = s.substr(ini, fim - ini + 1);
        size_t usados = 0;
        const long long v = std::stoll(s, &usados, 10);
        // The whole trimmed text must be the number: " 4321\n" gives 4321, "4321x" gives nothing.
        // An overflowing number makes stoll throw and also ends as nothing.
        if (usados != s.size()) return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

void _gravar_pid(const fs::path& arquivo, long long pid)
{
    try {
        std::ofstream out(arquivo, std::ios::binary | std::ios::trunc);
        out << pid;
    } catch (...) {
    }
}

std::pair<std::string, std::string> _aviso_embutido(const std::string& idioma)
{
    if (idioma == "en") return {"Veltramond", "Veltramond is already running on this machine."};
    if (idioma == "es") return {"Veltramond", "Veltramond ya está abierto en esta máquina."};
    return {"Veltramond", "O Veltramond já está aberto nesta máquina."};
}

std::pair<std::string, std::string> _texto_aviso()
{
    try {
        base::i18n::carregar();
        const std::string titulo = base::i18n::t("instancia_unica.titulo");
        const std::string msg = base::i18n::t("instancia_unica.ja_aberto");
        // A text equal to its key counts as untranslated, and one is enough to replace both, so
        // title and message come from the same source.
        if (titulo != "instancia_unica.titulo" && msg != "instancia_unica.ja_aberto") return {titulo, msg};
        return _aviso_embutido(base::i18n::idioma_atual());
    } catch (...) {
        return _aviso_embutido("pt");
    }
}

Ambiente ambiente_real()
{
    Ambiente a;
    a.pasta = base::PASTA_LOG();
    a.nome_maquina = [] { return _nome_maquina_sistema(); };
    a.agora = [] {
        using namespace std::chrono;
        // A steady clock keeps the wait's length unaffected when the system time is changed.
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    };
    a.dormir = [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); };
    a.reservar = [](const fs::path& p) { return _reservar(p); };
    a.dono_vivo = [](long long pid) { return _dono_vivo(pid); };
    a.trazer_para_frente = [](long long pid) { return _trazer_para_frente(pid); };
    a.avisar = [] { _avisar(); };
    a.pid_proprio = _pid_proprio();
    return a;
}

bool _garantir(const FuncaoLog& log, const Ambiente& amb)
{
    // A folder that cannot be created throws, and garantir() then lets the program start without
    // the lock.
    fs::create_directories(amb.pasta);
    const fs::path arq_lock = _caminho(amb, "lock");
    const fs::path arq_pid = _caminho(amb, "pid");

    if (amb.reservar(arq_lock)) {
        // Written only once the lock is held, so a copy that is turned away never overwrites the
        // holder's pid.
        _gravar_pid(arq_pid, amb.pid_proprio);
        return true;
    }

    std::optional<long long> pid = _ler_pid(arq_pid);
    const bool vivo = pid && *pid != 0 && amb.dono_vivo(*pid);
    // A missing pid, pid 0 or an owner not reported alive gets the longer wait, 5.0 s instead of
    // 1.5 s.
    const double espera = vivo ? ESPERA_COM_JANELA : ESPERA_SEM_JANELA;
    _anotar(log, "INFO",
            "ja ha instancia (pid " + _pid_texto(pid) + "); aguardando ate " + _segundos_texto(espera) + "s");

    const double prazo = amb.agora() + espera;
    // The deadline is checked before each sleep, so the last try can fall just after it: with 1.5
    // s and instant tries, the eighth comes at about 1.6 s.
    while (amb.agora() < prazo) {
        amb.dormir(INTERVALO);
        if (amb.reservar(arq_lock)) {
            _gravar_pid(arq_pid, amb.pid_proprio);
            _anotar(log, "INFO", "a instancia anterior liberou — seguindo");
            return true;
        }
    }

    // Read again because another copy may have taken the lock and written its own pid during the
    // wait.
    pid = _ler_pid(arq_pid);
    const bool trouxe = pid && *pid != 0 && amb.trazer_para_frente(*pid);
    if (trouxe) {
        _anotar(log, "INFO", "segunda instancia barrada; janela do pid " + _pid_texto(pid) + " trazida a frente");
        return false;
    }
    _anotar(log, "INFO", "segunda instancia barrada; janela do pid " + _pid_texto(pid) + " nao localizada — avisando");
    amb.avisar();
    return false;
}

bool garantir(FuncaoLog log)
{
    try {
        Ambiente amb = ambiente_real();
        amb.pid_proprio = _pid_proprio();
        return _garantir(log, amb);
    } catch (const std::exception& e) {
        _anotar(log, "AVISO",
                std::string("trava falhou (") + analytics::crash::nome_tipo(e) + ": " + e.what() +
                    ") — abrindo assim mesmo");
        return true;
    } catch (...) {
        _anotar(log, "AVISO", "trava falhou (desconhecido: ) — abrindo assim mesmo");
        return true;
    }
}

}  // namespace veltramond::telas::janela::instancia_unica
