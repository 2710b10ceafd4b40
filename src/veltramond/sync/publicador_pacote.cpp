// The flat experiment package and the publication of one experiment.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <typeinfo>
#include <vector>

#include <zip.h>

#include "dados/gerenciador.h"
#include "base/numero_texto.h"
#include "sync/acks.h"
#include "instituicao/api.h"
#include "cripto/cripto.h"
#include "instituicao/maquina.h"
#include "sync/publicador.h"
#include "base/i18n.h"
#include "dados/zip_memoria.h"

namespace veltramond::sync::publicador {

namespace fs = std::filesystem;
using base::i18n::t;

namespace {

// Timeouts in seconds; the upload gets the longest because it carries the whole sealed package.
constexpr int _TIMEOUT_UPLOAD = 30;
constexpr int _TIMEOUT_STATUS = 10;
constexpr int _TIMEOUT_INDEX = 15;

// Paths in the record are UTF-8. Going through u8string keeps accented names intact on Windows,
// where a narrow string would be read in the local code page.
fs::path caminho_u8(const std::string& s) { return fs::path(std::u8string(s.begin(), s.end())); }

// The way back: the last level of the path as UTF-8, so "fotos/gato.png" gives "gato.png" and an
// empty path gives an empty name.
std::string nome_u8(const fs::path& p)
{
    const auto u = p.filename().u8string();
    return std::string(u.begin(), u.end());
}

// A missing key, a null or a value of another type gives padrao, so a malformed record does not
// throw here.
std::string texto(const Json& obj, const char* chave, const std::string& padrao = {})
{
    const auto it = obj.find(chave);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : padrao;
}

// Type name for the log line of a failure.
std::string tipo_de(const std::exception& e)
{
    if (dynamic_cast<const ErroPacote*>(&e)) return "ErroPacote";
    if (dynamic_cast<const fs::filesystem_error*>(&e)) return "filesystem_error";
    if (dynamic_cast<const std::bad_alloc*>(&e)) return "bad_alloc";
    return "Erro";
}

std::string ler_figura(const fs::path& caminho)
{
    // Binary mode keeps the picture's bytes unchanged; text mode on Windows would alter line
    // endings inside the file.
    std::ifstream f(caminho, std::ios::binary);
    if (!f) throw ErroPacote(t("experimentos.pub_figura_ilegivel", {{"nome", nome_u8(caminho)}}));
    std::string d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) throw ErroPacote(t("experimentos.pub_figura_ilegivel", {{"nome", nome_u8(caminho)}}));
    return d;
}

std::string mib_uma_casa(std::size_t bytes)
{
    return base::numero_texto::fixo(static_cast<double>(bytes) / 1048576.0, 1);
}

// What the person reads about a failed call: the kind's text, never the
// client's own words (those go to the log through http::detalhe).
std::string texto_erro_http(const rede::http::Resposta& r) { return rede::http::mensagem_falha(rede::http::falha(r)); }

// The row's status as the backend holds it. `existe` only when the read
// succeeded and found the row.
struct LeituraStatus {
    // False covers two cases that look alike here: no such row, and a read that failed. publicar
    // tells them apart later by the 409 that an insert meets when the row is there.
    bool existe = false;
    std::string atual;
};

LeituraStatus ler_status(const std::string& filtro)
{
    LeituraStatus l;
    const auto r = rede::http::get(_idx_url(filtro + "&select=status"), _headers(), _TIMEOUT_STATUS);
    const auto linhas = r.ok() ? rede::http::decodificar_json(r) : std::nullopt;
    if (linhas && linhas->is_array() && !linhas->empty()) {
        l.existe = true;
        const auto& primeira = (*linhas)[0];
        // A row whose status is missing or not text still counts as existing, with atual left
        // empty, and publicar then derives the status from the record.
        if (primeira.is_object() && primeira.contains("status") && primeira["status"].is_string())
            l.atual = primeira["status"].get<std::string>();
    }
    return l;
}

}  // namespace

