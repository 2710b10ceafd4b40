#include "fases/gravacao.h"

#include <filesystem>

#include "base/_base.h"
#include "dados/gerenciador.h"
#include "base/log_arquivo.h"
#include "base/texto_erro.h"
#include "fases/validacao.h"
#include "fases/valores.h"
#include "base/i18n.h"

namespace veltramond::fases {

namespace {

std::pair<long long, bool> somar(const json& fases, const char* chave, bool pular_ext)
{
    long long total = 0;
    bool indefinido = false;
    if (!fases.is_array()) return {0, false};
    for (const auto& f : fases) {
        if (!f.is_object()) {
            indefinido = true;
            continue;
        }
        if (pular_ext && f.contains("esquema") && texto_de(f["esquema"]) == "EXT") continue;
        const std::string s = f.contains(chave) ? aparar(texto_de(f[chave])) : std::string();
        const auto v = s.empty() ? std::nullopt : ler_inteiro_texto(s);
        if (v)
            total += *v;
        else
            indefinido = true;
    }
    return {total, indefinido};
}

bool id_preenchido(const std::optional<json>& exp)
{
    return exp && exp->is_object() && exp->contains("id") && (*exp)["id"].is_string() &&
           !(*exp)["id"].get<std::string>().empty();
}

std::string texto_caminho(const std::filesystem::path& p)
{
    const auto u8 = p.u8string();
    return std::string(u8.begin(), u8.end());
}

}  // namespace

Verificacao verificar_antes_de_gravar(const std::string& nome, const std::function<json()>& coletar_fases)
{
    Verificacao v;
    if (aparar(nome).empty()) {
        v.texto_erro = base::i18n::t("editor.erro_nome");
        return v;
    }
    v.fases = coletar_fases();
    std::vector<std::string> erros;
    _validar_fases(v.fases, erros);
    v.texto_erro = texto_lista_erros(erros);
    v.ok = erros.empty();
    return v;
}

std::pair<long long, bool> _calcular_tempo_total(const json& fases)
{
    return somar(fases, "criterio_tempo_min", false);
}

std::pair<long long, bool> _calcular_total_reforcos(const json& fases)
{
    return somar(fases, "criterio_reforcos", true);
}

json compor_registro(const TextosExperimento& textos, const json& fases)
{
    const auto [tempo, tempo_indef] = _calcular_tempo_total(fases);
    const auto [reforcos, reforcos_indef] = _calcular_total_reforcos(fases);
    json r = json::object();
    r["nome"] = aparar(textos.nome);
    r["nome_exibido"] = aparar(textos.nome_exibido);
    r["descricao"] = aparar(textos.descricao);
    r["instrucoes"] = aparar(textos.instrucoes);
    r["registro"] = textos.registro;
    r["fases"] = fases.is_array() ? fases : json::array();
    r["tempo_total_min"] = tempo;
    r["tempo_total_indefinido"] = tempo_indef;
    r["reforcos_total"] = reforcos;
    r["reforcos_indefinido"] = reforcos_indef;
    return r;
}

const Armazem& armazem_padrao()
{
    static const Armazem a{
        [](const std::string& ambiente, const json& composto) {
            return dados::gerenciador::criar(ambiente, composto.value("nome", std::string()), composto);
        },
        [](const std::string& ambiente, const json& exp) { dados::gerenciador::salvar(ambiente, exp); },
        [](const std::string& ambiente, const std::string& id, const std::function<void()>& gravar) {
            return dados::gerenciador::se_destravado(ambiente, id, gravar);
        }};
    return a;
}

ResultadoGravacao gravar_no_armazem(const std::string& ambiente, const std::optional<json>& experimento, json composto,
                                    const Armazem& armazem, bool respeitar_trava)
{
    ResultadoGravacao res;
    try {
        if (id_preenchido(experimento)) {
            composto["id"] = experimento->at("id");
            // Without a creation time the store keeps the one it has.
            if (experimento->contains("criado_em") && !(*experimento)["criado_em"].is_null())
                composto["criado_em"] = experimento->at("criado_em");
            const auto gravar = [&] { armazem.salvar(ambiente, composto); };
            if (!respeitar_trava) {
                gravar();
            } else if (!armazem.se_destravado(ambiente, composto["id"].get<std::string>(), gravar)) {
                res.recusado_travado = true;
                res.erro = base::i18n::t("editor.erro_travado");
                return res;
            }
        } else {
            const json novo = armazem.criar(ambiente, composto);
            composto["id"] = novo.at("id");
            composto["criado_em"] = novo.at("criado_em");
        }
    } catch (const std::exception& e) {
        // The store's own failures name their sentence; any other is told by its kind.
        std::string mensagem = base::texto_do_erro(
            e, base::log_de_modulo("GALERIA"), "falha ao salvar experimento em " + texto_caminho(base::PASTA_DADOS()));
        if (const auto* eg = dynamic_cast<const dados::gerenciador::ErroGerenciador*>(&e))
            mensagem = base::i18n::t(eg->chave());
        res.erro = mensagem;
        return res;
    }
    json novo = experimento && experimento->is_object() ? *experimento : json::object();
    for (auto it = composto.begin(); it != composto.end(); ++it) novo[it.key()] = it.value();
    res.ok = true;
    res.experimento = std::move(novo);
    return res;
}

json registro_pre_teste(const std::optional<json>& experimento, const TextosExperimento& textos, const json& fases)
{
    json r = experimento && experimento->is_object() ? *experimento : json::object();
    const json composto = compor_registro(textos, fases);
    for (const char* chave : {"nome", "nome_exibido", "descricao", "instrucoes", "registro", "fases"})
        r[chave] = composto[chave];
    const bool tem = experimento && experimento->is_object();
    r["id"] = tem && experimento->contains("id") ? (*experimento)["id"] : json(nullptr);
    r["criado_em"] = tem && experimento->contains("criado_em") ? (*experimento)["criado_em"] : json(nullptr);
    return r;
}

}  // namespace veltramond::fases
