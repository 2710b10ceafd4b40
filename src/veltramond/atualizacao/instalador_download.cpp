// The installer download: an ordered list of addresses, tried until one
// delivers the whole file, with progress and a cooperative cancel.
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "base/_base.h"
#include "base/io_atomico.h"
#include "base/numero_texto.h"
#include "atualizacao/assinatura_imagem.h"
#include "atualizacao/instalador.h"
#include "rede/download.h"
#include "base/threads_contadas.h"

namespace veltramond::atualizacao::instalador {
namespace {

namespace fs = std::filesystem;

constexpr const char* NOME_PADRAO = "Veltramond_update.exe";
constexpr const char* BASE_DOWNLOADS_PADRAO = "https://veltramond.com.br/downloads/";
constexpr int TIMEOUT_S = 120;
constexpr const char* SUFIXO_PARCIAL = ".part";
// Far above any installer; a server that keeps sending is stopped before the disk fills.
constexpr long long MAX_INSTALADOR_BYTES = 2ll << 30;

std::mutex g_base_mutex;
std::string g_base_teste;

// Destination file names that a download is writing now. One download per
// destination, and the folder is emptied only when no other download runs
// (emptying it would delete the file another one is writing).
std::mutex g_ativos_mutex;
std::set<std::string> g_nomes_ativos;

// Download threads still running (tests wait on them).
base::ThreadsContadas& downloads_vivos()
{
    static auto* d = new base::ThreadsContadas;
    return *d;
}

// pasta_download's work; the caller holds g_ativos_mutex.
fs::path preparar_pasta(bool esvaziar)
{
    const fs::path pasta = base::PASTA_DADOS() / "updates";
    try {
        fs::create_directories(pasta);
        if (esvaziar) {
            for (const auto& entrada : fs::directory_iterator(pasta)) {
                std::error_code ec;
                if (!entrada.is_directory(ec)) fs::remove(entrada.path(), ec);
            }
        }
        if (const std::error_code ec = base::io_atomico::sondar_pasta(pasta))
            throw std::runtime_error("nao foi possivel escrever em " + pasta.string() + ": " + ec.message());
        return pasta;
    } catch (const std::exception& e) {
        log(base::PASTA_DADOS().string() + "\\updates indisponivel (" + e.what() + ") \u2014 usando %TEMP%");
        return pasta_temp();
    }
}

// Holds a destination name for the life of one download.
class Reserva {
public:
    explicit Reserva(std::string nome) : nome_(std::move(nome)) {}
    ~Reserva()
    {
        std::lock_guard trava(g_ativos_mutex);
        g_nomes_ativos.erase(nome_);
    }
    Reserva(const Reserva&) = delete;
    Reserva& operator=(const Reserva&) = delete;

private:
    std::string nome_;
};

[[maybe_unused]] std::string base_downloads()
{
    std::string base;
    {
        std::lock_guard trava(g_base_mutex);
        base = g_base_teste;
    }
    if (base.empty()) {
        try {
            base = base::valor_ini("atualizacao", "base_downloads").value_or(std::string());
        } catch (...) {
        }
    }
    if (base.empty()) base = BASE_DOWNLOADS_PADRAO;
    if (base.back() != '/') base += '/';
    return base;
}

std::string um_decimal(double v) { return base::numero_texto::fixo(v, 1); }

// A download of the updater: its own name, its time-out, HTTPS on every hop
// (only encrypted, certificate-checked transfers bring program code), and
// at most `max_bytes`.
rede::download::Pedido pedido_do_atualizador(const std::string& url, long long max_bytes)
{
    rede::download::Pedido pedido;
    pedido.url = url;
    pedido.cabecalhos = {{"User-Agent", "Veltramond-Updater/1.0"}};
    pedido.timeout_s = TIMEOUT_S;
    pedido.protocolos = rede::download::Protocolos::so_https;
    pedido.max_bytes = max_bytes;
    return pedido;
}

#ifndef _WIN32
// The detached signature published beside the image (its address plus
// ".sig"), saved beside the downloaded file. A signature that cannot be had
// only leaves the file out: the swap then refuses the image.
void baixar_assinatura(const std::string& url_imagem, const fs::path& destino)
{
    constexpr long long LIMITE = 4096;  // a signature is 64 bytes; anything larger is not one
    const fs::path arquivo = fs::path(destino).concat(SUFIXO_ASSINATURA);
    std::error_code ec;
    fs::remove(arquivo, ec);
    // Beside the image: the suffix goes on the path, before any query (a
    // signed download link keeps its query for the signature too).
    const auto fim_caminho = url_imagem.find_first_of("?#");
    std::string url = fim_caminho == std::string::npos
                          ? url_imagem + SUFIXO_ASSINATURA
                          : url_imagem.substr(0, fim_caminho) + SUFIXO_ASSINATURA + url_imagem.substr(fim_caminho);
    std::string corpo;
    rede::download::Pedido pedido = pedido_do_atualizador(url, LIMITE);
    pedido.ao_receber = [&](std::string_view pedaco) {
        corpo.append(pedaco);
        return true;
    };
    if (rede::download::baixar(pedido).ok()) {
        std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
        f.write(corpo.data(), static_cast<std::streamsize>(corpo.size()));
        f.close();
        if (f) return;
        fs::remove(arquivo, ec);
    }
    log("assinatura da imagem indisponivel: " + url);
}
#endif

struct Cancelamento {};  // a cancel seen between blocks: the thread ends quietly

struct Download {
    std::vector<std::string> urls;
    fs::path destino;
    CbProgresso cb_progresso;
    CbDone cb_done;
    CbErro cb_erro;
    Cancelado cancelado;

