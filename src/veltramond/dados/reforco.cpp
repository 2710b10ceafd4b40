/*
 * Turns the loosely typed JSON of a phase into the reinforcement that the session will really run.
 * config_da_fase lays the stored fields over the defaults of the schedule, and rc_da_fase then
 * drops whatever the schedule does not allow. The questions about a phase or a list of phases that
 * concern real effect go through rc_da_fase, so they agree with one another. Fields of the wrong
 * type are skipped or read leniently. No state is kept, and espelhar_ext is the one function that
 * changes its argument.
 */
#include "dados/reforco.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "base/_base.h"
#include "base/json_entrada.h"

namespace veltramond::dados::reforco {

namespace {

bool eh_ext(const json& esquema) { return esquema.is_string() && esquema.get_ref<const std::string&>() == "EXT"; }

// The phase's schedule: "CRF" when the key is absent (null counts as a value).
json esquema_da_fase(const json& fase)
{
    if (fase.is_object()) {
        auto it = fase.find("esquema");
        if (it != fase.end()) return *it;
    }
    return "CRF";
}

// A whole number from a stored entry, as a lenient reader would take it.
std::optional<long long> inteiro(const json& v)
{
    // A stored true counts as 1, so true inside a sound list selects sound 1.
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    // A fraction loses it; past 64 bits it is no number.
    if (v.is_number()) return base::json_entrada::inteiro(v, {.fracao = base::json_entrada::Fracao::truncar});
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        std::size_t a = 0, b = s.size();
        while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
        while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
        std::size_t i = a;
        bool negativo = false;
        if (i < b && (s[i] == '+' || s[i] == '-')) negativo = s[i++] == '-';
        // Blank text and a lone sign are refused here. The limit of 18 digits, sign not counted,
        // keeps n below 10^18, so the loop cannot overflow a long long.
        if (i == b || b - i > 18) return std::nullopt;
        long long n = 0;
        for (; i < b; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
            n = n * 10 + (s[i] - '0');
        }
        return negativo ? -n : n;
    }
    return std::nullopt;
}

}  // namespace

bool verdade(const json& valor) { return base::json_entrada::verdadeiro(valor); }

bool e_som(int n) { return std::find(SONS.begin(), SONS.end(), n) != SONS.end(); }

std::set<std::string> aspectos_do_esquema(const json& esquema)
{
    if (eh_ext(esquema)) return {"espiral", "som", "brilho"};
    return {"espiral", "som", "brilho", "mais1"};
}

std::vector<int> sons_validos(const json& lista)
{
    std::vector<int> r;
    if (!lista.is_array()) return r;
    for (const auto& item : lista) {
        const auto n = inteiro(item);
        // The range is checked before narrowing: 4294967297 cast straight to a 32-bit int would
        // become 1 and pass as a known sound. A list ["4", 4, 99, 1] comes out as [4, 1].
        if (!n || *n < 1 || *n > 1000) continue;
        const int id = static_cast<int>(*n);
        if (e_som(id) && std::find(r.begin(), r.end(), id) == r.end()) r.push_back(id);
    }
    return r;
}

json padrao_fase_nova(const json& esquema)
{
    const bool ligado = !eh_ext(esquema);
    json r = json::object();
    r["espiral"] = ligado;
    r["som"] = ligado;
    // The sounds are filled in even for "EXT", where every switch starts off, so turning the sound
    // on later finds a list ready.
    r["sons"] = json(std::vector<int>(SONS_PADRAO.begin(), SONS_PADRAO.end()));
    r["brilho"] = ligado;
    r["mais1"] = ligado;
    return r;
}

json config_da_fase(const json& fase)
{
    const json esquema = esquema_da_fase(fase);
    json cfg = padrao_fase_nova(esquema);
    // In "EXT" the old flag in params supplies only the spiral's default. It must be applied
    // before the sub-record below, whose own "espiral" wins when present.
    if (eh_ext(esquema)) {
        bool legado = false;
        if (fase.is_object()) {
            auto p = fase.find("params");
            if (p != fase.end() && p->is_object()) {
                auto s = p->find("ext_reforco_condicionado");
                if (s != p->end()) legado = verdade(*s);
            }
        }
        cfg["espiral"] = legado;
    }
    if (fase.is_object()) {
        auto it = fase.find("reforco_condicionado");
        if (it != fase.end() && it->is_object()) {
            for (const char* campo : {"espiral", "som", "brilho", "mais1"}) {
                auto v = it->find(campo);
                // Only keys that are present replace a default: an "EXT" phase storing just
                // {"som": true} plays 1, 4 and 8.
                if (v != it->end()) cfg[campo] = verdade(*v);
            }
            auto s = it->find("sons");
            // A stored list replaces the default even when nothing valid is left in it, so "som"
            // can be true with no sound to play; som_sem_escolha reports that case.
            if (s != it->end()) cfg["sons"] = json(sons_validos(*s));
        }
    }
    return cfg;
}

