/*
 * Turns each panel action into one request: a path built from the slug and resource, sent with the
 * panel key. Reads share ler_lista_painel, and names come from nomes_experimentos;
 * opcoes_experimentos sends nothing and works on a list already fetched. The writing functions
 * return nothing, and no exception is caught here.
 */
#include "mini/painel.h"

#include "base/i18n.h"
#include "mini/nucleo.h"

namespace veltramond::mini {

Json ler_lista_painel(const std::string& slug, const std::string& chave, const std::string& recurso)
{
    return _mini_get(caminho_painel(slug, recurso), chave);
}

Sequencias ler_sequencias(const std::string& slug, const std::string& chave)
{
    Sequencias r;
    r.seqs = ler_lista_painel(slug, chave, "sequencias");
    const auto nomes = nomes_experimentos(ler_lista_painel(slug, chave, "experimentos"));
    // nullopt means a record without id; an empty map is a valid answer and passes.
    if (!nomes) throw ErroMini(TipoErro::outro, base::i18n::t("mini.erro_experimento_sem_id"), 0, "experimento sem id");
    r.nomes = *nomes;
    return r;
}

std::vector<std::pair<std::string, std::string>> opcoes_experimentos(const Json& exps)
{
    std::vector<std::pair<std::string, std::string>> r;
    if (!exps.is_array()) return r;
    const auto nomes = nomes_experimentos(exps);
    for (const Json& e : exps) {
        const std::string id = campo_texto(e, "id");
        if (id.empty()) continue;
        // One record without id leaves `nomes` unset, and then every label is the id.
        r.emplace_back(id, nomes && nomes->count(id) ? nomes->at(id) : id);
    }
    return r;
}

void adicionar_pesquisador(const std::string& slug, const std::string& chave, const std::string& nome,
                           const std::string& email, bool orientador)
{
    Campos campos{{"nome", nome}, {"email", email}};
    // The field is sent only when true; otherwise it is left out, not sent as "false".
    if (orientador) campos.emplace_back("orientador", "true");
    _mini_post_form(caminho_painel(slug, "pesquisadores"), chave, campos);
}

void remover_pesquisador(const std::string& slug, const std::string& chave, const std::string& id)
{
    _mini_delete(caminho_painel(slug, "pesquisadores/" + segmento(id)), chave);
}

void criar_sequencia(const std::string& slug, const std::string& chave, const std::string& nome,
                     const std::vector<std::string>& experimentos)
{
    // The ids travel as one form field holding JSON text, not as repeated fields.
    _mini_post_form(caminho_painel(slug, "sequencias"), chave,
                    {{"nome", nome}, {"experimentos", lista_json(experimentos)}});
}

void alternar_sequencia(const std::string& slug, const std::string& chave, const std::string& id)
{
    // The body is an empty object: the request does not say which state is wanted, so sending it
    // twice is not the same as once.
    _mini_post_json(caminho_painel(slug, "sequencias/" + segmento(id) + "/ativar"), chave, Json::object());
}

void excluir_sequencia(const std::string& slug, const std::string& chave, const std::string& id)
{
    _mini_delete(caminho_painel(slug, "sequencias/" + segmento(id)), chave);
}

}  // namespace veltramond::mini
