#include "atualizacao/pacotes.h"

#include <fstream>
#include <mutex>
#include <stdexcept>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <iterator>

#include "base/_base.h"
#include "dados/gerenciador.h"
#include "base/io_atomico.h"
#include "dados/zip_extracao.h"
#include "rede/supabase_config.h"
#include "rede/download.h"
#include "rede/http.h"
#include "base/json_entrada.h"
#include "base/threads_contadas.h"
#include "base/i18n.h"
#include "base/texto_erro.h"

namespace veltramond::atualizacao::pacotes {
namespace {

namespace fs = std::filesystem;
namespace sb = veltramond::rede::supabase_config;
namespace ger = dados::gerenciador;
namespace zip_extracao = dados::zip_extracao;

constexpr int TIMEOUT_CATALOGO_S = 6;

base::LogDeModulo& log_pacotes() { return base::log_de_modulo("PACOTES"); }

// A failure of an installation: the person reads the sentence of `chave`,
// the technical words in `detalhe` go to the log.
[[noreturn]] void falhar(const std::string& chave, const std::string& detalhe = {})
{
    if (!detalhe.empty()) log_pacotes().escrever("pacote: " + chave + ": " + detalhe);
    throw base::ErroTraduzido(base::i18n::t(chave));
}
// No limit for the whole transfer; a server silent this long is given up.
constexpr int TIMEOUT_PACOTE_S = 60;

// Register changes are whole-file read, change, write: two installations
// ending together take turns so neither entry is lost.
std::recursive_mutex g_registro;

// Never destroyed: a listing or an installation may still end after static destruction began.
base::ThreadsContadas& trabalhos()
{
    static auto* t = new base::ThreadsContadas;
    return *t;
}

const std::vector<std::string> EXT_FIGURAS = {".jpeg", ".jpg", ".png", ".webp", ".gif", ".bmp"};

std::string texto_de(const json& v)
{
    if (v.is_string()) return v.get<std::string>();
    return v.dump();
}

struct Zip {
    zip_t* z = nullptr;
    explicit Zip(const fs::path& p)
    {
        int erro = 0;
        const std::u8string nome_utf8 = p.u8string();  // libzip takes UTF-8 names on every system
        z = zip_open(reinterpret_cast<const char*>(nome_utf8.c_str()), ZIP_RDONLY, &erro);
        if (!z) {
            zip_error_t ze;
            zip_error_init_with_code(&ze, erro);
            const std::string msg = zip_error_strerror(&ze);
            zip_error_fini(&ze);
            falhar("pacotes.erro_zip_invalido", msg);
        }
    }
    ~Zip() { zip_discard(z); }
    Zip(const Zip&) = delete;
    Zip& operator=(const Zip&) = delete;

