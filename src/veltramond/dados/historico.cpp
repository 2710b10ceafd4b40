/*
 * Moves session data between this machine and a Supabase backend: sealed session CSVs in a storage
 * bucket, and history records through the REST interface. Upload, listing and download derive the
 * same participant folder from institution and blind index, so one change to that derivation
 * affects all three. The storage functions report failure as false or an empty list, while the
 * history requests throw ErroReq. Registering a session seals and queues the record on the calling
 * thread and sends it from another, and the queue entry is settled once the send ends. Reading
 * history turns backend rows back into full ones by opening their sealed payload.
 */
#include "dados/historico.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <QList>
#include <QString>

#include "base/_base.h"
#include "dados/csv_sessao.h"
#include "dados/fila_historico.h"
#include "dados/identidade_maquina.h"
#include "base/io_atomico.h"
#include "base/json_texto.h"
#include "rede/supabase_config.h"
#include "base/log_arquivo.h"
#include "cripto/cripto.h"
#include "rede/download.h"
#include "rede/http.h"
#include "rede/url.h"
#include "base/json_entrada.h"
#include "base/pastas_escritas.h"
#include "base/threads_contadas.h"

namespace veltramond::dados::historico {

namespace fs = std::filesystem;
namespace cripto = veltramond::cripto;
namespace http = veltramond::rede::http;
using rede::supabase_config::SUPABASE_KEY;
using rede::supabase_config::SUPABASE_URL;

namespace {

// Serves both as the limit sent with each request and as the measure of a short page, so the two
// cannot drift apart. With the page cap below, a listing stops at 500 * 200 = 100000 entries.
constexpr int LIMITE_PAGINA = 500;
constexpr int MAX_PAGINAS = 200;  // a storage that never ends a listing still lets it end

// Never destroyed: a send may still end after static destruction began.
base::ThreadsContadas& envios()
{
    // Created on first use; C++ runs this initialisation once even when several threads arrive
    // together. Starting a send and waiting for sends must reach this same object, or the wait
    // would count nothing.
    static auto* t = new base::ThreadsContadas;
    return *t;
}

// Two lowercase hex digits per byte, for at most n bytes: "PK" gives "504b". A shorter input
// simply ends earlier.
std::string hex_inicio(const std::string& dados, std::size_t n)
{
    static const char* d = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < dados.size() && i < n; ++i) {
        // Plain char may be signed, and a byte such as 0xEF would then shift to a negative index
        // into the digit table.
        const auto c = static_cast<unsigned char>(dados[i]);
        s += d[c >> 4];
        s += d[c & 0xF];
    }
    return s;
}

// "/" separates the participant's folder from the name; a "." or ".." step
// in a name from the server would point the request at another folder.
bool nome_seguro_no_bucket(const std::string& nome)
{
    if (nome.empty()) return false;
    // Walks the steps between slashes. For "a/../b" the steps are "a" and "..", and the second one
    // refuses the name. The condition is <= so that the empty step after a trailing slash is still
    // visited; ini then becomes size + 1 and the loop ends. Empty steps are accepted, and so is a
    // name like "a..b", because only whole steps are compared.
    std::size_t ini = 0;
    while (ini <= nome.size()) {
        auto fim = nome.find('/', ini);
        if (fim == std::string::npos) fim = nome.size();
        const std::string parte = nome.substr(ini, fim - ini);
        if (parte == "." || parte == "..") return false;
        ini = fim + 1;
    }
    return true;
}

// Does not check the name itself: upload_csv and download_csv both run nome_seguro_no_bucket
// before calling it, and a new caller has to do the same.
std::string url_objeto(const std::string& pasta, const std::string& nome_arq)
{
    return http::Url(SUPABASE_URL())
        .rota("storage/v1/object")
        .segmento(_BUCKET)
        .caminho(pasta + "/" + nome_arq)
        .texto();
}

// A missing key and a value of another type, null included, both give the empty string, so callers
// need no type check and get cannot throw.
std::string texto_de(const nlohmann::json& o, const char* chave)
{
    const auto it = o.find(chave);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string descrever_erro(const http::Resposta& r)
{
    // The transport error goes first because without an answer the status says nothing useful.
    if (!r.erro.empty()) return "URLError: " + r.erro;
    return "HTTPError: HTTP Error " + std::to_string(r.status);
}

// The same words for a download: a transport failure by its detail, an answer by its status.
std::string descrever_erro(const rede::download::Resultado& r)
{
    using rede::download::Motivo;
    // An answer that is no success, a redirect among them, is named by its status.
    if (r.motivo == Motivo::status_http || r.motivo == Motivo::redirecionamentos_demais ||
        r.motivo == Motivo::redirecionamento_sem_destino)
        return "HTTPError: HTTP Error " + std::to_string(r.status);
    return "URLError: " + r.detalhe;
}

}  // namespace

// History requests log through here too, so their failures also appear under the CSV tag.
void _log(const std::string& msg) { base::_log_arquivo("CSV", msg); }

// Returned by value: each caller adds its own Content-Type to its copy without affecting the next
// request.
std::map<std::string, std::string> _storage_headers()
{
    const std::string k = SUPABASE_KEY();
    return {{"apikey", k}, {"Authorization", "Bearer " + k}};
}

// The result is part of the storage path, so changing these rules would make files already stored
// unreachable under the new folder name. "São Paulo " becomes "s_o_paulo": lowered, trimmed, then
// one underscore for each character outside a-z, 0-9, underscore and hyphen.
std::string _slug(const std::string& texto)
{
    if (texto.empty()) return "sem_inst";
    const QString baixo = QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size())).toLower().trimmed();
    std::string s;
    // Going by code points rather than UTF-8 bytes makes "ã" one underscore instead of two. It
    // also keeps the cast to char exact, since only ASCII values reach it.
    for (const char32_t cp : baixo.toUcs4()) {
        if ((cp >= U'a' && cp <= U'z') || (cp >= U'0' && cp <= U'9') || cp == U'_' || cp == U'-')
            s += static_cast<char>(cp);
        else
            s += '_';
    }
    return s;
}

