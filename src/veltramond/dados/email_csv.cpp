#include "dados/email_csv.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <zip.h>

#include <dlfcn.h>

#include <QTemporaryDir>

#include "base/_base.h"
#include "base/biblioteca_adiada.h"
#include "dados/mime_modulo.h"
#include "dados/identidade_maquina.h"
#include "base/json_texto.h"
#include "base/log_arquivo.h"
#include "cripto/cripto.h"
#include "rede/http.h"
#include "base/json_entrada.h"

namespace veltramond::dados::email_csv {

namespace fs = std::filesystem;

const std::string _REMETENTE_NOME = "Veltramond";
const std::string _REMETENTE_ENDERECO = "resultados@veltramond.com.br";

namespace {

constexpr const char* SERVIDOR_PADRAO = "https://servicos.veltramond.com.br";

// Failures of the exchange carry a short kind for the log line.
class FalhaEnvio : public std::runtime_error {
public:
    FalhaEnvio(std::string tipo, const std::string& msg) : std::runtime_error(msg), tipo(std::move(tipo)) {}
    std::string tipo;
};

// The composition module, opened on the first message; a module that cannot
// be opened fails that message (and each later one) as a local error.
MontarMime modulo_mime()
{
    static const MontarMime f = []() -> MontarMime {
        const std::string arquivo = (base::PASTA_APP() / MIME_MODULO).string();
        void* h = base::adiado::abrir(arquivo.c_str(), "modulo de e-mail");
        return h ? reinterpret_cast<MontarMime>(::dlsym(h, MIME_FUNCAO)) : nullptr;
    }();
    if (f == nullptr) throw std::runtime_error("modulo de e-mail indisponivel");
    return f;
}

bool arquivo_regular(const std::string& p)
{
    std::error_code ec;
    return fs::is_regular_file(base::caminho_utf8(p), ec);
}

std::string ler_arquivo(const std::string& p)
{
    std::ifstream f(base::caminho_utf8(p), std::ios::binary);
    if (!f) throw FalhaEnvio("OSError", "nao foi possivel ler " + p);
    std::stringstream ss;
    ss << f.rdbuf();
    if (f.bad()) throw FalhaEnvio("OSError", "nao foi possivel ler " + p);
    return ss.str();
}

std::string nome_base(const std::string& p) { return base::texto_caminho(base::caminho_utf8(p).filename()); }

std::string data_local(const char* formato)
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, formato, &tm);
    return buf;
}

// No header text may carry a control character: a line break would end the
// header and start another one of the sender's choosing.
void exigir_texto_de_cabecalho(const std::string& s, const char* qual)
{
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) throw std::invalid_argument(std::string(qual) + " invalido: caractere de controle");
    }
}

// The To header holds exactly one plain mailbox.
void exigir_endereco(const std::string& dest)
{
    exigir_texto_de_cabecalho(dest, "endereco");
    const auto arroba = dest.rfind('@');
    if (dest.empty() || arroba == std::string::npos || arroba == 0 || arroba + 1 == dest.size())
        throw std::invalid_argument("endereco invalido");
    for (const char c : dest)
        if (std::string_view(" ,;<>\"()[]\\:").find(c) != std::string_view::npos)
            throw std::invalid_argument("endereco invalido");
}

// The reason phrase that goes with an HTTP status in a failure text.
std::string frase_http(long status)
{
    switch (status) {
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Error";
    }
}

std::string base64(const std::string& bytes) { return cripto::base64(bytes); }

}  // namespace

std::string _endpoint_email()
{
    if (const char* e = std::getenv("VELTRAMOND_EMAIL_ENDPOINT")) return e;
    return std::string(SERVIDOR_PADRAO) + "/api/email/enviar";
}