    bool _cancelou() const
    {
        if (!cancelado) return false;
        try {
            return cancelado();
        } catch (...) {
            return false;
        }
    }

    // One address (following its redirects). Returns normally on success;
    // throws std::runtime_error with the client's text on failure, and
    // Cancelamento after a cancel.
    void tentar(const std::string& url)
    {
        const fs::path parcial = fs::path(destino).concat(SUFIXO_PARCIAL);
        std::ofstream arquivo;
        std::string erro_escrita;

        rede::download::Pedido pedido = pedido_do_atualizador(url, MAX_INSTALADOR_BYTES);
        pedido.cancelado = [this] { return _cancelou(); };
        pedido.ao_receber = [&](std::string_view pedaco) {
            if (!arquivo.is_open()) {
                arquivo.open(parcial, std::ios::binary | std::ios::trunc);
                if (!arquivo) {
                    erro_escrita = "nao foi possivel abrir " + parcial.string();
                    return false;
                }
            }
            arquivo.write(pedaco.data(), static_cast<std::streamsize>(pedaco.size()));
            if (!arquivo) {
                erro_escrita = "erro de escrita em " + parcial.string();
                return false;
            }
            return true;
        };
        pedido.ao_progresso = [&](long long recebidos, long long anunciado) {
            if (!cb_progresso) return;
            const auto [texto, fracao] = texto_progresso(recebidos, anunciado > 0 ? anunciado : 0);
            cb_progresso(texto, fracao);
        };
        const auto r = rede::download::baixar(pedido);
        arquivo.close();
        if (r.motivo == rede::download::Motivo::cancelado) {
            log("download cancelado pelo usuario");
            if (cb_erro) cb_erro("cancelado");
            throw Cancelamento{};
        }
        if (!erro_escrita.empty()) throw std::runtime_error(erro_escrita);
        if (!r.ok()) throw std::runtime_error(r.detalhe);
        if (r.recebidos == 0) std::ofstream(parcial, std::ios::binary | std::ios::trunc);
        // Only a complete file gets the installer's name.
        std::error_code ec;
        fs::rename(parcial, destino, ec);
        if (ec) throw std::runtime_error(ec.message());
    }

