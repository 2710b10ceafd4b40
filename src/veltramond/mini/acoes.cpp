/*
 * Carries out the actions on a Mini study: switching it on or off, creating it, checking and
 * changing passwords, deleting it and downloading its results. Creation registers the study and
 * then runs three steps that can be resumed from the one that failed. Downloads arrive in memory,
 * sealed contents are opened there with the study's private key, and only the finished bytes are
 * written to disk. Most actions turn exceptions into a translated message in their result, but
 * alternar_ativa, _obter_priv_zk and reescrever_arquivo can throw to their caller.
 */
#include "mini/acoes.h"

#include <algorithm>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <zip.h>

#include "base/_base.h"
#include "base/io_atomico.h"
#include "base/json_entrada.h"
#include "base/pastas_escritas.h"
#include "dados/zip_extracao.h"
#include "dados/zip_memoria.h"
#include "base/log_arquivo.h"
#include "base/texto_erro.h"
#include "mini/nucleo.h"
#include "cripto/cripto.h"
#include "cripto/cripto_zk.h"
#include "base/i18n.h"

namespace veltramond::mini {

using base::i18n::t;
namespace cripto = veltramond::cripto;
namespace cripto_zk = veltramond::cripto::cripto_zk;

namespace {

// What an all-results archive may hold: far above any study's results, low
// enough that a hostile archive cannot fill the memory.
constexpr std::uint64_t ZIP_BYTES_MAX = 512ull * 1024 * 1024;
// Limit for one unpacked entry, half of the total above, so two entries of full size already use
// up the whole archive's allowance.
constexpr std::uint64_t ZIP_ENTRADA_MAX = 256ull * 1024 * 1024;
// Counted against the archive's directory before any entry is unpacked; folder entries count as
// well.
constexpr std::uint64_t ZIP_ENTRADAS_MAX = 20000;

bool termina_com(const std::string& s, std::string_view fim)
{
    // The length is compared first: with a shorter s the unsigned subtraction would wrap and
    // compare would throw.
    return s.size() >= fim.size() && s.compare(s.size() - fim.size(), fim.size(), fim) == 0;
}

std::string sem_vtrm(std::string nome)
{
    // "dados.csv.vtrm" becomes "dados.csv". A name that is just the five characters ".vtrm" is
    // kept, as cutting it would leave an empty name.
    if (termina_com(nome, ".vtrm") && nome.size() > 5) nome.resize(nome.size() - 5);
    return nome;
}

// An entry name that could not escape a folder it is unpacked into.
bool nome_de_entrada_seguro(const std::string& nome)
{
    if (nome.empty() || nome.front() == '/' || nome.find('\\') != std::string::npos) return false;
    // A colon in second place is a Windows drive, as in "C:x", which would leave the target folder
    // without any slash.
    if (nome.size() >= 2 && nome[1] == ':') return false;
    if (!base::utf8_valido(nome)) return false;
    std::size_t i = 0;
    while (i <= nome.size()) {
        std::size_t fim = nome.find('/', i);
        if (fim == std::string::npos) fim = nome.size();
        // Whole segments are compared, so "a/../b" is refused while "a..b/c" passes. A trailing
        // slash yields an empty last segment, which is accepted because folder entries end that
        // way.
        if (nome.compare(i, fim - i, "..") == 0 && fim - i == 2) return false;
        i = fim + 1;
    }
    // The cast matters where char is signed: the UTF-8 byte 0xC3 would read as -61 and count as a
    // control character.
    return std::none_of(nome.begin(), nome.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

void avisar(const std::string& texto)
{
    // Only the failure's own text: never a password, key or panel key.
    base::_log_arquivo("AVISO", "[tela_mini] Definir-senha/K1 init falhou: " + texto);
}

// A failed download's technical words, for the log; the screen shows the
// translated message.
void registrar_download_falho(const std::exception& e)
{
    // An ErroMini may carry technical words beside its translated text; other exceptions, or one
    // without such detail, are logged through what().
    const auto* em = dynamic_cast<const ErroMini*>(&e);
    base::_log_arquivo("AVISO", std::string("[tela_mini] download falhou: ") +
                                    (em && !em->detalhe().empty() ? em->detalhe() : e.what()));
}

}  // namespace

void alternar_ativa(const std::string& pid, const std::string& slug, const std::string& chave, bool nova)
{
    // A failure here reaches the caller and nothing more is done. Once it succeeds the new state
    // is stored, so a failure to drop the panel's cache is swallowed below rather than reported as
    // a failed switch.
    _sup_patch("mini_pesquisas", Json{{"ativa", nova}}, {{"id", "eq." + pid}});
    if (!slug.empty() && !chave.empty()) {
        try {
            _mini_post_json(caminho_painel(slug, "invalidar-cache"), chave, Json::object());
        } catch (...) {
        }
    }
}

// Registers the study and, when that yields an id, hands over to concluir_criacao. Until the reply
// is known to carry no error, a return leaves estado as it was initialised; after that, trouble is
// reported as incompleta, because the study may already exist.
ResultadoCriacao criar_pesquisa(const NovaPesquisa& nova)
{
    ResultadoCriacao res;
    Json r;
    try {
        r = _sup_rpc("criar_mini_pesquisa", Json{{"p_campus_id", nova.campus_id},
                                                 {"p_slug", nova.slug},
                                                 {"p_nome", nova.nome},
                                                 {"p_autores", nova.autores.empty() ? Json() : Json(nova.autores)}});
        // A null reply is let through: it has no "erro" and no "id", so it ends below as created
        // without an id instead of as a plain failure.
        if (!r.is_null() && !r.is_object())
            throw ErroMini(TipoErro::outro, t("mini.resposta_inesperada",
                                              {{"url", "criar_mini_pesquisa"}, {"snippet", r.dump().substr(0, 200)}}));
    } catch (const std::exception& e) {
        res.mensagem = base::texto_do_erro(e, base::log_de_modulo("MINI"), "criar pesquisa");
        return res;
    }
    if (r.is_object() && r.contains("erro") && verdadeiro(r["erro"])) {
        const std::string codigo = como_texto(r["erro"]);
        // These three codes have a translation under "mini." plus the code; any other is shown as
        // received.
        if (codigo == "slug_reservado" || codigo == "slug_ja_existe" || codigo == "limite_campus_atingido")
            res.mensagem = t("mini." + codigo);
        else
            res.mensagem = codigo;
        return res;
    }
    // From here on the study may exist: the form closes and the list reloads,
    // and anything left undone is said, never passed off as a success.
    // The id is a value, not a yes/no: a text or a whole number, as text.
    const std::optional<std::string> id = r.is_object() && r.contains("id") ? base::json_entrada::identificador(r["id"])
                                                                            : std::nullopt;
    // An empty panel key is not refused here: concluir_criacao finds it and reports the creation
    // as incomplete, with the id kept.
    const std::string chave_painel = campo_texto(r, "chave_painel");
    if (!id) {
        res.estado = ResultadoCriacao::Estado::incompleta;
        res.mensagem = t("mini.criada_sem_id");
        return res;
    }
    ResultadoCriacao parcial;
    parcial.pesquisa_id = *id;
    parcial.chave_painel = chave_painel;
    parcial.etapa = "mini.etapa_senha";
    return concluir_criacao(nova, parcial);
}

// Runs the steps left after a study was registered, from anterior.etapa onwards. The result
// repeats the id and the panel key, so an incomplete one can be passed back as anterior to try
// again; nova must then still hold the password and the slug.
ResultadoCriacao concluir_criacao(const NovaPesquisa& nova, const ResultadoCriacao& anterior)
{
    ResultadoCriacao res;
    const std::string& id = anterior.pesquisa_id;
    const std::string& chave_painel = anterior.chave_painel;
    res.pesquisa_id = id;
    res.chave_painel = chave_painel;
    // Steps in order; a resumed creation starts at the one left undone.
    const std::string etapas[] = {"mini.etapa_senha", "mini.etapa_inicializar", "mini.etapa_chave"};
    // With etapa "mini.etapa_chave" the search stops at 2 and both password posts below are
    // skipped; with "mini.etapa_inicializar" it stops at 1 and only the first is. An empty or
    // unknown name reaches 3 and restarts from the first step.
    std::size_t inicio = 0;
    while (inicio < 3 && etapas[inicio] != anterior.etapa) ++inicio;
    if (inicio == 3) inicio = 0;
    std::string etapa = etapas[inicio];
    try {
        if (chave_painel.empty())
            throw ErroMini(TipoErro::outro, rede::http::mensagem_falha(rede::http::Falha::resposta_invalida), 0,
                           "sem chave_painel");
        if (inicio <= 0)
            _mini_post_form(caminho_api(id, "definir-senha"), "",
                            {{"senha", nova.senha}, {"chave_painel", chave_painel}});
        // The name is moved on before each step is tried, so the handler below records the step
        // that failed and a retry resumes there.
        etapa = "mini.etapa_inicializar";
        if (inicio <= 1) _mini_post_form(caminho_api(id, "inicializar"), "", {{"senha", nova.senha}});
        etapa = "mini.etapa_chave";
        // Without K1 the private key could not be wrapped for storage, so the study counts as
        // created with no key pair, and aviso_sem_zk lets the caller say so.
        if (!cripto::k1_disponivel()) {
            res.estado = ResultadoCriacao::Estado::criada;
            res.aviso_sem_zk = true;
            return res;
        }
        // Made anew at each attempt: a pair whose upload failed is not kept, so the public and
        // private halves sent together always match.
        auto [priv, pub] = cripto_zk::gerar_par();
        std::string envelope = cripto::criptografar(priv);
        // The bare key is wiped as soon as its wrapped form exists, ahead of the check and the
        // request, either of which may throw.
        std::fill(priv.begin(), priv.end(), '\0');
        // K1 may have become unreadable since the check: the private key
        // never leaves this machine outside its container.
        if (!cripto::eh_cifrado(envelope) || envelope.size() != 32 + 33)
            throw ErroMini(TipoErro::outro, t("mini.chave_estudo_sem_envelope"), 0,
                           "chave privada nao ficou no envelope K1");
        // The public half is sent bare and the private half only inside its envelope, which is
        // what _obter_priv_zk later fetches and opens.
        _mini_post_form(caminho_painel(nova.slug, "chave-zk"), chave_painel,
                        {{"pub_zk", cripto::base64(pub)}, {"priv_zk_enc", cripto::base64(envelope)}});
        res.estado = ResultadoCriacao::Estado::criada;
    } catch (const std::exception& e) {
        const auto* em = dynamic_cast<const ErroMini*>(&e);
        avisar(em && !em->detalhe().empty() ? em->detalhe() : e.what());
        res.estado = ResultadoCriacao::Estado::incompleta;
        res.etapa = etapa;
        res.mensagem = t("mini.criada_incompleta", {{"etapa", t(etapa)}, {"detalhe", _msg_erro_amigavel(e)}});
    }
    return res;
}

Verificacao verificar_senha(const std::string& pesquisa_id, const std::string& digitada)
{
    Verificacao v;
    try {
        const Json r = _verificar_senha(pesquisa_id, digitada);
        // An answer that is not an object is neither a yes nor a no: mensagem is filled and estado
        // keeps its initial value, as it does after an exception.
        if (!r.is_object()) {
            v.mensagem =
                t("mini.resposta_inesperada", {{"url", "verificar-senha"}, {"snippet", r.dump().substr(0, 200)}});
            return v;
        }
        // A missing "ok" is passed on as null, so the decision is left to one function whether the
        // field is absent or present.
        v.estado = base::json_entrada::sim(r.contains("ok") ? r["ok"] : Json(), "mini verificar-senha")
                       ? Verificacao::Estado::ok
                       : Verificacao::Estado::recusada;
    } catch (const std::exception& e) {
        v.mensagem = base::texto_do_erro(e, base::log_de_modulo("MINI"), "verificar senha");
    }
    return v;
}

std::optional<std::string> alterar_senha_painel(const std::string& slug, const std::string& chave,
                                                const std::string& atual, const std::string& nova)
{
    // An empty optional means success; any text returned is the message to show.
    try {
        _mini_post_form(caminho_painel(slug, "alterar-senha"), chave, {{"senha_atual", atual}, {"nova_senha", nova}});
        return std::nullopt;
    } catch (const ErroMini& e) {
        // Status 403 is read as a wrong current password and gets its own text. This handler must
        // come before the general one, which would catch ErroMini as well.
        if (e.tipo() == TipoErro::http && e.status() == 403) return t("mini.erro_senha_atual_incorreta");
        return std::string(e.what());
    } catch (const std::exception& e) {
        return base::texto_do_erro(e, base::log_de_modulo("MINI"), "alterar senha do painel");
    }
}

std::optional<std::string> excluir_pesquisa(const std::string& pid, const std::string& slug, const std::string& chave)
{
    try {
        // The panel's own deletion needs both a valid slug and a key; lacking either, only the
        // table row is deleted.
        if (slug_valido(slug) && !chave.empty()) {
            try {
                _mini_delete(caminho_painel(slug, "pesquisa"), chave);
                return std::nullopt;
            } catch (const ErroMini& e) {
                // A 404 means that the panel has no such study, so the row is deleted directly
                // below. Any other failure is rethrown to the outer handler and the row stays, so
                // the study remains listed and can be deleted again.
                if (e.tipo() != TipoErro::http || e.status() != 404) throw;
            }
        }
        _sup_delete("mini_pesquisas", {{"id", "eq." + pid}});
        return std::nullopt;
    } catch (const std::exception& e) {
        return t("mini.excluir_falhou", {{"detalhe", _msg_erro_amigavel(e)}});
    }
}

// The pair is the private key and a message, at most one of them set. Both empty means that there
// is no usable key; a message means that K1 could not open it. A malformed answer throws instead.
// The caller must wipe the key after use.
std::pair<std::optional<std::string>, std::optional<std::string>> _obter_priv_zk(const std::string& slug,
                                                                                 const std::string& chave)
{
    const Json r = _mini_get(caminho_painel(slug, "chave-zk"), chave);
    if (!r.is_object())
        throw ErroMini(TipoErro::outro,
                       t("mini.resposta_inesperada", {{"url", "chave-zk"}, {"snippet", r.dump().substr(0, 200)}}));
    const std::string enc = campo_texto(r, "priv_zk_enc");
    if (enc.empty()) return {std::nullopt, std::nullopt};
    // Only the standard alphabet and its padding: a key with anything else in
    // it is a damaged answer, not a study without a key.
    const bool so_alfabeto = std::all_of(enc.begin(), enc.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
               c == '=';
    });
    const std::optional<std::string> bytes = so_alfabeto ? cripto::de_base64(enc) : std::nullopt;
    if (!bytes || bytes->empty())
        throw ErroMini(TipoErro::outro, rede::http::mensagem_falha(rede::http::Falha::resposta_invalida), 0,
                       "priv_zk_enc: base64 invalido");
    // Bytes without the K1 container's header come back unchanged: a key
    // that the Mini holds bare is used as it is, with or without K1 here.
    std::optional<std::string> priv = cripto::descriptografar(*bytes);
    if (!priv) return {std::nullopt, t("mini.dados_cifrados_sem_k1")};
    // A key of any other length cannot be used, and is reported like a study without a key.
    if (priv->size() != 32) return {std::nullopt, std::nullopt};
    return {std::move(priv), std::nullopt};
}

ResultadoDownload baixar_arquivo(const std::string& slug, const std::string& chave, const std::string& nome,
                                 const std::filesystem::path& pasta)
{
    ResultadoDownload res;
    try {
        // Two forms of the name are in use: the local one names the file on disk, while the
        // request below is built from the name as given.
        std::optional<std::string> local = nome_local(nome);
        if (!local)
            throw ErroMini(TipoErro::outro, t("mini.erro_nome_arquivo"), 0, "nome de arquivo invalido: " + nome);
        std::string bytes = _mini_baixar(caminho_painel(slug, "csv/" + caminho_arquivo(nome)), chave, 20);
        // The contents decide, not the extension: a file that is not sealed is saved as received
        // and keeps its name, and the key is not requested.
        if (cripto_zk::eh_selado(bytes)) {
            auto [priv, msg] = _obter_priv_zk(slug, chave);
            if (msg) {
                res.mensagem = *msg;
                return res;
            }
            std::optional<std::string> aberto = priv ? cripto_zk::abrir(bytes, *priv) : std::nullopt;
            // Wiped before the result is looked at, so the key is gone on the failure path as
            // well.
            if (priv) std::fill(priv->begin(), priv->end(), '\0');
            if (!aberto) {
                res.mensagem = t("mini.erro_decifrar_arquivo");
                return res;
            }
            bytes = std::move(*aberto);
            *local = sem_vtrm(*local);
        }
        res.caminho = pasta / base::caminho_utf8(*local);
        // Reached only with the final bytes in hand, so a failed download or decryption neither
        // records the folder nor touches an existing file of that name.
        base::pastas_escritas::lembrar(pasta);
        base::io_atomico::escrever_atomico(res.caminho, bytes);
        res.ok = true;
        const std::u8string u = res.caminho.u8string();
        res.mensagem = t("mini.download_concluido", {{"caminho", std::string(u.begin(), u.end())}});
    } catch (const std::exception& e) {
        registrar_download_falho(e);
        res.ok = false;
        res.mensagem = _msg_erro_amigavel(e);
    }
    return res;
}

// Returns a new archive with the sealed entries opened. When they cannot be opened it returns
// nullopt with mensagem filled; an archive that cannot be read throws ErroMini. The key comes
// through a callback, so this function makes no request itself.
std::optional<std::string> reescrever_arquivo(
    const std::string& recebido,
    const std::function<std::pair<std::optional<std::string>, std::optional<std::string>>()>& chave,
    std::string& mensagem)
{
    zip_error_t erro;
    zip_error_init(&erro);
    // The 0 tells libzip not to free the buffer. It does not copy it either, so recebido must stay
    // alive and unchanged while z is open.
    zip_source_t* fonte = zip_source_buffer_create(recebido.data(), recebido.size(), 0, &erro);
    if (fonte == nullptr) throw ErroMini(TipoErro::outro, t("mini.erro_arquivo_recebido"), 0, "arquivo ZIP invalido");
    zip_t* z = zip_open_from_source(fonte, ZIP_RDONLY, &erro);
    // A failed open leaves the source with the caller, so it is freed here; after a successful one
    // it belongs to z and must not be freed separately.
    if (z == nullptr) {
        zip_source_free(fonte);
        zip_error_fini(&erro);
        throw ErroMini(TipoErro::outro, t("mini.erro_arquivo_recebido"), 0, "arquivo ZIP invalido");
    }
    struct Fechar {
        zip_t* z;
        // Discarding closes the archive without writing anything back, on every way out,
        // exceptions included.
        ~Fechar() { zip_discard(z); }
    } fechar{z};

    const zip_int64_t n = zip_get_num_entries(z, 0);
    std::vector<std::pair<std::string, std::string>> entradas;
    bool algum_selado = false;
    // Whatever stops the reading (a damaged entry, a limit, a name that
    // would leave the folder) shows as one translated text; its own words
    // go to the log.
    try {
        dados::zip_extracao::Orcamento orcamento(ZIP_BYTES_MAX, ZIP_ENTRADAS_MAX);
        // The whole count is charged before the loop, so an archive with 20001 entries is refused
        // without unpacking one.
        orcamento.gastar_entradas(static_cast<std::uint64_t>(std::max<zip_int64_t>(0, n)), "resultados");
        for (zip_int64_t i = 0; i < n; ++i) {
            const char* c_nome = zip_get_name(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
            if (c_nome == nullptr) throw std::runtime_error("entrada ZIP ilegivel");
            const std::string nome = c_nome;
            if (!nome_de_entrada_seguro(nome)) throw std::runtime_error("entrada ZIP com nome inseguro: " + nome);
            if (nome.back() == '/') continue;  // a folder entry carries no data
            std::ostringstream saida;
            // Each entry is held to its own limit and also draws on the shared budget, so many
            // middling entries cannot add up past the total.
            dados::zip_extracao::copiar_entrada(z, static_cast<zip_uint64_t>(i), saida, ZIP_ENTRADA_MAX, orcamento);
            std::string bytes = std::move(saida).str();
            algum_selado = algum_selado || cripto_zk::eh_selado(bytes);
            entradas.emplace_back(nome, std::move(bytes));
        }
    } catch (const std::exception& e) {
        throw ErroMini(TipoErro::outro, t("mini.erro_arquivo_recebido"), 0, e.what());
    }

    std::optional<std::string> priv;
    // The key is asked for once, and only if some entry is sealed: an archive of plain files needs
    // neither the key nor K1.
    if (algum_selado) {
        auto [k, msg] = chave();
        if (msg) {
            mensagem = *msg;
            return std::nullopt;
        }
        priv = std::move(k);
    }
    // Wipes the key on every return or throw below. It refers to priv, so it has to be declared
    // after it in order to be destroyed first.
    struct Apagar {
        std::optional<std::string>& p;
        ~Apagar()
        {
            if (p) std::fill(p->begin(), p->end(), '\0');
        }
    } apagar{priv};

    dados::zip_memoria::ZipMemoria novo;
    // Stays false when the archive held nothing but folders and chave-zk.json; the result is then
    // the 4 + 18 = 22 bytes of an empty archive.
    bool algum = false;
    for (auto& [nome, bytes] : entradas) {
        // The key file is left out of the archive handed to the user.
        if (nome == "chave-zk.json") continue;
        std::string destino = nome;
        if (cripto_zk::eh_selado(bytes)) {
            std::optional<std::string> aberto = priv ? cripto_zk::abrir(bytes, *priv) : std::nullopt;
            // One entry that cannot be opened rejects the whole archive, so the user does not get
            // a partial set that looks complete.
            if (!aberto) {
                mensagem = t("mini.erro_decifrar_arquivos");
                return std::nullopt;
            }
            bytes = std::move(*aberto);
            // Only opened entries lose the extension: "sub/a.csv.vtrm" becomes "sub/a.csv", while
            // a plain entry keeps its name whatever its ending.
            destino = sem_vtrm(destino);
        }
        novo.adicionar(destino, std::move(bytes));
        algum = true;
    }
    // The ZIP library writes nothing for an archive without entries: an
    // empty archive is its end-of-directory record alone.
    if (!algum) return std::string("PK\x05\x06", 4) + std::string(18, '\0');
    return novo.fechar();
}

ResultadoDownload baixar_tudo(const std::string& slug, const std::string& chave, const std::filesystem::path& pasta)
{
    ResultadoDownload res;
    try {
        const std::string recebido = _mini_baixar(caminho_painel(slug, "csvs/download-tudo"), chave, 60);
        // The lambda puts off the key request until a sealed entry is found. If it throws, the
        // exception passes through reescrever_arquivo to the handler below.
        std::optional<std::string> novo = reescrever_arquivo(
            recebido, [&] { return _obter_priv_zk(slug, chave); }, res.mensagem);
        // The reason is already in res.mensagem, which was passed by reference; nothing has been
        // written to disk yet.
        if (!novo) return res;
        res.caminho = pasta / base::caminho_utf8(nome_zip(slug));
        base::pastas_escritas::lembrar(pasta);
        base::io_atomico::escrever_atomico(res.caminho, *novo);
        res.ok = true;
        const std::u8string u = res.caminho.u8string();
        res.mensagem = t("mini.download_concluido", {{"caminho", std::string(u.begin(), u.end())}});
    } catch (const std::exception& e) {
        registrar_download_falho(e);
        res.ok = false;
        res.mensagem = _msg_erro_amigavel(e);
    }
    return res;
}

}  // namespace veltramond::mini