// Without a blind index there is no folder, and the callers give up rather than fall back on the
// participant's name. Institution "Lab 3" gives "lab_3/" followed by the index.
std::optional<std::string> _pasta_sujeito(const std::string& instituicao, const std::string& sujeito)
{
    const auto idx = cripto::indice_cego(sujeito);
    if (!idx) return std::nullopt;
    return _slug(instituicao) + "/" + *idx;
}

bool upload_csv(const std::string& path_local, const std::string& instituicao, const std::string& sujeito,
                const std::string& nome_arq)
{
    if (SUPABASE_URL().empty()) return false;
    try {
        // Checked before the file is read, so without the key no plain content is even loaded.
        if (!cripto::k1_disponivel()) return false;
        const auto pasta = _pasta_sujeito(instituicao, sujeito);
        if (!pasta || !nome_seguro_no_bucket(nome_arq)) return false;
        std::ifstream f(base::caminho_utf8(path_local), std::ios::binary);
        if (!f) return false;
        std::stringstream ss;
        ss << f.rdbuf();
        // Tests for a read error, which would otherwise seal and store a truncated file as if it
        // were whole.
        if (f.bad()) return false;
        const std::string selado = cripto::criptografar(ss.str());
        // The last barrier before the network: having had the key a moment ago does not prove that
        // the content was sealed, so the result itself is examined.
        if (!cripto::eh_cifrado(selado)) {
            _log("upload abortado: conteudo nao cifrado (arq=" + nome_arq + ")");
            return false;
        }
        auto cab = _storage_headers();
        cab["Content-Type"] = "application/octet-stream";
        // Asks the storage to replace an object of the same name, so uploading a file again
        // succeeds instead of being refused as a duplicate.
        cab["x-upsert"] = "true";
        const auto r = http::post(url_objeto(*pasta, nome_arq), cab, selado, 20);
        return r.ok();
    } catch (...) {
        return false;
    }
}