    void _run()
    {
        try {
#ifndef _WIN32
            // An image is only ever put in place with a valid signature of the
            // publisher's key: without a key, nothing is worth downloading.
            if (const auto problema = problema_chave_publica()) {
                log("download recusado \u2014 " + *problema);
                if (cb_erro) cb_erro(*problema);
                return;
            }
#endif
            if (urls.empty()) {
                log("download recusado \u2014 nenhum endereco para esta plataforma");
                if (cb_erro) cb_erro("nenhum endereco de download");
                return;
            }
            const std::string nome = destino.string();
            std::optional<Reserva> reserva;
            {
                std::lock_guard trava(g_ativos_mutex);
                if (g_nomes_ativos.count(nome)) {
                    log("download recusado \u2014 outro download de " + nome + " em andamento");
                    if (cb_erro) cb_erro("download de " + nome + " ja em andamento");
                    return;
                }
                destino = preparar_pasta(g_nomes_ativos.empty()) / destino;
                g_nomes_ativos.insert(nome);
                reserva.emplace(nome);
            }
            log("destino: " + destino.string());
            std::string ultimo_erro;
            for (const auto& url : urls) {
                if (_cancelou()) break;
                try {
                    tentar(url);
#ifndef _WIN32
                    baixar_assinatura(url, destino);
#endif
                    // The name is free once the end is told: whoever is told may start again at once.
                    reserva.reset();
                    if (cb_done) cb_done(destino.string());
                    return;
                } catch (const Cancelamento&) {
                    return;
                } catch (const std::exception& e) {
                    ultimo_erro = e.what();
                }
            }
            reserva.reset();
            if (!_cancelou() && cb_erro) cb_erro(ultimo_erro);
        } catch (const std::exception& e) {
            if (cb_erro) cb_erro(e.what());
        } catch (...) {
            if (cb_erro) cb_erro("?");
        }
    }
};

}  // namespace

void _definir_base_downloads_para_testes(const std::string& base)
{
    std::lock_guard trava(g_base_mutex);
    g_base_teste = base;
}

std::pair<std::vector<std::string>, std::string> urls_e_nome(const std::string& versao, const std::string& url_download)
{
    std::vector<std::string> urls;
#ifdef _WIN32
    const std::string base = base_downloads();
    for (const std::string& u :
         {url_download, base + "Instalador_Veltramond_v" + versao + ".exe", base + "Veltramond_latest_windows.exe"})
        if (!u.empty()) urls.push_back(u);
#else
    // Here an update is the application image at the given address (its
    // signature is fetched beside it); the Windows installers are of no use.
    (void)versao;
    if (!url_download.empty()) urls.push_back(url_download);
#endif

    std::string nome =
        url_download.substr(url_download.rfind('/') == std::string::npos ? 0 : url_download.rfind('/') + 1);
    nome = nome.substr(0, nome.find('?'));
    // The name only ever names a file inside the download folder.
    if (nome.empty() || nome.find_first_of("\\:") != std::string::npos || nome == "." || nome == "..")
        nome = NOME_PADRAO;
    return {urls, nome};
}

fs::path pasta_download()
{
    std::lock_guard trava(g_ativos_mutex);
    return preparar_pasta(g_nomes_ativos.empty());
}

std::pair<std::string, std::optional<double>> texto_progresso(long long recebidos, long long anunciado)
{
    const double mb = static_cast<double>(recebidos) / 1048576.0;
    if (anunciado > 0) {
        const long long pct = std::min<long long>(100, recebidos * 100 / anunciado);
        const double fracao = std::min(1.0, static_cast<double>(recebidos) / static_cast<double>(anunciado));
        return {std::to_string(pct) + "%  (" + um_decimal(mb) + "/" +
                    um_decimal(static_cast<double>(anunciado) / 1048576.0) + " MB)",
                fracao};
    }
    return {um_decimal(mb) + " MB", std::nullopt};
}

std::shared_ptr<const std::atomic<bool>> baixar(const std::string& versao, const std::string& url_download,
                                                CbProgresso cb_progresso, CbDone cb_done, CbErro cb_erro,
                                                Cancelado cancelado)
{
    auto [urls, nome] = urls_e_nome(versao, url_download);
    log("download iniciado \u2014 versao " + versao);
    auto rodando = std::make_shared<std::atomic<bool>>(true);
    auto d = std::make_shared<Download>(Download{std::move(urls), fs::u8path(nome), std::move(cb_progresso),
                                                 std::move(cb_done), std::move(cb_erro), std::move(cancelado)});
    try {
        downloads_vivos().iniciar([d, rodando] {
            d->_run();
            rodando->store(false);
        });
    } catch (const std::system_error& e) {
        rodando->store(false);
        if (d->cb_erro) d->cb_erro(e.what());
    }
    return rodando;
}

bool _aguardar_downloads_para_testes(std::chrono::milliseconds limite) { return downloads_vivos().aguardar(limite); }

}  // namespace veltramond::atualizacao::instalador