std::string _montar_mensagem(const std::string& assunto, const std::string& dest, const std::string& corpo,
                             const std::vector<Anexo>& anexos)
{
    exigir_texto_de_cabecalho(assunto, "assunto");
    exigir_endereco(dest);
    for (const auto& a : anexos) exigir_texto_de_cabecalho(a.nome, "nome de anexo");
    const std::string gerado = modulo_mime()(assunto, _REMETENTE_NOME, _REMETENTE_ENDERECO, dest, corpo, anexos);
    // The relay expects single line feeds; every CR vmime writes is part of a
    // CRLF line end, since all text it carries is encoded.
    std::string saida;
    saida.reserve(gerado.size());
    for (std::size_t i = 0; i < gerado.size(); ++i) {
        if (gerado[i] == '\r' && i + 1 < gerado.size() && gerado[i + 1] == '\n') continue;
        saida += gerado[i];
    }
    if (saida.empty() || saida.back() != '\n') saida += '\n';
    return saida;
}

void _enviar_via_servidor(const std::string& mensagem, const std::string& dest)
{
    // The results, the names and the machine's fingerprint never travel in
    // clear: an address set from outside follows the rule of every other one.
    const std::string endpoint = _endpoint_email();
    if (!rede::http::endereco_protegido(endpoint))
        throw FalhaEnvio("URLError", "urlopen error servidor de e-mail sem https");
    std::string fp;
    try {
        fp = identidade_maquina::fingerprint().value_or("");
    } catch (...) {
        fp.clear();
    }
    nlohmann::ordered_json corpo;
    corpo["para"] = dest;
    corpo["fingerprint"] = fp;
    corpo["mensagem_b64"] = base64(mensagem);

    const auto r = rede::http::post(endpoint, {{"Content-Type", "application/json"}},
                                    base::json_texto::em_linha(corpo, false), 30);
    if (!r.respondeu()) {
        // Worded so that chave_erro finds the cause; the kind comes from the
        // HTTP layer, the client's own words only ride along for the log.
        if (r.transporte == rede::http::Falha::tempo_esgotado)
            throw FalhaEnvio("TimeoutError", "timed out (" + r.erro + ")");
        if (r.transporte == rede::http::Falha::sem_conexao)
            throw FalhaEnvio("URLError", "urlopen error connection failed (" + r.erro + ")");
        throw FalhaEnvio("URLError", "urlopen error " + r.erro);
    }
    if (r.status < 200 || r.status >= 300)
        throw FalhaEnvio("HTTPError", "HTTP Error " + std::to_string(r.status) + ": " + frase_http(r.status));
    const auto v = base::json_entrada::ler<nlohmann::json>(r.corpo);
    if (v.is_discarded() || !v.is_object())
        throw FalhaEnvio("JSONDecodeError", "resposta do servidor de e-mail nao e um objeto JSON");
    const auto ok = v.find("ok");
    // "Sent" is said only on the relay's true.
    const bool aceito = ok != v.end() && base::json_entrada::sim(*ok, "envio de e-mail");
    if (aceito) return;
    const auto erro = v.find("erro");
    if (erro != v.end() && erro->is_string() && !erro->get<std::string>().empty())
        throw FalhaEnvio("RuntimeError", erro->get<std::string>());
    throw FalhaEnvio("RuntimeError", "falha no envio do e-mail");
}

void _log_falha(const std::string& dest, const std::string& tipo, const std::string& erro) noexcept
{
    try {
        const auto arroba = dest.rfind('@');
        const std::string dominio = arroba == std::string::npos ? std::string("?") : dest.substr(arroba + 1);
        base::_log_arquivo("EMAIL", "falha ao enviar (dominio=" + dominio + "): " + tipo + ": " + erro);
    } catch (...) {
    }
}

std::string chave_erro(const std::string& erro)
{
    std::string t = erro;
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Linha {
        std::vector<const char*> trechos;
        const char* chave;
    };
    static const std::vector<Linha> tabela{
        {{"getaddrinfo", "11001", "name or service not known", "temporary failure in name resolution"},
         "execucao.email_erro_sem_internet"},
        {{"timed out", "timeout"}, "execucao.email_erro_demorou"},
        {{"recipient", "rcpt", "550", "553", "recusado", "invalid"}, "execucao.email_erro_endereco"},
        {{"429", "limite", "rate", "muitos"}, "execucao.email_erro_limite"},
        {{"urlopen", "connection", "unreachable", "ssl", "10054", "10061"}, "execucao.email_erro_conexao"},
    };
    for (const auto& l : tabela)
        for (const char* s : l.trechos)
            if (t.find(s) != std::string::npos) return l.chave;
    return "execucao.email_erro_generico";
}