// All or nothing: a failed page or an unreadable answer discards the pages already collected. An
// empty result can therefore mean an empty folder or a failure, and the caller cannot tell which.
std::vector<nlohmann::json> listar_csvs(const std::string& instituicao, const std::string& sujeito,
                                        const std::string& prefixo_exp)
{
    if (SUPABASE_URL().empty()) return {};
    try {
        const auto pasta = _pasta_sujeito(instituicao, sujeito);
        if (!pasta) return {};
        // One page holds at most 500 entries; a participant with more would
        // silently lose the rest, so the listing goes on until a short page.
        std::vector<nlohmann::json> todos;
        for (int pagina = 0; pagina < MAX_PAGINAS; ++pagina) {
            nlohmann::ordered_json corpo;
            corpo["prefix"] = *pasta + "/";
            corpo["limit"] = LIMITE_PAGINA;
            // Page 0 starts at offset 0, page 1 at 500, page 2 at 1000. With exactly 500 files the
            // first page is full, so a second request is made and its empty page ends the loop.
            corpo["offset"] = pagina * LIMITE_PAGINA;
            auto cab = _storage_headers();
            cab["Content-Type"] = "application/json";
            const auto r = http::post(SUPABASE_URL() + "/storage/v1/object/list/" + _BUCKET, cab,
                                      base::json_texto::em_linha(corpo), 10);
            if (!r.ok()) return {};
            const auto v = base::json_entrada::ler<nlohmann::json>(r.corpo);
            if (v.is_discarded() || !v.is_array()) return {};
            for (const auto& e : v) todos.push_back(e);
            if (v.size() < static_cast<std::size_t>(LIMITE_PAGINA)) break;
        }
        // Entries pass through unexamined when no prefix is given, so callers must check their
        // shape. With a prefix, a non-object entry or a name that is not text empties the whole
        // result, while an entry lacking a name is merely left out.
        if (prefixo_exp.empty()) return todos;
        std::vector<nlohmann::json> filtrados;
        for (const auto& e : todos) {
            if (!e.is_object()) return {};
            const auto it = e.find("name");
            std::string nome;
            if (it != e.end()) {
                if (!it->is_string()) return {};
                nome = it->get<std::string>();
            }
            if (nome.rfind(prefixo_exp, 0) == 0) filtrados.push_back(e);
        }
        return filtrados;
    } catch (...) {
        return {};
    }
}

// Decides whether opened content may be written as a session CSV. The mark VTRM at the start is
// refused first, then the text must be valid UTF-8, and finally it needs one of two known header
// beginnings or the time column's name anywhere.
bool _parece_csv_sessao(const std::string& dados)
{
    if (dados.empty()) return false;
    if (dados.rfind("VTRM", 0) == 0) return false;
    std::string_view t(dados);
    // The byte order mark has to go before the header tests, which compare from position 0 and
    // would otherwise miss "Titulo,".
    if (t.substr(0, 3) == "\xEF\xBB\xBF") t.remove_prefix(3);
    if (!base::utf8_valido(t)) return false;
    if (t.rfind("Titulo,", 0) == 0 || t.rfind("Participante,", 0) == 0) return true;
    return t.find("Tempo_em_segundos") != std::string_view::npos;
}