std::string _gerar_vltmd_bytes(const Json& experimento)
{
    const Json vazio = Json::array();
    // A pointer avoids copying the phases. It refers either to the caller's record or to vazio,
    // and both outlive its use.
    const Json* fases = &vazio;
    if (experimento.is_object()) {
        const auto it = experimento.find("fases");
        if (it != experimento.end() && it->is_array()) fases = &*it;
    }
    // Checked before any packing because the package has one flat folder: "a/gato.png" and
    // "b/gato.png" would both become "figuras/gato.png", and one picture would stand in for the
    // other.
    const auto colisoes = dados::gerenciador::detectar_figuras_homonimas(*fases);
    if (!colisoes.empty()) {
        const auto& c = colisoes.front();
        throw ErroPacote(t("experimentos.pub_figuras_homonimas",
                           {{"nome", c.nome}, {"caminho1", c.caminho1}, {"caminho2", c.caminho2}}));
    }

    std::vector<std::string> figuras;
    // Keyed by the full path as written in the record, so a picture used in three phases is packed
    // once while its name appears in all three lists.
    std::set<std::string> vistas;
    // The stimuli are rewritten in a deep copy, since the caller's record must keep its real
    // paths.
    Json copia = experimento;
    if (copia.is_object() && copia.contains("fases") && copia["fases"].is_array()) {
        for (auto& fase : copia["fases"]) {
            if (!fase.is_object()) continue;
            Json nomes = Json::array();
            const auto e = fase.find("estimulos");
            if (e != fase.end() && e->is_array()) {
                for (const auto& item : *e) {
                    const std::string caminho = item.is_string() ? item.get<std::string>() : std::string();
                    // The name is added before the checks below, so a missing picture or an item
                    // that is not text (an empty name) keeps its place and the list keeps its
                    // length and order.
                    nomes.push_back(nome_u8(caminho_u8(caminho)));
                    if (caminho.empty() || vistas.count(caminho)) continue;
                    // With an error_code the test does not throw: a path that cannot be examined
                    // counts as no file and is left out of the package. A file that is found here
                    // but cannot be opened later does stop the publication, in ler_figura.
                    std::error_code ec;
                    if (!fs::is_regular_file(caminho_u8(caminho), ec)) continue;
                    vistas.insert(caminho);
                    figuras.push_back(caminho);
                }
            }
            // Also runs when the phase had no list of stimuli, which leaves it with an empty one.
            fase["estimulos"] = std::move(nomes);
            // Matches the folder name used for the ZIP entries below; the two must change
            // together.
            fase["pasta_figuras"] = "figuras";
        }
    }

    try {
        dados::zip_memoria::ZipMemoria zip;
        // The replace handler puts a substitute character where the text is not valid UTF-8; by
        // default dump would throw and the experiment could not be packed.
        zip.adicionar("experimento.json", copia.dump(2, ' ', false, Json::error_handler_t::replace));
        for (const auto& caminho : figuras)
            zip.adicionar("figuras/" + nome_u8(caminho_u8(caminho)), ler_figura(caminho_u8(caminho)));
        return zip.fechar();
    } catch (const dados::zip_memoria::Erro& e) {
        // Only errors of the ZIP writer are translated here. An ErroPacote thrown by ler_figura
        // already has its text and passes through unchanged.
        throw ErroPacote(base::texto_do_erro(e, base::log_de_modulo("PUB"), "pacote .vltmd"));
    }
}