    // The number of entries, charged to the installation's budget.
    zip_int64_t n(zip_extracao::Orcamento& orc) const
    {
        const zip_int64_t total = zip_get_num_entries(z, 0);
        if (total < 0) falhar("pacotes.erro_zip_ilegivel", zip_strerror(z));
        orc.gastar_entradas(static_cast<std::uint64_t>(total), "pacote");
        return total;
    }
    std::string nome(zip_int64_t i) const
    {
        const char* s = zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
        if (!s) falhar("pacotes.erro_zip_ilegivel", zip_strerror(z));
        return s;
    }
    // A link entry carries its target as data; it is never unpacked.
    bool e_link(zip_int64_t i) const
    {
        zip_uint8_t so = 0;
        zip_uint32_t atributos = 0;
        if (zip_file_get_external_attributes(z, static_cast<zip_uint64_t>(i), 0, &so, &atributos) != 0) return false;
        return so == ZIP_OPSYS_UNIX && ((atributos >> 16) & 0170000) == 0120000;
    }
    // The entry streamed into `arquivo`, within its limit and the budget.
    void extrair(zip_int64_t i, const fs::path& arquivo, std::uint64_t limite, zip_extracao::Orcamento& orc) const
    {
        zip_extracao::extrair_para(z, static_cast<zip_uint64_t>(i), arquivo, limite, orc);
    }
};

zip_extracao::Orcamento orcamento_novo() { return {ger::LIMITE_TOTAL_BYTES, ger::LIMITE_ENTRADAS}; }

std::string ultimo_componente(const std::string& nome)
{
    const auto barra = nome.find_last_of("/\\");
    return barra == std::string::npos ? nome : nome.substr(barra + 1);
}

std::string extensao_minuscula(const std::string& componente)
{
    const auto ponto = componente.rfind('.');
    if (ponto == std::string::npos || componente.find_first_not_of('.') > ponto) return {};
    std::string ext = componente.substr(ponto);
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// A new empty file named after `modelo` (by default in the system's
// temporary folder), kept after closing.
fs::path arquivo_temporario(const std::string& sufixo,
                            const QString& modelo = QDir::tempPath() + QStringLiteral("/veltramond_pacote_XXXXXX"))
{
    QTemporaryFile tmp(modelo + QString::fromUtf8(sufixo));
    tmp.setAutoRemove(false);
    if (!tmp.open()) falhar("pacotes.erro_temporario", tmp.errorString().toStdString());
    const fs::path p = fs::u8path(tmp.fileName().toStdString());
    tmp.close();
    return p;
}

void apagar(const fs::path& p)
{
    std::error_code ec;
    fs::remove(p, ec);
}

// Moves `tmp` to `destino` unless something is there already; false then
// (and `tmp` is gone). A hard link refuses to replace; where the file system
// has none, test and rename.
bool publicar_sem_substituir(const fs::path& tmp, const fs::path& destino)
{
    if (::link(tmp.c_str(), destino.c_str()) == 0) {
        apagar(tmp);
        return true;
    }
    const int erro = errno;
    std::error_code ec;
    if (erro == EEXIST || fs::exists(fs::symlink_status(destino, ec))) {
        apagar(tmp);
        return false;
    }
    fs::rename(tmp, destino);
    return true;
}

// `p` lies below `pasta` (not the folder itself), with no link on the way.
bool dentro_de(const fs::path& pasta, const fs::path& p)
{
    if (!p.is_absolute()) return false;
    const fs::path base = pasta.lexically_normal();
    const fs::path rel = p.lexically_normal().lexically_relative(base);
    if (rel.empty() || rel == "." || *rel.begin() == "..") return false;
    fs::path atual = base;
    for (auto it = rel.begin(); it != rel.end(); ++it) {
        if (std::next(it) == rel.end()) break;  // the file itself may be a link: removing it removes the link
        atual /= *it;
        std::error_code ec;
        if (fs::is_symlink(fs::symlink_status(atual, ec))) return false;
    }
    return true;
}

// The downloaded file against the SHA-256 that the catalogue row gives.
void conferir_sha256(const fs::path& arquivo, const json& esperado)
{
    if (!esperado.is_string()) falhar("pacotes.erro_sha256", "sha256 do catalogo invalido");
    const QByteArray hex = QByteArray::fromStdString(esperado.get<std::string>()).trimmed().toLower();
    if (hex.size() != 64 || QByteArray::fromHex(hex).toHex() != hex)
        falhar("pacotes.erro_sha256", "sha256 do catalogo invalido");
    QFile f(QString::fromStdString(arquivo.string()));
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !h.addData(&f))
        falhar("pacotes.erro_ler_baixado", f.errorString().toStdString());
    if (h.result().toHex() != hex) falhar("pacotes.erro_sha256", "sha256 diferente do catalogo");
}

void baixar_para(const std::string& url, const fs::path& destino)
{
    if (!rede::download::permitido(url, rede::download::Protocolos::so_https)) falhar("pacotes.erro_endereco", url);
    std::ofstream f(destino, std::ios::binary | std::ios::trunc);
    if (!f) falhar("pacotes.erro_gravar", "nao abre " + destino.string());
    rede::download::Pedido pedido;
    pedido.url = url;
    pedido.timeout_s = TIMEOUT_PACOTE_S;
    pedido.max_bytes = MAX_PACOTE_BYTES;
    pedido.ao_receber = [&](std::string_view pedaco) {
        f.write(pedaco.data(), static_cast<std::streamsize>(pedaco.size()));
        return static_cast<bool>(f);
    };
    const auto r = rede::download::baixar(pedido);
    f.close();
    using rede::download::Motivo;
    switch (r.motivo) {
    case Motivo::ok: break;
    case Motivo::destino_recusou: falhar("pacotes.erro_gravar", "escrita em " + destino.string());
    case Motivo::grande_demais: falhar("pacotes.erro_grande", destino.string());
    case Motivo::incompleto: falhar("pacotes.erro_incompleto", r.detalhe);
    case Motivo::endereco_recusado: falhar("pacotes.erro_endereco", r.url_final);
    default:
        // The kind's translated text; the client's own words go to the log.
        log_pacotes().escrever("pacote: " + r.detalhe);
        throw base::ErroTraduzido(rede::http::mensagem_falha(r.falha));
    }
    if (!f) falhar("pacotes.erro_gravar", "escrita em " + destino.string());
}

json importar_um(const fs::path& arquivo, const std::string& ambiente, zip_extracao::Orcamento& orc,
                 ger::Criados& criados)
{
    return ger::importar(arquivo, ambiente, std::nullopt, {}, &orc, &criados);
}

// Runs `passo` with the caller's record of what was created, or with one of
// its own that is taken back when `passo` fails.
template <class F>
auto com_registro_de_criados(ger::Criados* externo, F passo)
{
    if (externo) return passo(*externo);
    ger::Criados proprio;
    try {
        return passo(proprio);
    } catch (...) {
        ger::desfazer(proprio);
        throw;
    }
}

std::string nome_importado(const json& exp, const std::string& alternativo)
{
    if (exp.is_object() && exp.contains("nome") && exp["nome"].is_string()) return exp["nome"].get<std::string>();
    return alternativo;
}

bool nao_vazio(const json& exp) { return !exp.is_null() && !exp.empty(); }

void _run(const json& pacote, const CbProgresso& cb_progresso, const CbDone& cb_done)
{
    ger::Criados criados;
    std::optional<fs::path> download;
    bool ok = false;
    std::string texto;
    auto progresso = [&](const std::string& s) {
        if (cb_progresso) cb_progresso(s);
    };
    try {
        progresso("Baixando...");
        download = arquivo_temporario(".tmp");
        const std::string url = pacote.contains("url") && pacote["url"].is_string() ? pacote["url"].get<std::string>()
                                                                                    : std::string();
        baixar_para(url, *download);
        const auto sha = pacote.find("sha256");
        if (sha != pacote.end() && !sha->is_null()) conferir_sha256(*download, *sha);
        progresso("Instalando...");

        const std::string tipo =
            pacote.contains("tipo") && pacote["tipo"].is_string() ? pacote["tipo"].get<std::string>() : "misto";
        const std::string amb = pacote.contains("ambiente") && pacote["ambiente"].is_string()
                                    ? pacote["ambiente"].get<std::string>()
                                    : "ambos";
        const fs::path pasta_fig = base::PASTA_DADOS() / "figuras";
        fs::create_directories(pasta_fig);

        // One budget for the whole installation: the package and every
        // archive nested in it, so nesting cannot multiply the limits.
        zip_extracao::Orcamento orc = orcamento_novo();
        std::vector<std::string> itens;
        auto como_experimentos = [&] {
            if (amb == "ambos") {
                for (const char* a : {"aula", "pesquisa"}) {
                    auto v = _instalar_vltmds(*download, a, &orc, &criados);
                    itens.insert(itens.end(), v.begin(), v.end());
                }
            } else {
                itens = _instalar_vltmds(*download, amb, &orc, &criados);
            }
        };
        if (tipo == "figuras") {
            itens = _instalar_figuras(*download, pasta_fig, &orc, &criados);
        } else if (tipo == "experimentos") {
            como_experimentos();
        } else if (_e_vltmd(*download)) {
            json primeiro;
            if (amb == "ambos") {
                primeiro = importar_um(*download, "aula", orc, criados);
                importar_um(*download, "pesquisa", orc, criados);
            } else {
                primeiro = importar_um(*download, amb, orc, criados);
            }
            if (nao_vazio(primeiro)) itens.push_back(nome_importado(primeiro, ""));
        } else {
            como_experimentos();
        }

        const std::string nome =
            pacote.contains("nome") && pacote["nome"].is_string() ? pacote["nome"].get<std::string>() : "";
        json entrada = json::object();
        entrada["tipo"] = tipo;
        entrada["nome"] = nome;
        entrada["arquivos"] = itens;
        _gravar_instalado(_chave(pacote), entrada);
        ok = true;
        texto = "\"" + nome + "\" instalado com sucesso.";
    } catch (const ger::ErroGerenciador& e) {
        log_pacotes().escrever(std::string("instalar: ") + e.what());
        texto = "Erro ao instalar: " + base::i18n::t(e.chave());
    } catch (...) {
        texto = "Erro ao instalar: " + base::texto_do_erro_atual(log_pacotes(), "instalar");
    }
    // A refused installation leaves nothing behind: it has no register
    // entry, so nothing could ever remove what it had already written.
    if (!ok) ger::desfazer(criados);
    // Cleaned up before the caller hears the result, so a caller never sees
    // the download's leftover.
    if (download) apagar(*download);
    if (cb_done) cb_done(ok, texto);
}

}  // namespace

// ---- Register ----

fs::path _INSTALADOS_PATH() { return base::PASTA_DADOS() / "dados" / "pacotes_instalados.json"; }

std::string _chave(const json& p)
{
    if (!p.is_object() || !p.contains("id") || !p.contains("versao"))
        throw std::invalid_argument("pacote sem id ou versao");
    return texto_de(p["id"]) + "-v" + texto_de(p["versao"]);
}

namespace {

enum class Estado { ausente, ok, danificado };

// The register as key -> entry, and whether the file was there and sound.
json ler_registro(Estado& estado)
{
    estado = Estado::ausente;
    const fs::path arq = _INSTALADOS_PATH();
    std::error_code ec;
    const auto st = fs::symlink_status(arq, ec);
    if (st.type() == fs::file_type::not_found) return json::object();
    if (ec) {
        estado = Estado::danificado;
        return json::object();
    }
    estado = Estado::danificado;
    std::ifstream in(arq, std::ios::binary);
    if (!in) return json::object();
    const std::string bruto((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || !base::utf8_valido(bruto)) return json::object();
    const json doc = base::json_entrada::ler<json>(bruto);
    if (doc.is_discarded() || !doc.is_object()) return json::object();
    const json inst = doc.contains("instalados") ? doc["instalados"] : json::object();
    if (inst.is_object()) {
        estado = Estado::ok;
        return inst;
    }
    if (inst.is_array()) {
        // The older form: a list of keys.
        json r = json::object();
        for (const auto& k : inst) {
            const std::string chave = texto_de(k);
            r[chave] = json{{"tipo", "desconhecido"}, {"nome", chave}, {"arquivos", json::array()}};
        }
        estado = Estado::ok;
        return r;
    }
    return json::object();
}

// Read, change one entry, write. A damaged register is moved aside first, as
// every other store does: it may still hold what a person can recover, and
// the write would otherwise replace it for good.
void mudar_registro(const std::function<void(json&)>& mudanca)
{
    std::lock_guard trava(g_registro);
    Estado estado;
    json inst = ler_registro(estado);
    if (estado == Estado::danificado) {
        ger::_isolar_arquivo_corrompido(_INSTALADOS_PATH());
        std::error_code ec;
        if (fs::symlink_status(_INSTALADOS_PATH(), ec).type() != fs::file_type::not_found)
            falhar("pacotes.erro_registro", _INSTALADOS_PATH().string());
    }
    mudanca(inst);
    base::io_atomico::escrever_json_atomico(_INSTALADOS_PATH(), json{{"instalados", inst}});
}

}  // namespace

json _ler_instalados()
{
    try {
        Estado estado;
        return ler_registro(estado);
    } catch (...) {
        return json::object();
    }
}

std::set<std::string> _chaves_instaladas()
{
    std::set<std::string> r;
    const json inst = _ler_instalados();
    for (auto it = inst.begin(); it != inst.end(); ++it) r.insert(it.key());
    return r;
}

void _gravar_instalado(const std::string& chave, const json& info)
{
    mudar_registro([&](json& inst) { inst[chave] = info; });
}

void _remover_instalado(const std::string& chave)
{
    mudar_registro([&](json& inst) { inst.erase(chave); });
}

// ---- Catalogue ----

void verificar_async(RetornoCatalogo callback, const std::string& ambiente)
{
    auto trabalho = [callback = std::move(callback), ambiente] {
        std::vector<json> lista;
        try {
            if (sb::SUPABASE_URL().empty()) throw std::runtime_error("sem backend");
            const std::string filtro =
                ambiente == "aula" || ambiente == "pesquisa" ? "&ambiente=in.(ambos," + ambiente + ")" : "";
            const std::string url = sb::SUPABASE_URL() + "/rest/v1/pacotes_conteudo?ativo=eq.true" + filtro +
                                    "&select=id,nome,descricao,url,tipo,versao,ambiente&order=id";
            const std::string chave = sb::SUPABASE_KEY();
            const auto r =
                rede::http::get(url, {{"apikey", chave}, {"Authorization", "Bearer " + chave}}, TIMEOUT_CATALOGO_S);
            if (!r.ok()) throw std::runtime_error("falha");
            const json linhas = base::json_entrada::ler_ou_lancar<json>(r.corpo);
            if (!linhas.is_array()) throw std::runtime_error("nao e lista");
            const auto instaladas = _chaves_instaladas();
            for (const auto& linha : linhas) {
                if (!linha.is_object()) throw std::runtime_error("linha");
                if (!instaladas.count(_chave(linha))) lista.push_back(linha);
            }
        } catch (...) {
            lista.clear();
        }
        if (callback) {
            try {
                callback(lista);
            } catch (...) {
            }
        }
    };
    try {
        trabalhos().iniciar(std::move(trabalho));
    } catch (const std::system_error&) {
    }
}

// ---- Installation and removal ----

void instalar(const json& pacote, const std::string& /*ambiente*/, CbProgresso cb_progresso, CbDone cb_done)
{
    try {
        // Copies: when no thread starts, cb_done is still here to say so.
        trabalhos().iniciar([pacote, cb_progresso, cb_done] { _run(pacote, cb_progresso, cb_done); });
    } catch (const std::system_error& e) {
        if (cb_done) cb_done(false, "Erro ao instalar: " + base::texto_do_erro(e, log_pacotes(), "instalar"));
    }
}

bool _aguardar_trabalhos_para_testes(std::chrono::milliseconds limite) { return trabalhos().aguardar(limite); }

std::pair<int, int> desinstalar(const std::string& chave)
{
    const json inst = _ler_instalados();
    const json entrada = inst.contains(chave) && inst[chave].is_object() ? inst[chave] : json::object();
    int removidos = 0, erros = 0;
    const fs::path pasta_fig = base::PASTA_DADOS() / "figuras";
    if (entrada.value("tipo", json()).is_string() && entrada["tipo"] == "figuras" && entrada.contains("arquivos") &&
        entrada["arquivos"].is_array()) {
        for (const auto& a : entrada["arquivos"]) {
            // The register is a file anyone can edit: only a picture inside
            // the figures folder is ever deleted.
            if (!a.is_string() || !dentro_de(pasta_fig, fs::u8path(a.get<std::string>()))) {
                ++erros;
                continue;
            }
            std::error_code ec;
            const fs::path p = fs::u8path(a.get<std::string>());
            const auto st = fs::symlink_status(p, ec);
            if (ec && ec != std::errc::no_such_file_or_directory) {
                ++erros;
                continue;
            }
            if (!fs::exists(st)) continue;
            if (fs::is_directory(st)) {
                ++erros;
                continue;
            }
            if (fs::remove(p, ec) && !ec)
                ++removidos;
            else
                ++erros;
        }
    }
    _remover_instalado(chave);
    return {removidos, erros};
}

namespace {
std::vector<std::string> instalar_figuras(const fs::path& zip_path, const fs::path& pasta_fig,
                                          zip_extracao::Orcamento* orcamento, ger::Criados& criados_aqui);
std::vector<std::string> instalar_vltmds(const fs::path& zip_path, const std::string& ambiente,
                                         zip_extracao::Orcamento* orcamento, ger::Criados& criados);
}  // namespace

std::vector<std::string> _instalar_figuras(const fs::path& zip_path, const fs::path& pasta_fig,
                                           zip_extracao::Orcamento* orcamento, ger::Criados* criados)
{
    return com_registro_de_criados(criados, [&](ger::Criados& registro) {
        return instalar_figuras(zip_path, pasta_fig, orcamento, registro);
    });
}

std::vector<std::string> _instalar_vltmds(const fs::path& zip_path, const std::string& ambiente,
                                          zip_extracao::Orcamento* orcamento, ger::Criados* criados)
{
    return com_registro_de_criados(criados, [&](ger::Criados& registro) {
        return instalar_vltmds(zip_path, ambiente, orcamento, registro);
    });
}

namespace {

std::vector<std::string> instalar_figuras(const fs::path& zip_path, const fs::path& pasta_fig,
                                          zip_extracao::Orcamento* orcamento, ger::Criados& criados_aqui)
{
    zip_extracao::Orcamento proprio = orcamento_novo();
    zip_extracao::Orcamento& orc = orcamento ? *orcamento : proprio;
    Zip z(zip_path);
    std::vector<std::string> escritos;
    // Files this installation created: a later entry of the same name may
    // replace them, nothing else in the folder is ever replaced.
    std::set<fs::path> criados;
    // Hidden, so a gallery never lists a half-written picture.
    const QString modelo_tmp = QString::fromStdString(pasta_fig.string()) + QStringLiteral("/") +
                               QString::fromLatin1(base::io_atomico::PREFIXO_PACOTE) + QStringLiteral("XXXXXX");
    const zip_int64_t n = z.n(orc);
    for (zip_int64_t i = 0; i < n; ++i) {
        const std::string nome = z.nome(i);
        const std::string componente = ultimo_componente(nome);
        const std::string ext = extensao_minuscula(componente);
        if (std::find(EXT_FIGURAS.begin(), EXT_FIGURAS.end(), ext) == EXT_FIGURAS.end()) continue;
        if (z.e_link(i)) continue;
        // Only the file name is kept, so nothing lands outside the folder.
        const fs::path destino = pasta_fig / fs::u8path(componente);
        if (!dentro_de(pasta_fig, destino)) continue;
        const bool nosso = criados.count(destino) > 0;
        std::error_code ec;
        // A picture of the user's (or a link, or anything else) under that name stays as it is.
        if (!nosso && fs::exists(fs::symlink_status(destino, ec))) continue;
        // Streamed into a new file beside it, then moved into place.
        const fs::path tmp = arquivo_temporario(".tmp", modelo_tmp);
        try {
            z.extrair(i, tmp, ger::LIMITE_FIGURA_BYTES, orc);
            if (nosso) {
                fs::rename(tmp, destino);
            } else if (!publicar_sem_substituir(tmp, destino)) {
                continue;
            } else {
                criados_aqui.figuras.push_back(destino);
            }
        } catch (...) {
            apagar(tmp);
            throw;
        }
        criados.insert(destino);
        escritos.push_back(destino.string());
    }
    return escritos;
}

std::vector<std::string> instalar_vltmds(const fs::path& zip_path, const std::string& ambiente,
                                         zip_extracao::Orcamento* orcamento, ger::Criados& criados)
{
    zip_extracao::Orcamento proprio = orcamento_novo();
    zip_extracao::Orcamento& orc = orcamento ? *orcamento : proprio;
    Zip z(zip_path);
    std::vector<std::string> nomes;
    const zip_int64_t n = z.n(orc);
    for (zip_int64_t i = 0; i < n; ++i) {
        const std::string nome = z.nome(i);
        if (nome.size() < 6 || nome.compare(nome.size() - 6, 6, ".vltmd") != 0) continue;
        if (z.e_link(i)) continue;
        const fs::path tmp = arquivo_temporario(".vltmd");
        try {
            // Written in chunks; the import then draws on the same budget.
            z.extrair(i, tmp, ger::LIMITE_TOTAL_BYTES, orc);
            const json exp = importar_um(tmp, ambiente, orc, criados);
            if (nao_vazio(exp)) nomes.push_back(nome_importado(exp, nome));
        } catch (...) {
            apagar(tmp);
            throw;
        }
        apagar(tmp);
    }
    return nomes;
}

}  // namespace

bool _e_vltmd(const fs::path& path)
{
    try {
        Zip z(path);
        return zip_name_locate(z.z, "experimento.json", 0) >= 0;
    } catch (...) {
        return false;
    }
}

}  // namespace veltramond::atualizacao::pacotes