// Every check comes before the first touch of the disk, so a failed request, content that does not
// open or content that is no session CSV leaves an existing file at destino as it was.
bool download_csv(const std::string& instituicao, const std::string& sujeito, const std::string& nome_arq,
                  const std::string& destino)
{
    if (SUPABASE_URL().empty()) return false;
    try {
        const auto pasta = _pasta_sujeito(instituicao, sujeito);
        if (!pasta) return false;
        if (!nome_seguro_no_bucket(nome_arq)) {
            _log("download falhou (arq=" + nome_arq + "): ValueError: nome invalido");
            return false;
        }
        std::string corpo;
        rede::download::Pedido pedido;
        pedido.url = url_objeto(*pasta, nome_arq);
        pedido.cabecalhos = _storage_headers();
        pedido.timeout_s = 30;
        // The backend's own address rule: HTTPS, or plain HTTP to this machine.
        pedido.protocolos = rede::download::Protocolos::protegido;
        // The storage answers an object itself; a redirect is a failure.
        pedido.max_redirecionamentos = 0;
        // Pieces are gathered in memory because opening needs the complete sealed content. The
        // lambda holds corpo by reference, which is valid since corpo outlives the call to baixar.
        pedido.ao_receber = [&corpo](std::string_view pedaco) {
            corpo.append(pedaco);
            return true;
        };
        const auto r = rede::download::baixar(pedido);
        if (!r.ok()) {
            _log("download falhou (arq=" + nome_arq + "): " + descrever_erro(r));
            return false;
        }
        const auto aberto = cripto::descriptografar(corpo);
        if (!aberto) {
            _log("download falhou: nao decifrou (arq=" + nome_arq + ", bytes=" + std::to_string(corpo.size()) + ")");
            return false;
        }
        if (!_parece_csv_sessao(*aberto)) {
            _log("download recusado: o conteudo nao e um CSV de sessao (arq=" + nome_arq +
                 ", bytes=" + std::to_string(aberto->size()) + ", inicio=" + hex_inicio(*aberto, 8) + ")");
            return false;
        }
        const fs::path alvo = base::caminho_utf8(destino);
        if (alvo.has_parent_path()) fs::create_directories(alvo.parent_path());
        base::pastas_escritas::lembrar(alvo.parent_path());
        base::io_atomico::escrever_atomico(alvo, *aberto);
        // Reached only after the write returned without throwing; each handler below logs its
        // cause and falls through to the final false.
        return true;
    } catch (const fs::filesystem_error& e) {
        _log("download falhou (arq=" + nome_arq + "): OSError: " + e.what());
    } catch (const std::exception& e) {
        _log("download falhou (arq=" + nome_arq + "): Exception: " + e.what());
    } catch (...) {
        _log("download falhou (arq=" + nome_arq + "): Exception: desconhecido");
    }
    return false;
}