std::string _assunto_individual(const std::string& nome_exp, const std::string& sujeito)
{
    std::string s = "Veltramond \u2014 Resultados: " + nome_exp;
    if (!sujeito.empty()) s += " / " + sujeito;
    return s;
}

std::string _assunto_lote(const std::optional<std::vector<std::string>>& experimentos, const std::string& data)
{
    std::string s = "Veltramond \u2014 Dados em lote";
    if (experimentos && experimentos->size() == 1) s += ": " + experimentos->front();
    return s + " (" + data + ")";
}

std::string _corpo_individual(const std::vector<std::string>& caminhos, const std::string& nome_exp,
                              const std::string& sujeito, const std::string& perfil)
{
    std::vector<std::string> nomes;
    for (const auto& c : caminhos)
        if (arquivo_regular(c)) nomes.push_back(nome_base(c));
    std::string corpo;
    if (perfil == "professor" || perfil == "pesquisador") {
        corpo = "Ol\u00e1, " + std::string(perfil == "professor" ? "professor" : "pesquisador") + "!\n\n";
        corpo += "Seguem em anexo os dados de sess\u00e3o coletados pelo Veltramond.\n\n";
        corpo += "  Experimento : " + nome_exp + "\n";
        corpo += "  Sujeito     : " + (sujeito.empty() ? std::string("\u2014") : sujeito) + "\n";
        corpo += "  Arquivo(s)  : " + std::to_string(nomes.size()) + "\n";
        if (nomes.size() > 1) {
            corpo += "\n";
            for (const auto& n : nomes) corpo += "  \u2022 " + n + "\n";
        }
    } else {
        corpo = sujeito.empty() ? std::string("Ol\u00e1!") : "Ol\u00e1, " + sujeito + "!";
        corpo += "\n\nSeguem em anexo os dados de sess\u00e3o do experimento \"" + nome_exp + "\".\n\n";
        corpo += std::to_string(nomes.size()) + " arquivo(s) em anexo.";
        if (perfil == "aluno" || perfil == "participante") corpo += _instrucoes_excel(caminhos);
    }
    return corpo + _RODAPE_AUTO;
}

std::string _corpo_lote(std::size_t n_arquivos, const std::optional<std::vector<std::string>>& sujeitos,
                        const std::optional<std::vector<std::string>>& experimentos, const std::string& perfil)
{
    const bool tem_sujeitos = sujeitos && !sujeitos->empty();
    const bool tem_exps = experimentos && !experimentos->empty();
    std::string corpo = "Ol\u00e1, " + std::string(perfil == "pesquisador" ? "pesquisador" : "professor") + "!\n\n";
    corpo += "Seguem em anexo os dados de sess\u00e3o coletados pelo Veltramond, compactados em um arquivo ZIP.\n\n";
    corpo += "  Total de arquivos CSV : " + std::to_string(n_arquivos) + "\n";
    corpo += "  Total de sujeitos     : " + (tem_sujeitos ? std::to_string(sujeitos->size()) : std::string("\u2014"));
    if (tem_exps) {
        corpo += "\nExperimento(s) inclu\u00eddo(s) (" + std::to_string(experimentos->size()) + "):\n";
        for (const auto& e : *experimentos) corpo += "  \u2022 " + e + "\n";
    }
    if (tem_sujeitos) {
        corpo += "\nSujeito(s) (" + std::to_string(sujeitos->size()) + "):\n";
        for (const auto& s : *sujeitos) corpo += "  \u2022 " + s + "\n";
    }
    return corpo + _RODAPE_AUTO;
}