RC rc_da_fase(const json& fase)
{
    const json cfg = config_da_fase(fase);
    // A switch may be stored as true and still have no effect: "mais1" in an "EXT" phase stays in
    // cfg but is cut here.
    const auto permitidos = aspectos_do_esquema(esquema_da_fase(fase));
    RC rc;
    rc.espiral = cfg["espiral"].get<bool>() && permitidos.count("espiral");
    rc.brilho = cfg["brilho"].get<bool>() && permitidos.count("brilho");
    rc.mais1 = cfg["mais1"].get<bool>() && permitidos.count("mais1");
    // RC has no switch for the sound: an empty list stands both for sound off and for sound on
    // without a valid id.
    if (cfg["som"].get<bool>() && permitidos.count("som")) rc.sons = cfg["sons"].get<std::vector<int>>();
    return rc;
}

bool rc_efetivo(const json& fase)
{
    const RC rc = rc_da_fase(fase);
    return rc.espiral || !rc.sons.empty() || rc.brilho || rc.mais1;
}

bool som_sem_escolha(const json& fase)
{
    const json cfg = config_da_fase(fase);
    return cfg["som"].get<bool>() && aspectos_do_esquema(esquema_da_fase(fase)).count("som") && cfg["sons"].empty();
}

json trocar_esquema(const json& cfg, const json& de, const json& para)
{
    json novo = cfg.is_object() ? cfg : json::object();
    auto s = novo.find("sons");
    novo["sons"] = json(sons_validos(s != novo.end() ? *s : json()));
    // Between two schedules of the same kind the switches stay as they were; only the sound list
    // has been cleaned.
    if (eh_ext(de) == eh_ext(para)) return novo;
    // "mais1" is left alone, as "EXT" ignores it, and so are the sounds. A choice of [2, 5]
    // therefore survives a change to "EXT" and back, while an empty list returns as 1, 4, 8.
    if (eh_ext(para)) {
        novo["espiral"] = false;
        novo["som"] = false;
        novo["brilho"] = false;
        return novo;
    }
    novo["espiral"] = true;
    novo["som"] = true;
    novo["brilho"] = true;
    novo["mais1"] = true;
    if (novo["sons"].empty()) novo["sons"] = json(std::vector<int>(SONS_PADRAO.begin(), SONS_PADRAO.end()));
    return novo;
}

void espelhar_ext(json& fase)
{
    if (!fase.is_object() || !eh_ext(esquema_da_fase(fase))) return;
    // config_da_fase falls back to the very key written below, so calling this twice leaves the
    // same value.
    const bool espiral = config_da_fase(fase)["espiral"].get<bool>();
    auto p = fase.find("params");
    // Only a missing or non-object "params" is replaced; an existing object keeps its other keys.
    if (p == fase.end() || !p->is_object()) fase["params"] = json::object();
    fase["params"]["ext_reforco_condicionado"] = espiral;
}

bool tem_som(const json& fases)
{
    if (!fases.is_array()) return false;
    return std::any_of(fases.begin(), fases.end(), [](const json& f) { return !rc_da_fase(f).sons.empty(); });
}

bool tem_espiral(const json& fases)
{
    if (!fases.is_array()) return false;
    return std::any_of(fases.begin(), fases.end(), [](const json& f) { return rc_da_fase(f).espiral; });
}

std::vector<int> sons_em_uso(const json& fases)
{
    std::set<int> todos;
    if (fases.is_array())
        for (const auto& f : fases)
            for (int n : rc_da_fase(f).sons) todos.insert(n);
    // The set removes repeats and sorts: phases with [8, 1] and [4, 1] give 1, 4, 8.
    return {todos.begin(), todos.end()};
}

std::vector<std::string> reforcos_em_uso(const json& fases)
{
    std::set<std::string> nomes;  // std::set keeps them in alphabetical order
    if (fases.is_array())
        for (const auto& f : fases) {
            const RC rc = rc_da_fase(f);
            if (rc.espiral) nomes.insert("espiral");
            if (!rc.sons.empty()) nomes.insert("som");
            if (rc.brilho) nomes.insert("brilho");
            if (rc.mais1) nomes.insert("mais1");
        }
    return {nomes.begin(), nomes.end()};
}

std::filesystem::path caminho_som(int n)
{
    char nome[32];
    std::snprintf(nome, sizeof nome, "rc_%02d.wav", n);
    return base::PASTA_APP() / "sons" / nome;
}

}  // namespace veltramond::dados::reforco