// Rebuilds the name from the participant and the time stamp at the end of the stored name.
// Participant "Ana: B" and a stored name ending in "_20240315_142530.csv" give
// "Ana__B_20240315_142530.csv". Whenever the stamp or the participant is unusable, the cleaned
// stored name is returned instead, which is why that one is prepared first.
std::string nome_local_do_csv(const std::string& sujeito, const std::string& nome_remoto)
{
    std::string mantido = nome_remoto;
    for (char& c : mantido)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
    // The answer is joined to a folder the user chose: it must stay a plain
    // name inside it.
    if (mantido.empty() || mantido == "." || mantido == "..") mantido = "_" + mantido;

    // Static so that the expression is compiled once rather than for each file of a listing.
    static const std::regex padrao(R"(_(\d{8}_\d{6})\.csv$)");
    std::smatch m;
    if (!std::regex_search(nome_remoto, m, padrao)) return mantido;
    const std::string carimbo = m[1].str();
    // The pattern guarantees eight digits, an underscore and six digits, so no conversion here can
    // throw. Position 8 is the underscore, hence the hour starts at 9: "20240315_142530" yields
    // 2024, 3, 15, 14, 25 and 30.
    const int a = std::stoi(carimbo.substr(0, 4)), me = std::stoi(carimbo.substr(4, 2)),
              d = std::stoi(carimbo.substr(6, 2)), h = std::stoi(carimbo.substr(9, 2)),
              mi = std::stoi(carimbo.substr(11, 2)), s = std::stoi(carimbo.substr(13, 2));
    const std::chrono::year_month_day ymd{std::chrono::year{a}, std::chrono::month{static_cast<unsigned>(me)},
                                          std::chrono::day{static_cast<unsigned>(d)}};
    // The pattern checks digits only. A stamp like 20240230_101500 passes it but names no real
    // day, and ok() rejects it, leap years included.
    if (!ymd.ok() || h > 23 || mi > 59 || s > 59) return mantido;

    std::string nome =
        QString::fromUtf8(sujeito.data(), static_cast<qsizetype>(sujeito.size())).trimmed().toStdString();
    // Replaces the characters Windows forbids in file names, plus spaces and control characters.
    // Working byte by byte is harmless to accented letters, since UTF-8 bytes above 0x7F match
    // none of these.
    for (char& c : nome)
        if (std::string_view("\\/:\"*?<>| ").find(c) != std::string_view::npos || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    if (nome.empty() || nome == "." || nome == "..") return mantido;
    return nome + "_" + carimbo + ".csv";
}

// Listing and download come in as functions, so the selection here does not depend on the network.
// Files are fetched one after another; one that fails is left out and the rest still run, so the
// result may be shorter than the listing.
std::vector<std::string> listar_e_baixar(const ListarCsvs& listar, const BaixarCsv& baixar, const std::string& inst,
                                         const std::string& sujeito, const std::string& slug, const std::string& pasta)
{
    std::vector<std::string> escritos;
    const auto lista = listar(inst, sujeito, slug + "_");
    for (const auto& entrada : lista) {
        std::string nome;
        if (entrada.is_object()) {
            auto it = entrada.find("name");
            if (it != entrada.end() && it->is_string()) nome = it->get<std::string>();
        }
        // For slug "teste", the prefix "teste_" also lets through "teste_b_20240315_142530.csv";
        // this whole-name check drops it.
        if (nome.empty() || !csv_sessao::nome_pertence(nome, slug)) continue;
        // The name comes from the server: the file must land directly in `pasta`.
        const auto local = base::caminho_utf8(nome_local_do_csv(sujeito, nome));
        if (local.empty() || local.has_parent_path() || local == "." || local == "..") continue;
        const std::string destino = base::texto_caminho(base::caminho_utf8(pasta) / local);
        if (baixar(inst, sujeito, nome, destino)) escritos.push_back(destino);
    }
    return escritos;
}

// ---------------------------------------------------------------------------
// History record

std::optional<nlohmann::json> _req(const std::string& metodo, const std::string& caminho,
                                   const std::optional<nlohmann::ordered_json>& dados,
                                   const std::vector<std::pair<std::string, std::string>>& params)
{
    // Read once, so the check and the address built below use the same value even if the setting
    // changes meanwhile.
    const std::string base_url = SUPABASE_URL();
    if (base_url.empty()) return std::nullopt;
    http::Pedido p;
    p.metodo = metodo;
    p.url = base_url + "/rest/v1/" + caminho;
    if (!params.empty()) p.url += "?" + http::corpo_formulario(params);
    if (dados) p.corpo = base::json_texto::em_linha(*dados, true);
    const std::string k = SUPABASE_KEY();
    p.cabecalhos = {{"apikey", k},
                    {"Authorization", "Bearer " + k},
                    {"Content-Type", "application/json"},
                    {"Accept", "application/json"}};
    p.timeout_s = 10;
    const auto r = http::executar(p);
    // The screens show the failure's text: the kind's translation; the
    // client's own words go to the log.
    if (!r.ok()) {
        _log(metodo + " " + caminho + " falhou: " + descrever_erro(r));
        // The first argument records whether an answer arrived at all; listar relies on it to
        // choose between its fallback and giving up.
        throw ErroReq(r.respondeu(), r.status, http::mensagem_falha(http::falha(r)));
    }
    // A success without a body is normal for calls that return nothing, and parsing it would
    // wrongly count as invalid JSON.
    if (r.corpo.empty()) return std::nullopt;
    auto v = base::json_entrada::ler<nlohmann::json>(r.corpo);
    if (v.is_discarded()) {
        _log(metodo + " " + caminho + " falhou: JSONDecodeError: resposta nao e JSON");
        // Passes false although a status did arrive: an unreadable answer must not look like an
        // HTTP refusal, which would send listar to the older table.
        throw ErroReq(false, r.status, http::mensagem_falha(http::Falha::resposta_invalida));
    }
    return v;
}

// Splits the session in two: what the backend needs to route and sort stays in clear, and the
// participant's name, host, experiment and results go into the sealed part. _reidratar later lays
// the sealed keys over the row, so renaming one here changes what readers of the history find.
std::optional<nlohmann::ordered_json> _montar_registro(const Sessao& s)
{
    if (!cripto::k1_disponivel()) return std::nullopt;
    // Drops the fraction: 90.9 seconds are recorded as 90.
    const auto duracao = std::chrono::duration_cast<std::chrono::seconds>(s.finalizado_em - s.iniciado_em);

    nlohmann::ordered_json selado;
    selado["sujeito"] = s.sujeito;
    selado["hostname"] = s.hostname;
    selado["experimento_nome"] = s.experimento_nome;
    selado["finalizado_em"] = base::tempo_iso::utc(s.finalizado_em);
    selado["duracao_segundos"] = duracao.count();
    selado["total_respostas"] = s.total_respostas;
    selado["total_erros"] = s.total_erros;
    selado["total_reforcos"] = s.total_reforcos;
    // Zero counts as not set and becomes 1, here and for the total of phases and the machine
    // number.
    selado["fase_final"] = s.fase_final ? s.fase_final : 1;
    selado["total_fases"] = s.total_fases ? s.total_fases : 1;
    selado["concluido"] = s.concluido;
    const std::string container = cripto::criptografar(base::json_texto::em_linha(selado, false));
    // The sealing hands back plain bytes when K1 vanished since the check
    // above; such a record must never leave the machine.
    if (!cripto::eh_cifrado(container)) throw std::runtime_error("registro nao cifrado");

    nlohmann::ordered_json r;
    r["p_instituicao"] = s.instituicao;
    r["p_machine_id"] = s.machine_id;
    r["p_ambiente"] = s.ambiente.empty() ? std::string("aula") : s.ambiente;
    r["p_iniciado_em"] = base::tempo_iso::utc(s.iniciado_em);
    r["p_numero_maquina"] = s.numero_maquina ? s.numero_maquina : 1;
    r["p_sujeito_idx"] = cripto::indice_cego(s.sujeito).value_or("");
    // Sealed content is arbitrary bytes while JSON text must be valid UTF-8, so it travels as
    // base64; _reidratar undoes the two layers in reverse order.
    r["p_payload"] = cripto::base64(container);
    return r;
}

// Sealing and queueing happen on the calling thread, so an exception from either reaches the
// caller. Failures of the request itself do not; they only decide what becomes of the queue entry.
void registrar(const Sessao& s)
{
    if (SUPABASE_URL().empty()) return;
    const auto registro = _montar_registro(s);
    if (!registro) return;
    fila_historico::_guardar_antes_do_envio(*registro);
    // The task owns a copy of the record, because registro is gone as soon as this function
    // returns.
    envios().iniciar([reg = *registro] {
        try {
            _req("POST", "rpc/registrar_historico_v2", reg);
            // Runs only if _req did not throw. Should the confirmation itself throw, the record is
            // handed to _pendente just like one whose send failed.
            fila_historico::_confirmado(reg);
        } catch (...) {
            try {
                fila_historico::_pendente(reg);
            } catch (...) {
            }
        }
    });
}

bool _aguardar_envios_para_testes(std::chrono::milliseconds limite) { return envios().aguardar(limite); }

// Rows without a payload come back unchanged, which lets listar pass older clear rows through the
// same path. With a payload, the sealed fields are merged into the row, and a sealed value wins
// over a clear one of the same name.
nlohmann::json _reidratar(const nlohmann::json& row)
{
    if (!row.is_object()) return row;
    const std::string payload = texto_de(row, "payload");
    if (payload.empty()) return row;
    nlohmann::json copia = row;
    // Removed before the opening is tried, so a row that cannot be opened still appears with its
    // clear fields, but without the sealed text or the index.
    copia.erase("payload");
    copia.erase("sujeito_idx");
    try {
        const auto bruto = cripto::de_base64(payload);
        if (!bruto) return copia;
        const auto aberto = cripto::descriptografar(*bruto);
        if (!aberto || aberto->empty()) return copia;
        const auto campos = base::json_entrada::ler<nlohmann::json>(*aberto);
        if (campos.is_discarded() || !campos.is_object()) return copia;
        for (auto it = campos.begin(); it != campos.end(); ++it) copia[it.key()] = it.value();
    } catch (...) {
    }
    return copia;
}

std::vector<nlohmann::json> _listar_rest_legado(const std::string& instituicao, const std::string& machine_id,
                                                const std::string& ambiente, const std::string& sujeito,
                                                const std::string& desde, int limite)
{
    std::vector<std::pair<std::string, std::string>> params{{"select", "*"},
                                                            {"order", "iniciado_em.desc"},
                                                            {"limit", std::to_string(limite)},
                                                            {"iniciado_em", "gte." + desde}};
    // The institution takes precedence: the machine filter is used only when no institution is
    // given, so the two are never combined.
    if (!instituicao.empty())
        params.emplace_back("instituicao", "eq." + instituicao);
    else if (!machine_id.empty())
        params.emplace_back("machine_id", "eq." + machine_id);
    if (!ambiente.empty()) params.emplace_back("ambiente", "eq." + ambiente);
    // Old rows hold the name in clear, but the name itself never goes on the
    // wire: the rows are narrowed to the participant here, after the answer.
    const auto resposta = _req("GET", "historico_experimentos", std::nullopt, params);
    if (!resposta || !resposta->is_array()) return {};
    std::vector<nlohmann::json> linhas;
    for (const auto& row : *resposta) {
        if (!sujeito.empty() && !(row.is_object() && texto_de(row, "sujeito") == sujeito)) continue;
        linhas.push_back(row);
    }
    return linhas;
}

// Asks the remote procedure first and turns to the older table only when the backend answered with
// an error status. Both sources end in the same loop, so callers see one shape of result: a vector
// of rehydrated rows.
std::vector<nlohmann::json> listar(const std::string& instituicao, const std::string& machine_id,
                                   const std::string& ambiente, const std::string& sujeito, int dias, int limite)
{
    if (SUPABASE_URL().empty()) return {};
    // The lower limit is computed once and shared by both sources, so the fallback covers exactly
    // the same period. With dias = 30 it is the present moment minus 30 days.
    const std::string desde = base::tempo_iso::utc(base::tempo_iso::agora() - std::chrono::days(dias));
    std::string fp;
    bool usar_indice = true;
    if (const auto f = identidade_maquina::fingerprint())
        fp = *f;
    else
        usar_indice = false;
    std::string idx;
    if (usar_indice && !sujeito.empty()) idx = cripto::indice_cego(sujeito).value_or("");

    nlohmann::ordered_json params;
    params["p_fingerprint"] = fp;
    params["p_instituicao"] = instituicao;
    params["p_ambiente"] = ambiente;
    params["p_desde"] = desde;
    params["p_sujeito_idx"] = idx;
    params["p_limite"] = limite;

    nlohmann::json resultado;
    try {
        // An empty answer becomes a JSON null, which the array test below turns into an empty
        // list.
        resultado = _req("POST", "rpc/listar_historico", params).value_or(nlohmann::json());
    } catch (const ErroReq& e) {
        // Without a usable answer a second request is not attempted, and the error goes on to the
        // caller. An ErroReq thrown by the fallback also leaves this function, since a handler
        // does not catch what is thrown inside it.
        if (!e.http) throw;
        nlohmann::json lista = nlohmann::json::array();
        for (auto& l : _listar_rest_legado(instituicao, machine_id, ambiente, sujeito, desde, limite))
            lista.push_back(std::move(l));
        resultado = std::move(lista);
    }
    if (!resultado.is_array()) return {};
    std::vector<nlohmann::json> linhas;
    for (const auto& row : resultado) linhas.push_back(_reidratar(row));
    return linhas;
}

}  // namespace veltramond::dados::historico