std::pair<bool, std::string> publicar(const Json& experimento, const std::string& ambiente, const std::string& grupo,
                                      const std::optional<std::string>& scope,
                                      const std::optional<std::string>& campus_id)
{
    // Tested before the API is tried, so without backend settings neither road publishes.
    if (SUPABASE_URL().empty() || SUPABASE_KEY().empty()) {
        _log("publicar ERRO: Supabase nao configurado");
        return {false, t("experimentos.pub_supabase_nao_configurado")};
    }
    const std::string campus = campus_id.value_or("");
    // A row limited to a campus must name it, so this stops before any package is built.
    if (scope && *scope == "campus" && campus.empty()) {
        _log("publicar ERRO: scope=campus sem campus_id");
        return {false, t("experimentos.pub_scope_sem_campus")};
    }

    const Json& exp = experimento;
    const std::string uuid = exp.is_object() ? texto(exp, "id") : std::string();
    const std::string nome = exp.is_object() && exp.contains("nome") ? texto(exp, "nome") : std::string("sem nome");
    std::string versao = exp.is_object() ? texto(exp, "modificado_em") : std::string();
    // Fixed once, because the same version must go to the API or the index row and to this
    // machine's acknowledgement. Calling _now_iso again for each could give different stamps.
    if (versao.empty()) versao = _now_iso();
    // Only an explicit boolean false makes the experiment unavailable; a missing key or a value
    // such as the text "false" counts as available.
    const bool disponivel = !exp.is_object() || !exp.contains("disponivel") || !exp["disponivel"].is_boolean() ||
                            exp["disponivel"].get<bool>();
    // Holds no version, so each publication of the same experiment replaces the object at this
    // path. _caminho_objeto builds the same form for downloads.
    const std::string storage_path = grupo + "/" + ambiente + "/" + uuid + ".vltmd";
    const std::string curto = uuid.substr(0, 8);

    _log("publicar inicio uuid=" + curto + " nome='" + nome.substr(0, 40) + "' grupo=" + grupo +
         " ambiente=" + ambiente + " scope=" + scope.value_or("None") + " campus=" + (campus.empty() ? "-" : campus));

    std::string pacote;
    try {
        pacote = _gerar_vltmd_bytes(exp);
    } catch (const std::exception& e) {
        _log(std::string("publicar ERRO ao gerar .vltmd: ") + tipo_de(e) + ": " + e.what());
        return {false, t("experimentos.pub_erro_gerar_arquivo",
                         {{"erro", base::texto_do_erro(e, base::log_de_modulo("PUB"), "gerar .vltmd")}})};
    }

    // The plain size is what counts, before sealing: exactly 15728640 bytes still pass, one more
    // is refused.
    if (pacote.size() > _LIMITE_BYTES) {
        const std::string tam = mib_uma_casa(pacote.size());
        _log("publicar ERRO: .vltmd de " + tam + " MB acima do limite de 15 MB");
        return {false, t("experimentos.pub_arquivo_grande", {{"tam", tam}})};
    }

    // Taken before sealing, because baixar_vltmd compares it with the package it has opened. A
    // digest of the sealed bytes would make every download with a digest fail.
    const std::string sha = _sha256(pacote);
    const std::string selado = cripto::criptografar(pacote);
    // Asks for the plain copy's memory back before the upload, as only the sealed copy is needed
    // from here on.
    pacote.clear();
    pacote.shrink_to_fit();
    // The result itself is inspected, and both roads come after this test, so neither can send a
    // package that was left unsealed.
    if (!cripto::eh_cifrado(selado)) {
        _log(
            "publicar ERRO: conteudo nao ficou cifrado (sem K1 nesta maquina, ou biblioteca cryptography ausente "
            "no build) - recusado");
        return {false, t("experimentos.pub_sem_chave_instituicao")};
    }
    _log("publicar: .vltmd cifrado, " + std::to_string(selado.size()) + " bytes; enviando para " + storage_path);

    if (instituicao::api::disponivel()) {
        const std::string grupo_token = instituicao::api::grupo_do_token();
        // An API session of another group is passed over here, and the direct road below then
        // works with the local grupo.
        if (!grupo.empty() && !grupo_token.empty() && grupo != grupo_token) {
            _log("publicar " + curto + ": grupo do token (" + grupo_token + ") != grupo local (" + grupo +
                 ") — usando o caminho antigo");
        } else {
            try {
                instituicao::api::publicar_vltmd(uuid, nome, ambiente, versao, sha, selado, disponivel, scope,
                                                 campus_id);
                _log("publicar OK (API) uuid=" + curto + " storage_path=" + storage_path);
                // Success through the API ends here: the index row and the acknowledgements below
                // are written only on the direct road.
                return {true, t("experimentos.pub_sucesso")};
            } catch (const instituicao::api::ErroHTTP& e) {
                // A refusal must not reach the direct road, which would publish what the service
                // has just turned down.
                _log("publicar " + curto + ": servidor recusou (" + e.what() + ") — nao publica");
                return {false, t("experimentos.pub_recusado_servidor",
                                 {{"erro", e.detalhe.empty() ? std::string(e.what()) : e.detalhe}})};
            } catch (const instituicao::api::ErroAPI& e) {
                _log("publicar " + curto + ": VPS indisponivel (" + e.what() + ") — caminho antigo");
            }
        }
    }

    // Direct backend road: the object first, then the row, then the acknowledgements.
    {
        // The object goes first so that a failed upload leaves the index untouched and no row
        // announces a package that did not arrive. x-upsert lets a republication overwrite the
        // object already at this path.
        const auto r = rede::http::post(_objeto_url(storage_path),
                                        _headers({{"Content-Type", "application/octet-stream"}, {"x-upsert", "true"}}),
                                        selado, _TIMEOUT_UPLOAD);
        if (!r.ok()) {
            _log("publicar ERRO no upload para " + storage_path + ": " +
                 (r.respondeu() ? "HTTPError" : "ErroTransporte") + ": " + rede::http::detalhe(r));
            return {false, t("experimentos.pub_erro_upload", {{"erro", texto_erro_http(r)}})};
        }
    }

    const std::string filtro = _filtro_linha(uuid, grupo);
    // A republication keeps the row's visibility and its trash; any other
    // status (none, "deletado") follows the record's availability.
    const std::string derivado = disponivel ? "ativo_visivel" : "ativo_oculto";
    // A row in "lixeira" stays there when republished, while "deletado" with disponivel false
    // becomes "ativo_oculto".
    auto status_de = [&](const LeituraStatus& l) {
        return l.atual == "ativo_visivel" || l.atual == "ativo_oculto" || l.atual == "lixeira" ? l.atual : derivado;
    };
    // After a failed read, status holds only the derived value and existe is false, so the insert
    // is tried first and a 409 leads back to a fresh read.
    LeituraStatus leitura = ler_status(filtro);
    std::string status = status_de(leitura);
    bool existe = leitura.existe;

    auto corpo_linha = [&](bool primeira_vez, const std::string& estado) {
        Json c = Json::object();
        c["ambiente"] = ambiente;
        c["nome"] = nome;
        c["modificado_em"] = versao;
        c["sha256"] = sha;
        c["storage_path"] = storage_path;
        c["status"] = estado;
        c["status_em"] = _now_iso();
        // Only a new row gets the lock field. An update leaves the key out, so a lock set earlier
        // survives a republication.
        if (primeira_vez) c["travado"] = false;
        // With no scope, or one that is neither "campus" nor "all", both keys are left out and an
        // update keeps what the row holds. A campus given along with "all" is written too.
        if (scope && (*scope == "campus" || *scope == "all")) {
            c["scope"] = *scope;
            if (!campus.empty()) c["campus_id"] = campus;
        }
        return c;
    };
    const auto hdr = _headers({{"Content-Type", "application/json"}, {"Prefer", "return=minimal"}});
    rede::http::Resposta r;
    if (existe) {
        r = rede::http::patch(_idx_url(filtro), hdr, corpo_linha(false, status).dump(), _TIMEOUT_INDEX);
    } else {
        Json c = Json::object();
        // An insert has no filter in its address, so the row's identity must travel in the body;
        // the updates carry it in filtro instead.
        c["uuid"] = uuid;
        c["grupo"] = grupo;
        c.update(corpo_linha(true, status));
        r = rede::http::post(_idx_url(), hdr, c.dump(), _TIMEOUT_INDEX);
        if (r.respondeu() && r.status == 409) {
            // The row exists although the first read did not show it (the read
            // failed, or another publication created it meanwhile). Read it
            // again and update it as a republication: its lock and a trashed
            // status are never reset on a guess.
            leitura = ler_status(filtro);
            if (!leitura.existe) {
                _log("publicar ERRO no index (409 e status ilegivel): HTTPError: HTTP 409");
                return {false, t("experimentos.pub_erro_index",
                                 {{"erro", rede::http::mensagem_falha(rede::http::Falha::recusado)}})};
            }
            existe = true;
            // Worked out again from the second read: the first found no row and may have chosen
            // "ativo_visivel" for an experiment that is in the trash.
            status = status_de(leitura);
            r = rede::http::patch(_idx_url(filtro), hdr, corpo_linha(false, status).dump(), _TIMEOUT_INDEX);
        }
    }
    // Judges whichever request came last: the update, the insert, or the update after a 409. On
    // failure the uploaded object stays in the bucket, and the next attempt writes over it.
    if (!r.ok()) {
        if (r.respondeu())
            _log("publicar ERRO no index (HTTP " + std::to_string(r.status) + "): " + rede::http::detalhe(r));
        else
            _log("publicar ERRO no index: ErroTransporte: " + rede::http::detalhe(r));
        return {false, t("experimentos.pub_erro_index", {{"erro", texto_erro_http(r)}})};
    }

    try {
        // The old acknowledgements belong to the former version and go first. In the reverse order
        // the clearing would also wipe the one this machine registers for the version it has just
        // published.
        acks::_ack_limpar(uuid, grupo);
        acks::_ack_registrar(uuid, grupo, versao, instituicao::maquina::obter_machine_id());
    } catch (...) {
        // The publication stands; the acknowledgements catch up on the next cycle.
    }
    _log("publicar OK uuid=" + curto + " status=" + status + " " + (existe ? "atualizado" : "novo"));
    return {true, t("experimentos.pub_sucesso")};
}

}  // namespace veltramond::sync::publicador
