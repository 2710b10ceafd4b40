/*
 * Converts between the stored JSON record of a phase and CamposFase, the texts the form holds.
 * campos_do_registro fills the fields, settling gaps with defaults and passing the parameters
 * through params_do_form; montar_registro goes back, building a fresh record that has no
 * conditioned reinforcement yet. completar_registro therefore has to follow it, and needs the
 * replaced record to carry over what the tabs did not supply. parametros_do_esquema drives both
 * parameter loops, so a stored key that the scheme does not list is dropped on the way.
 */
#include "fases/registro.h"

#include <algorithm>

#include "dados/reforco.h"
#include "fases/catalogo.h"
#include "fases/valores.h"

namespace veltramond::fases {

namespace {

// The test goes by JSON kind: the number 0 and false leave a field blank, while the text "0" is
// kept, since only an empty string counts as blank among strings.
bool vazio_para_campo(const json& v)
{
    if (v.is_null()) return true;
    if (v.is_string()) return v.get<std::string>().empty();
    if (v.is_boolean()) return !v.get<bool>();
    if (v.is_number()) return v.get<double>() == 0.0;
    return false;
}

// Compares exact spellings, so within 1 to 8 the text "8" matches but "08", "+8" and " 8" do not;
// a caller that tolerates blanks has to trim first.
bool entre(const std::string& s, int de, int ate)
{
    for (int k = de; k <= ate; ++k)
        if (s == std::to_string(k)) return true;
    return false;
}

}  // namespace

json fase_nova()
{
    json f = json::object();
    f["reforco_condicionado"] = dados::reforco::padrao_fase_nova("CRF");
    return f;
}

json params_do_form(const std::string& esquema, const json& params_armazenados)
{
    const json& p = params_armazenados.is_object() ? params_armazenados : json::object();
    json r = json::object();
    for (const auto& par : parametros_do_esquema(esquema)) {
        const std::string chave(par.chave);
        // contains must come first: operator[] on a const json requires the key to exist.
        const json valor = p.contains(chave) ? p[chave] : json(std::string(par.padrao));
        switch (par.tipo) {
        case TipoParametro::escolha_lag: {
            const std::string s = texto_de(valor);
            r[chave] = entre(s, 1, 8) ? s : std::string("1");
            break;
        }
        case TipoParametro::inatividade: {
            // Anything outside the menu's choices opens with "no end by inactivity" ticked.
            const std::string s = aparar(texto_de(valor));
            r[chave] = entre(s, 1, 10) ? s : std::string();
            break;
        }
        default: r[chave] = vazio_para_campo(valor) ? std::string() : texto_de(valor);
        }
    }
    return r;
}

CamposFase campos_do_registro(const json& fase)
{
    CamposFase c;
    const json& e = campo(fase, "esquema");
    c.esquema = e.is_string() ? e.get<std::string>() : std::string("CRF");
    if (c.esquema == "Ext") c.esquema = "EXT";

    // Only an absent key gets the 10 s or 3 s default; a key present with null is passed on and
    // reads as 0.
    const json n = fase.is_object() && fase.contains("n_segundos") ? fase["n_segundos"] : json(10);
    const json x = fase.is_object() && fase.contains("x_segundos") ? fase["x_segundos"] : json(3);
    const auto tn = campos_de_tempo(n);
    const auto tx = campos_de_tempo(x);
    c.n_minutos = std::to_string(tn.minutos);
    c.n_segundos = std::to_string(tn.segundos);
    c.x_minutos = std::to_string(tx.minutos);
    c.x_segundos = std::to_string(tx.segundos);

    // Null or missing shows 25, but a blank text means "no criterion" and sets the flag.
    // montar_registro writes that same blank for the flag, so the choice survives a round trip;
    // merging the two cases would lose it.
    const json& cr = campo(fase, "criterio_reforcos");
    if (cr.is_null()) {
        c.criterio_reforcos = "25";
        c.sem_criterio_reforcos = false;
    } else if (aparar(texto_de(cr)).empty()) {
        c.criterio_reforcos.clear();
        c.sem_criterio_reforcos = true;
    } else {
        c.criterio_reforcos = texto_de(cr);
    }
    const json& ct = campo(fase, "criterio_tempo_min");
    c.criterio_tempo_min = ct.is_null() ? std::string("5") : texto_de(ct);

    c.figura_alvo = texto_ou(fase, "figura_alvo", "Sorteada");
    // Named by file name; a path (as some readers hand it back) counts by its last component.
    c.figura_fixa = nome_de_arquivo(texto_ou(fase, "figura_fixa", ""));
    c.pasta_figuras = texto_ou(fase, "pasta_figuras", "");

    std::vector<std::string> estimulos;
    for (const auto& v : campo(fase, "estimulos"))
        if (v.is_string() && estimulos.size() < 9) estimulos.push_back(v.get<std::string>());
    const json& pos = campo(fase, "posicoes_estimulos");
    // The grid counts only with nine entries and at least one text among them. Otherwise the plain
    // list fills the cells from the first: nine nulls with estimulos ["a", "b"] put "a" in cell 0
    // and "b" in cell 1.
    const bool grade_valida = pos.is_array() && pos.size() == 9 &&
                              std::any_of(pos.begin(), pos.end(), [](const json& v) { return v.is_string(); });
    for (std::size_t k = 0; k < 9; ++k) {
        if (grade_valida) {
            if (pos[k].is_string()) c.posicoes[k] = pos[k].get<std::string>();
        } else if (k < estimulos.size()) {
            c.posicoes[k] = estimulos[k];
        }
    }
    c.modo_posicao = texto_ou(fase, "modo_posicao", "Sorteada");
    // Needs c.esquema already settled, "Ext" turned into "EXT" included, because the scheme
    // decides which parameters are read.
    c.params = params_do_form(c.esquema, campo(fase, "params"));
    c.tipo_entre_fases = texto_ou(fase, "tipo_entre_fases", "Sem texto");
    c.texto_entre_fases = texto_ou(fase, "texto_entre_fases", "");
    return c;
}

json montar_registro(const CamposFase& c)
{
    json params = json::object();
    for (const auto& par : parametros_do_esquema(c.esquema)) {
        const std::string chave(par.chave);
        params[chave] = c.params.is_object() && c.params.contains(chave) ? texto_de(c.params[chave]) : std::string();
    }
    json estimulos = json::array();
    json posicoes = json::array();
    // posicoes keeps nine entries with null for an empty cell, while estimulos is packed: with
    // cells 0 and 4 filled it holds two names, and num_figuras becomes 2.
    for (const auto& p : c.posicoes) {
        if (p) {
            estimulos.push_back(*p);
            posicoes.push_back(*p);
        } else {
            posicoes.push_back(nullptr);
        }
    }
    // ordered_json keeps insertion order, so the order of these assignments is the key order of
    // the record.
    json r = json::object();
    r["esquema"] = c.esquema;
    r["n_segundos"] = tempo_de_campos(c.n_minutos, c.n_segundos);
    r["x_segundos"] = tempo_de_campos(c.x_minutos, c.x_segundos);
    r["criterio_reforcos"] = (c.esquema == "EXT" || c.sem_criterio_reforcos) ? std::string() : c.criterio_reforcos;
    r["criterio_tempo_min"] = c.criterio_tempo_min;
    r["figura_alvo"] = c.figura_alvo;
    // A name left in the field under another choice is not stored.
    r["figura_fixa"] = c.figura_alvo == "Fixa" ? nome_de_arquivo(c.figura_fixa) : std::string();
    r["pasta_figuras"] = c.pasta_figuras;
    r["estimulos"] = estimulos;
    r["num_figuras"] = estimulos.size();
    r["posicoes_estimulos"] = posicoes;
    r["modo_posicao"] = c.modo_posicao;
    r["params"] = params;
    r["tipo_entre_fases"] = c.tipo_entre_fases;
    r["texto_entre_fases"] = c.texto_entre_fases;
    return r;
}

void completar_registro(json& registro, const json& anterior, const std::string& tipo_entre_fases,
                        const std::optional<std::string>& texto_galeria, const std::optional<json>& reforco_aba)
{
    registro["tipo_entre_fases"] = tipo_entre_fases;
    // "Sem texto" wins even when the gallery supplied a text, so no leftover text stays in the
    // record.
    if (tipo_entre_fases == "Sem texto") {
        registro["texto_entre_fases"] = std::string();
    } else if (texto_galeria) {
        registro["texto_entre_fases"] = *texto_galeria;
    } else {
        const json& antes = campo(anterior, "texto_entre_fases");
        registro["texto_entre_fases"] = antes.is_string() ? antes.get<std::string>() : std::string();
    }
    if (reforco_aba) {
        registro["reforco_condicionado"] = *reforco_aba;
    } else if (anterior.is_object() && anterior.contains("reforco_condicionado")) {
        registro["reforco_condicionado"] = anterior["reforco_condicionado"];
    }
    // Runs last so that it receives the record with its conditioned reinforcement already in
    // place.
    dados::reforco::espelhar_ext(registro);
}

}  // namespace veltramond::fases
