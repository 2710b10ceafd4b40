/*
 * Fetches a manual into a side file and moves it over the destination as the last step. A set of
 * busy destination names turns away a second download to the same path, and a Reserva on the stack
 * gives the name back on every way out. Failures come back as text, exceptions included. The
 * address prefix is worked out afresh on each call: test override, then ini, then the built-in
 * address.
 */
#include "rede/manuais.h"

#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <system_error>
#include <utility>

#include "base/_base.h"
#include "rede/download.h"

namespace veltramond::rede::manuais {

namespace fs = std::filesystem;

namespace {

// Guards both g_base_teste and g_destinos_ativos. It is held for brief accesses and not during a
// transfer, so downloads to different destinations can overlap.
std::mutex g_mutex;
std::string g_base_teste;
std::set<std::string> g_destinos_ativos;

// Keeps a destination reserved while its download runs.
class Reserva {
public:
    // Does not insert the name: the caller must already have done so under g_mutex. The destructor
    // locks that same non-recursive mutex, so a Reserva must not end while its thread holds it.
    explicit Reserva(std::string nome) : nome_(std::move(nome)) {}
    ~Reserva()
    {
        std::lock_guard trava(g_mutex);
        g_destinos_ativos.erase(nome_);
    }
    Reserva(const Reserva&) = delete;
    Reserva& operator=(const Reserva&) = delete;

private:
    std::string nome_;
};

std::string sufixo_aleatorio()
{
    static std::mutex m;
    static std::mt19937_64 gerador{std::random_device{}()};
    std::lock_guard trava(m);
    const char* hex = "0123456789abcdef";
    std::string s;
    auto v = gerador();
    // Each digit takes the low four bits, so one 64-bit draw covers all twelve.
    for (int i = 0; i < 12; ++i, v >>= 4) s += hex[v & 0xF];
    return s;
}

}  // namespace

std::string base_manuais()
{
    std::string base;
    {
        std::lock_guard trava(g_mutex);
        base = g_base_teste;
    }
    if (base.empty()) {
        try {
            base = base::valor_ini("atualizacao", "base_downloads").value_or(std::string());
        } catch (...) {
        }
    }
    if (base.empty()) base = "https://veltramond.com.br/downloads/";
    // base cannot be empty here, which back() requires.
    if (base.back() != '/') base += '/';
    return base;
}

void _definir_base_manuais_para_testes(const std::string& base)
{
    std::lock_guard trava(g_mutex);
    g_base_teste = base;
}

std::string baixar_manual(const std::string& url_inicial, const fs::path& destino,
                          const std::function<void(long long, long long, long long)>& progresso)
{
    // Normalizing makes "a/./m.pdf" and "a/m.pdf" share one reservation.
    const std::string nome = destino.lexically_normal().string();
    {
        std::lock_guard trava(g_mutex);
        // Returns before reserva exists; otherwise its destructor would release the name held by
        // the running download.
        if (g_destinos_ativos.count(nome)) return "download em andamento para " + destino.filename().string();
        g_destinos_ativos.insert(nome);
    }
    Reserva reserva(nome);
    // Appending to the full path keeps the side file in the destination's directory, so the rename
    // does not cross file systems.
    const fs::path parcial = fs::path(destino).concat(".parte-" + sufixo_aleatorio());
    auto apagar_parcial = [&parcial] {
        std::error_code ec;
        fs::remove(parcial, ec);
    };
    try {
        std::error_code ec;
        fs::create_directories(destino.parent_path(), ec);
        if (ec) return ec.message();
        std::ofstream arquivo;
        std::string erro_escrita;
        // Redirects followed; the manuals come over HTTPS only (a stand-in
        // on this machine excepted).
        download::Pedido pedido;
        pedido.url = url_inicial;
        pedido.timeout_s = TIMEOUT_MANUAL_S;
        pedido.protocolos = download::Protocolos::protegido;
        pedido.max_bytes = MAX_MANUAL_BYTES;
        // The file is opened at the first piece, so a transfer that fails before any body creates
        // nothing.
        pedido.ao_receber = [&](std::string_view pedaco) {
            if (!arquivo.is_open()) {
                arquivo.open(parcial, std::ios::binary | std::ios::trunc);
                if (!arquivo) {
                    erro_escrita = "nao foi possivel gravar " + destino.filename().string();
                    return false;
                }
            }
            arquivo.write(pedaco.data(), static_cast<std::streamsize>(pedaco.size()));
            if (!arquivo) {
                erro_escrita = "erro de escrita em " + destino.filename().string();
                return false;
            }
            return true;
        };
        if (progresso)
            pedido.ao_progresso = [&](long long recebidos, long long anunciado) {
                // Rounds up: 8193 bytes count as 2 blocks, 0 bytes as 0.
                progresso((recebidos + 8191) / 8192, 8192, anunciado);
            };
        const auto r = download::baixar(pedido);
        // Closed before the remove or rename below, since Windows can refuse either on an open
        // file.
        arquivo.close();
        if (!erro_escrita.empty()) {
            apagar_parcial();
            return erro_escrita;
        }
        if (!r.ok()) {
            apagar_parcial();
            return r.detalhe;
        }
        if (r.recebidos == 0) {
            apagar_parcial();
            return "resposta vazia";
        }
        fs::rename(parcial, destino, ec);
        if (ec) {
            apagar_parcial();
            return ec.message();
        }
        return {};
    } catch (const std::exception& e) {
        apagar_parcial();
        return e.what();
    } catch (...) {
        apagar_parcial();
        return "?";
    }
}

}  // namespace veltramond::rede::manuais
