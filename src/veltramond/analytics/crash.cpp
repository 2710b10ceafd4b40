#include "analytics/crash.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <typeinfo>

#include <csignal>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>

#include "analytics/anonimizar.h"
#include "analytics/coletor.h"
#include "analytics/enviador.h"
#include "base/log_arquivo.h"
#include "base/threads_contadas.h"

namespace veltramond::analytics::crash {
namespace {
// Stack of the last exception thrown on each thread, taken at the throw:
// once an exception is caught its stack is gone.
thread_local void* t_pilha_lancamento[64];
thread_local int t_n_lancamento = 0;
}  // namespace
}  // namespace veltramond::analytics::crash

namespace __cxxabiv1 {
extern "C" {
// Every throw passes here first; the real runtime function does the rest.
void __cxa_throw(void* objeto, std::type_info* tipo, void (*destrutor)(void*))
{
    using Real = void (*)(void*, std::type_info*, void (*)(void*));
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "__cxa_throw"));
    if (real == nullptr) std::abort();  // no runtime to hand the throw to
    veltramond::analytics::crash::t_n_lancamento = ::backtrace(veltramond::analytics::crash::t_pilha_lancamento, 64);
    real(objeto, tipo, destrutor);
    __builtin_unreachable();
}
}
}  // namespace __cxxabiv1

namespace veltramond::analytics::crash {

namespace {

thread_local std::string t_nome_thread;

std::mutex g_envio_mutex;
FuncaoEvento g_envio;  // empty = the real collector and sender

// Never destroyed: a named thread may still end after static destruction began.
base::ThreadsContadas& nomeadas()
{
    static auto* t = new base::ThreadsContadas;
    return *t;
}

std::string demangle(const char* nome)
{
    if (nome == nullptr) return {};
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> r(abi::__cxa_demangle(nome, nullptr, nullptr, &status), std::free);
    return (status == 0 && r) ? std::string(r.get()) : std::string(nome);
}

// "ns::sub::Classe" -> "Classe" (template arguments kept whole).
std::string sem_namespace(const std::string& nome)
{
    int profundidade = 0;
    size_t corte = std::string::npos;
    for (size_t i = 0; i + 1 < nome.size(); ++i) {
        const char c = nome[i];
        if (c == '<')
            ++profundidade;
        else if (c == '>')
            --profundidade;
        else if (c == ':' && nome[i + 1] == ':' && profundidade == 0)
            corte = i + 1;
    }
    return corte == std::string::npos ? nome : nome.substr(corte + 1);
}

std::string cortar_caracteres(const std::string& s, size_t max)
{
    // Counts code points, not bytes, so that a cut never splits a character.
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (n == max) return s.substr(0, i);
            ++n;
        }
    }
    return s;
}

void enviar_evento(const std::string& tipo, const std::string& valor, const Pilha& tb, const std::string* thread)
{
    try {
        // The event leaves the machine: paths and names go before it is queued
        // (the local log above keeps them).
        const auto ctx = analytics::anonimizar::contexto_do_sistema();
        const std::string mensagem = cortar_caracteres(analytics::anonimizar::limpar(valor, ctx), 300);
        const std::string compacto = analytics::anonimizar::limpar(_tb_util(tb, 3), ctx);
        FuncaoEvento f;
        {
            std::lock_guard trava(g_envio_mutex);
            f = g_envio;
        }
        if (f) {
            f(tipo, mensagem, compacto, thread);
            return;
        }
        nlohmann::ordered_json dados;
        dados["tipo"] = tipo;
        dados["mensagem"] = mensagem;
        dados["traceback"] = compacto;
        if (thread) dados["thread"] = *thread;
        analytics::coletor::registrar("crash", dados);
        analytics::enviador::tentar_envio();
    } catch (...) {
    }
}

void registrar(const std::string* thread, const std::string& tipo, const std::string& valor, const Pilha& tb)
{
    std::string msg;
    if (thread) msg += "[thread=" + *thread + "] ";
    msg += tipo.empty() ? std::string("Unknown") : tipo;
    msg += ": " + valor + "\n" + formatar_pilha(tb);
    base::_log_arquivo("CRASH", msg);
    enviar_evento(tipo.empty() ? std::string("Unknown") : tipo, valor, tb, thread);
    // The runtime's default handler would print the error; do the same.
    std::fprintf(stderr, "%s\n", msg.c_str());
}

void ao_terminar()
{
    static bool ja = false;
    if (!ja) {
        ja = true;
        const std::string nome = nome_thread_atual();
        const std::string* thread = nome == "MainThread" ? nullptr : &nome;
        const Pilha tb = capturar_pilha(1);
        if (const std::exception_ptr ep = std::current_exception()) {
            try {
                std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                registrar(thread, nome_tipo(e), e.what(), tb);
            } catch (...) {
                registrar(thread, "Unknown", "", tb);
            }
        } else {
            registrar(thread, "Unknown", "terminate", tb);
        }
    }
    // The abort's own handler puts the entry above, and what was queued
    // before it, on disk.
    std::abort();
}

constexpr int SINAIS_FATAIS[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
struct sigaction g_antes[NSIG];  // the handler each had before (the system's, a sanitizer's)

// A fault or an abort: the lines still queued go to the log, then the
// handler that was there before takes the signal. A fault comes back by
// itself when the instruction runs again; a signal that was sent (abort,
// raise, kill) is sent again.
void ao_sinal_fatal(int sinal, siginfo_t* info, void*)
{
    base::log_esvaziar_no_sinal();
    ::sigaction(sinal, &g_antes[sinal], nullptr);
    if (info == nullptr || info->si_code <= 0) ::raise(sinal);
}

}  // namespace

