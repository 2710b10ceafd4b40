#include "janela/atualizacao.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cctype>
#include <memory>
#include <system_error>
#include <vector>

namespace analisador::janela {

namespace {

struct CurlLiberar {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListaLiberar {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using Curl = std::unique_ptr<CURL, CurlLiberar>;
using Lista = std::unique_ptr<curl_slist, ListaLiberar>;

bool eh_https(const std::string& url)
{
    std::string inicio = url.substr(0, 8);
    std::transform(inicio.begin(), inicio.end(), inicio.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return inicio == "https://";
}

// Plain HTTP would expose the key and let anyone on the path swap the
// installer, so every request and every redirect must stay on HTTPS.
void so_https(CURL* c, const std::string& ca_arquivo)
{
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    if (!ca_arquivo.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca_arquivo.c_str());
}

size_t para_texto(char* p, size_t tam, size_t n, void* destino)
{
    static_cast<std::string*>(destino)->append(p, tam * n);
    return tam * n;
}

std::string texto_campo(const nlohmann::json& linha, const char* chave)
{
    const auto it = linha.find(chave);
    if (it == linha.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

std::optional<long long> inteiro_python(std::string peca)
{
    const char* brancos = " \t\n\r\f\v";
    const auto a = peca.find_first_not_of(brancos);
    if (a == std::string::npos) return std::nullopt;
    peca = peca.substr(a, peca.find_last_not_of(brancos) - a + 1);
    size_t i = 0;
    bool negativo = false;
    if (peca[0] == '+' || peca[0] == '-') {
        negativo = peca[0] == '-';
        i = 1;
    }
    if (i >= peca.size()) return std::nullopt;
    long long v = 0;
    for (; i < peca.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(peca[i]))) return std::nullopt;
        v = std::min<long long>(v * 10 + (peca[i] - '0'), 1'000'000'000'000'000LL);
    }
    return negativo ? -v : v;
}

std::optional<std::vector<long long>> partes_versao(const std::string& v)
{
    std::vector<long long> partes;
    size_t inicio = 0;
    while (true) {
        const auto fim = v.find('.', inicio);
        const auto n = inteiro_python(v.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio));
        if (!n) return std::nullopt;
        partes.push_back(*n);
        if (fim == std::string::npos) return partes;
        inicio = fim + 1;
    }
}

struct EstadoBaixa {
    QFile* arquivo = nullptr;
    std::string inicio;  // first bytes, to tell an HTML page from an installer
    std::int64_t escritos = 0;
    std::int64_t ultimo_relatado = -1;
    const Progresso* progresso = nullptr;
};

size_t gravar(char* p, size_t tam, size_t n, void* dados)
{
    auto* e = static_cast<EstadoBaixa*>(dados);
    const size_t total = tam * n;
    if (e->inicio.size() < 512) e->inicio.append(p, std::min(total, 512 - e->inicio.size()));
    const qint64 escrito = e->arquivo->write(p, static_cast<qint64>(total));
    if (escrito < 0) return 0;
    e->escritos += escrito;
    return static_cast<size_t>(escrito);
}

int relatar(void* dados, curl_off_t total, curl_off_t agora, curl_off_t, curl_off_t)
{
    auto* e = static_cast<EstadoBaixa*>(dados);
    // curl also calls this while idle; only new data makes a report.
    if (agora != e->ultimo_relatado && agora > 0 && e->progresso && *e->progresso) {
        e->ultimo_relatado = agora;
        (*e->progresso)(agora, 1, total);
    }
    return 0;
}

bool parece_html(const std::string& inicio)
{
    std::string s = inicio;
    if (s.rfind("\xEF\xBB\xBF", 0) == 0) s.erase(0, 3);
    const auto a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return false;
    s = s.substr(a, 15);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s.rfind("<!doctype html", 0) == 0 || s.rfind("<html", 0) == 0;
}

}  // namespace

ConfigBackend config_backend_padrao()
{
    ConfigBackend cfg;
    const std::string base = VA_SUPABASE_URL;
    if (!base.empty())
        cfg.url_config =
            base + "/rest/v1/config_sistema?select=analisador_url_download,analisador_url_fallback,analisador_versao";
    cfg.chave = VA_SUPABASE_ANON_KEY;
    return cfg;
}

std::string versao_programa() { return VA_VERSAO; }

TriploConfig buscar_urls_supabase(const ConfigBackend& cfg)
{
    if (!eh_https(cfg.url_config)) return {};
    Curl c(curl_easy_init());
    if (!c) return {};
    std::string corpo;
    Lista cab(curl_slist_append(nullptr, ("apikey: " + cfg.chave).c_str()));
    curl_slist_append(cab.get(), ("Authorization: Bearer " + cfg.chave).c_str());
    curl_easy_setopt(c.get(), CURLOPT_URL, cfg.url_config.c_str());
    curl_easy_setopt(c.get(), CURLOPT_HTTPHEADER, cab.get());
    curl_easy_setopt(c.get(), CURLOPT_TIMEOUT, cfg.tempo_limite_s);
    curl_easy_setopt(c.get(), CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, para_texto);
    curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, &corpo);
    so_https(c.get(), cfg.ca_arquivo);
    if (curl_easy_perform(c.get()) != CURLE_OK) return {};
    const auto json = nlohmann::json::parse(corpo, nullptr, false);
    if (json.is_discarded() || !json.is_array() || json.empty() || !json.front().is_object()) return {};
    const auto& linha = json.front();
    return {texto_campo(linha, "analisador_url_download"), texto_campo(linha, "analisador_url_fallback"),
            texto_campo(linha, "analisador_versao")};
}

bool versao_maior(const std::string& v_remota, const std::string& v_local)
{
    const auto r = partes_versao(v_remota);
    const auto l = partes_versao(v_local);
    if (!r || !l) return false;
    return std::lexicographical_compare(l->begin(), l->end(), r->begin(), r->end());
}

std::optional<int> percentual(std::int64_t bloco, std::int64_t tam_bloco, std::int64_t tam_total)
{
    if (tam_total <= 0) return std::nullopt;
    const double pct = static_cast<double>(bloco) * static_cast<double>(tam_bloco) / static_cast<double>(tam_total) *
                       100.0;
    return std::min(100, static_cast<int>(pct));
}

std::optional<std::string> texto_progresso(std::int64_t bloco, std::int64_t tam_bloco, std::int64_t tam_total)
{
    const auto p = percentual(bloco, tam_bloco, tam_total);
    if (!p) return std::nullopt;
    return "Baixando… " + std::to_string(*p) + "%";
}

std::optional<std::string> baixar_instalador(const std::string& url, const std::filesystem::path& destino,
                                             const std::string& ca_arquivo, const Progresso& progresso)
{
    if (!eh_https(url)) return "endereço recusado, só HTTPS é aceito: " + url;
    std::filesystem::path temporario = destino;
    temporario += ".parcial" + std::to_string(QCoreApplication::applicationPid());

    Curl c(curl_easy_init());
    if (!c) return std::string("não foi possível iniciar a transferência");
    EstadoBaixa estado;
    estado.progresso = &progresso;
    QFile arquivo(QString::fromStdU16String(temporario.u16string()));
    estado.arquivo = &arquivo;
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return "não foi possível gravar " + temporario.string();

    char erro[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(c.get(), CURLOPT_FOLLOWLOCATION, 1L);
    // Relative and absolute Locations alike, at most five in a row (as the
    // main program's downloads), each on HTTPS (so_https).
    curl_easy_setopt(c.get(), CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c.get(), CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c.get(), CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(c.get(), CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(c.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c.get(), CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, gravar);
    curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, &estado);
    curl_easy_setopt(c.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c.get(), CURLOPT_XFERINFOFUNCTION, relatar);
    curl_easy_setopt(c.get(), CURLOPT_XFERINFODATA, &estado);
    so_https(c.get(), ca_arquivo);

    const CURLcode rc = curl_easy_perform(c.get());
    const bool fechou = arquivo.flush();
    arquivo.close();
    std::error_code ec;
    auto falha = [&](std::string msg) -> std::optional<std::string> {
        std::filesystem::remove(temporario, ec);
        return msg;
    };
    if (rc != CURLE_OK) return falha(erro[0] ? std::string(erro) : std::string(curl_easy_strerror(rc)));
    if (!fechou) return falha("não foi possível gravar " + temporario.string());
    char* tipo = nullptr;
    curl_easy_getinfo(c.get(), CURLINFO_CONTENT_TYPE, &tipo);
    std::string tipo_baixo = tipo ? tipo : "";
    std::transform(tipo_baixo.begin(), tipo_baixo.end(), tipo_baixo.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (tipo_baixo.rfind("text/html", 0) == 0 || parece_html(estado.inicio))
        return falha("o endereço devolveu uma página HTML, não o instalador");
    if (estado.escritos < TAMANHO_MINIMO_INSTALADOR)
        return falha("arquivo recebido pequeno demais para ser o instalador (" + std::to_string(estado.escritos) +
                     " bytes)");
    std::filesystem::rename(temporario, destino, ec);
    if (ec) return falha("não foi possível gravar " + destino.string() + ": " + ec.message());
    return std::nullopt;
}

void executar_download(const ConfigBackend& cfg, const std::string& pasta_padrao, const AvisosDownload& avisos)
{
    const TriploConfig urls = buscar_urls_supabase(cfg);
    std::vector<std::string> candidatos;
    for (const auto* u : {&urls.url_download, &urls.url_fallback})
        if (!u->empty()) candidatos.push_back(*u);
    if (candidatos.empty()) {
        avisos.btn("⬇  Baixar Analisador Veltramond", true);
        avisos.upd("Erro: não foi possível obter o link de download.");
        return;
    }

    const std::filesystem::path pasta = pasta_padrao.empty()
                                            ? std::filesystem::path(QDir::homePath().toStdString()) / "Downloads"
                                            : std::filesystem::path(pasta_padrao);
    std::error_code ec;
    std::filesystem::create_directories(pasta, ec);
    if (ec) {
        avisos.btn("⬇  Baixar Analisador Veltramond", true);
        avisos.upd("Erro no download: " + ec.message());
        return;
    }
    const std::filesystem::path destino = pasta / NOME_INSTALADOR;
    avisos.btn("Baixando…", false);

    std::optional<std::string> ultimo_erro;
    for (const auto& url : candidatos) {
        ultimo_erro = baixar_instalador(url, destino, cfg.ca_arquivo, avisos.progresso);
        if (!ultimo_erro) break;
        avisos.upd("Tentando link alternativo…");
    }
    avisos.btn("⬇  Baixar Analisador Veltramond", true);
    if (ultimo_erro) {
        avisos.upd("Erro no download: " + *ultimo_erro);
        return;
    }
    avisos.upd("✓  Salvo em: " + destino.string());
    avisos.concluido(destino.string());
}

}  // namespace analisador::janela