std::pair<bool, std::string> enviar_csvs(const std::vector<std::string>& caminhos, const std::string& nome_exp,
                                         const std::string& sujeito, const std::string& dest, const std::string& perfil)
{
    try {
        std::vector<Anexo> anexos;
        for (const auto& c : caminhos)
            if (arquivo_regular(c)) anexos.push_back({nome_base(c), "application/octet-stream", ler_arquivo(c)});
        const std::string msg = _montar_mensagem(_assunto_individual(nome_exp, sujeito), dest,
                                                 _corpo_individual(caminhos, nome_exp, sujeito, perfil), anexos);
        _enviar_via_servidor(msg, dest);
        return {true, ""};
    } catch (const FalhaEnvio& e) {
        _log_falha(dest, e.tipo, e.what());
        return {false, e.what()};
    } catch (const std::invalid_argument& e) {
        _log_falha(dest, "ValueError", e.what());
        return {false, e.what()};
    } catch (const std::exception& e) {
        _log_falha(dest, "Exception", e.what());
        return {false, e.what()};
    } catch (...) {
        _log_falha(dest, "Exception", "erro desconhecido");
        return {false, "erro desconhecido"};
    }
}

EnvioGuardados enviar_guardados(const historico::ListarCsvs& listar, const std::string& inst,
                                const std::string& sujeito, const std::string& slug, const std::string& nome_exp,
                                const std::string& dest, const std::string& perfil)
{
    QTemporaryDir tmp;  // removed with its files when it goes out of scope, errors ignored
    if (!tmp.isValid()) return EnvioGuardados::nao_enviado;
    const auto escritos =
        historico::listar_e_baixar(listar, &historico::download_csv, inst, sujeito, slug, tmp.path().toStdString());
    if (escritos.empty()) return EnvioGuardados::nada_baixado;
    if (!enviar_csvs(escritos, nome_exp, sujeito, dest, perfil).first) return EnvioGuardados::nao_enviado;
    salvar_email(sujeito, dest);
    return EnvioGuardados::enviado;
}

bool enviar_csvs_zip(const std::vector<std::string>& caminhos, const std::string& /*nome_exp*/, const std::string& dest,
                     const std::optional<std::vector<std::string>>& sujeitos,
                     const std::optional<std::vector<std::string>>& experimentos, const std::string& perfil)
{
    std::optional<QTemporaryDir> pasta;  // removed with everything in it when this returns
    try {
        const std::string data = data_local("%Y%m%d");
        const std::string nome_zip = "Veltramond_dados_" + data + ".zip";
        pasta.emplace();
        if (!pasta->isValid()) return false;
        const std::string caminho_zip = pasta->filePath(QString::fromStdString(nome_zip)).toStdString();

        int erro = 0;
        zip_t* z = zip_open(caminho_zip.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
        if (!z) return false;
        std::size_t n = 0;
        for (const auto& c : caminhos) {
            if (!arquivo_regular(c)) continue;
            // Resolved first, so that a ".." step never becomes an entry that
            // climbs out of the folder the archive is unpacked into.
            const fs::path p = fs::absolute(base::caminho_utf8(c)).lexically_normal();
            std::string pai = base::texto_caminho(p.parent_path().filename());
            if (pai == "." || pai == ".." || pai == "/") pai.clear();
            const std::string entrada = pai.empty() ? nome_base(c) : pai + "/" + nome_base(c);
            zip_source_t* src = zip_source_file(z, c.c_str(), 0, -1);
            if (!src) {
                zip_discard(z);
                return false;
            }
            const zip_int64_t idx = zip_file_add(z, entrada.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            if (idx < 0) {
                zip_source_free(src);
                zip_discard(z);
                return false;
            }
            zip_set_file_compression(z, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, 0);
            ++n;
        }
        if (n == 0) {
            // libzip writes no file for an empty archive; the mail still carries one.
            zip_discard(z);
            static const char vazio[22] = {'P', 'K', 5, 6};
            std::ofstream(caminho_zip, std::ios::binary).write(vazio, sizeof vazio);
        } else if (zip_close(z) != 0) {
            zip_discard(z);
            return false;
        }

        const std::string corpo = _corpo_lote(n, sujeitos, experimentos, perfil);
        const std::string msg = _montar_mensagem(_assunto_lote(experimentos, data), dest, corpo,
                                                 {{nome_zip, "application/zip", ler_arquivo(caminho_zip)}});
        _enviar_via_servidor(msg, dest);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace veltramond::dados::email_csv