std::string formatar_quadro(const Quadro& q)
{
    std::string s = "  File \"" + q.arquivo + "\"";
    if (q.linha > 0) s += ", line " + std::to_string(q.linha);
    s += ", in " + q.funcao + "\n";
    if (!q.fonte.empty()) s += "    " + q.fonte + "\n";
    return s;
}

std::string formatar_pilha(const Pilha& tb)
{
    std::string s;
    for (const auto& q : tb) s += formatar_quadro(q);
    return s;
}

bool _quadro_de_biblioteca(const Quadro& q)
{
    static const char* const fragmentos[] = {
        "/qt6/", "\\qt6\\", "/Qt6", "\\Qt6", "site-packages", "\\lib\\", "/lib/",
    };
    for (const char* f : fragmentos) {
        if (q.arquivo.find(f) != std::string::npos) return true;
    }
    return false;
}

std::string _tb_util(const Pilha& tb, int n)
{
    if (tb.empty()) return {};
    const size_t ini = tb.size() > 25 ? tb.size() - 25 : 0;
    std::vector<size_t> escolhidos;
    for (size_t i = tb.size(); i-- > ini;) {
        if (static_cast<int>(escolhidos.size()) >= n) break;
        if (!_quadro_de_biblioteca(tb[i])) escolhidos.insert(escolhidos.begin(), i);
    }
    const size_t ultimo = tb.size() - 1;
    if (escolhidos.empty() || escolhidos.back() != ultimo) escolhidos.push_back(ultimo);
    std::string out;
    for (size_t k = 0; k < escolhidos.size(); ++k) {
        std::string f = formatar_quadro(tb[escolhidos[k]]);
        for (char& c : f) {
            if (c == '\n') c = ' ';
        }
        const auto a = f.find_first_not_of(" \t\r\n");
        const auto b = f.find_last_not_of(" \t\r\n");
        f = a == std::string::npos ? std::string() : f.substr(a, b - a + 1);
        if (k) out += " | ";
        out += f;
    }
    return cortar_caracteres(out, 600);
}

std::string nome_tipo(const std::exception& e) { return sem_namespace(demangle(typeid(e).name())); }

namespace {
Pilha pilha_de(void* const* enderecos, int n, int pular)
{
    Pilha p;
    // backtrace gives innermost first; the trace is kept outermost first.
    for (int i = n - 1; i >= 1 + pular; --i) {
        Dl_info info{};
        Quadro q;
        if (::dladdr(enderecos[i], &info) != 0) {
            q.arquivo = info.dli_fname ? info.dli_fname : "?";
            if (info.dli_sname) {
                q.funcao = demangle(info.dli_sname);
            } else {
                // Not exported: the offset in its object still lets addr2line find it.
                char buf[32];
                std::snprintf(buf, sizeof buf, "+0x%zx",
                              static_cast<size_t>(static_cast<char*>(enderecos[i]) -
                                                  static_cast<char*>(info.dli_fbase)));
                q.funcao = buf;
            }
        } else {
            q.arquivo = "?";
            q.funcao = "?";
        }
        p.push_back(std::move(q));
    }
    return p;
}
}  // namespace

Pilha capturar_pilha(int pular)
{
    void* enderecos[64];
    const int n = ::backtrace(enderecos, 64);
    return pilha_de(enderecos, n, pular);
}

Pilha pilha_do_ultimo_lancamento()
{
    // Frame 0 is the throw hook itself.
    return pilha_de(t_pilha_lancamento, t_n_lancamento, 0);
}

void _registrar_crash(const std::string& tipo, const std::string& valor, const Pilha& tb)
{
    try {
        registrar(nullptr, tipo, valor, tb);
    } catch (...) {
    }
}

void _registrar_crash_thread(const std::string& nome_thread, const std::string& tipo, const std::string& valor,
                             const Pilha& tb)
{
    try {
        const std::string nome = nome_thread.empty() ? std::string("?") : nome_thread;
        registrar(&nome, tipo, valor, tb);
    } catch (...) {
    }
}

void registrar_excecao_atual(const std::string& nome_thread)
{
    const std::exception_ptr ep = std::current_exception();
    std::string tipo = "Unknown";
    std::string valor;
    if (ep) {
        try {
            std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            tipo = nome_tipo(e);
            valor = e.what();
        } catch (...) {
        }
    }
    const Pilha tb = pilha_do_ultimo_lancamento();
    if (nome_thread.empty())
        _registrar_crash(tipo, valor, tb);
    else
        _registrar_crash_thread(nome_thread, tipo, valor, tb);
}

void instalar()
{
    if (t_nome_thread.empty()) t_nome_thread = "MainThread";
    std::set_terminate(ao_terminar);
    // Once: a second time would take its own handler for the one before.
    static bool instalados = false;
    if (instalados) return;
    instalados = true;
    struct sigaction sa {};
    sa.sa_sigaction = ao_sinal_fatal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO;
    for (const int s : SINAIS_FATAIS) ::sigaction(s, &sa, &g_antes[s]);
}

std::string nome_thread_atual() { return t_nome_thread.empty() ? std::string("?") : t_nome_thread; }

void iniciar_thread(const std::string& nome, std::function<void()> corpo)
{
    nomeadas().iniciar([nome, corpo = std::move(corpo)] {
        t_nome_thread = nome;
        ::pthread_setname_np(::pthread_self(), nome.substr(0, 15).c_str());
        try {
            corpo();
        } catch (...) {
            registrar_excecao_atual(nome);
        }
    });
}

bool _aguardar_threads_para_testes(std::chrono::milliseconds limite) { return nomeadas().aguardar(limite); }

void _definir_envio_evento(FuncaoEvento f)
{
    std::lock_guard trava(g_envio_mutex);
    g_envio = std::move(f);
}

}  // namespace veltramond::analytics::crash
