/*
 * Reads from an experiment's "registro" object how clicks are recorded, letting "absoluta" through
 * only when the gate is open. config_registro looks for that token, asks the gate if needed and
 * passes the answer to _config_registro, which builds the pair. A missing, mistyped or refused
 * frequency becomes "acumulada".
 */
#include "dados/registro.h"

#include <cstdlib>

#include "base/_base.h"
#include "dados/reforco.h"

namespace veltramond::dados::registro {

bool _absoluta_liberada(bool chave, const std::function<bool()>& em_desenvolvimento)
{
    if (chave) return true;
    const char* v = std::getenv(std::string(_VAR_DEV).c_str());
    // Only the exact text "1" goes on to the development test; "true" or " 1" does not.
    if (v == nullptr || std::string_view(v) != "1") return false;
    try {
        // An empty function counts as not in development, and one that throws also leaves the gate
        // closed.
        return em_desenvolvimento && em_desenvolvimento();
    } catch (...) {
        return false;
    }
}

bool absoluta_liberada()
{
    return _absoluta_liberada(ABSOLUTA_LIBERADA, [] { return base::_em_desenvolvimento(); });
}

std::pair<std::string, bool> _config_registro(const json& exp, bool liberada)
{
    static const json vazio = json::object();
    const json* reg = &vazio;
    if (exp.is_object()) {
        auto it = exp.find("registro");
        if (it != exp.end() && it->is_object()) reg = &*it;
    }
    std::string freq = "acumulada";
    auto f = reg->find("frequencia");
    if (f != reg->end() && f->is_string()) {
        const auto& v = f->get_ref<const std::string&>();
        if (v == "absoluta" && liberada) freq = v;
    }
    auto m = reg->find("por_minuto");
    const bool por_minuto = m != reg->end() && reforco::verdade(*m);
    return {freq, por_minuto};
}

std::pair<std::string, bool> config_registro(const json& exp)
{
    // The gate is consulted only for "absoluta", so an unknown token costs nothing.
    bool pede_absoluta = false;
    if (exp.is_object()) {
        auto it = exp.find("registro");
        if (it != exp.end() && it->is_object()) {
            auto f = it->find("frequencia");
            pede_absoluta = f != it->end() && f->is_string() && f->get_ref<const std::string&>() == "absoluta";
        }
    }
    return _config_registro(exp, pede_absoluta && absoluta_liberada());
}

}  // namespace veltramond::dados::registro
