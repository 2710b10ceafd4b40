#include "analytics/institucional.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "_base.h"

namespace veltramond::analytics::institucional {

bool disponivel()
{
    try {
        std::ifstream in(base::PASTA_LOCAL() / "vinculo.json", std::ios::binary);
        if (!in) return false;
        const auto j = nlohmann::ordered_json::parse(in, nullptr, false);
        if (!j.is_object()) return false;
        const auto it = j.find("plano_id");
        if (it == j.end()) return false;
        if (it->is_string()) return !it->get<std::string>().empty();
        return !it->is_null();
    } catch (...) {
        return false;
    }
}

void sincronizar_async()
{
    // The backend read of the decision arrives with the analytics work.
}

}  // namespace veltramond::analytics::institucional
