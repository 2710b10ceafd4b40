// Joins language fragments into one flat language file.
// Usage: mesclar_idiomas <output.json> <fragment.json>...
// Each fragment is a flat JSON object of key -> text; a key defined in two
// fragments is an error, so two areas can never silently fight over a text.
#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: mesclar_idiomas <output.json> <fragment.json>...\n";
        return 2;
    }
    nlohmann::ordered_json saida = nlohmann::ordered_json::object();
    std::map<std::string, std::string> origem;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::cerr << "cannot read " << argv[i] << "\n";
            return 1;
        }
        nlohmann::ordered_json frag;
        try {
            frag = nlohmann::ordered_json::parse(in);
        } catch (const std::exception& e) {
            std::cerr << argv[i] << ": " << e.what() << "\n";
            return 1;
        }
        if (!frag.is_object()) {
            std::cerr << argv[i] << ": top level is not an object\n";
            return 1;
        }
        for (auto it = frag.begin(); it != frag.end(); ++it) {
            if (!it.value().is_string()) {
                std::cerr << argv[i] << ": value of " << it.key() << " is not a string\n";
                return 1;
            }
            auto [pos, novo] = origem.emplace(it.key(), argv[i]);
            if (!novo) {
                std::cerr << "key " << it.key() << " defined in " << pos->second << " and " << argv[i] << "\n";
                return 1;
            }
            saida[it.key()] = it.value();
        }
    }
    std::ostringstream os;
    os << saida.dump(2, ' ', false) << "\n";
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << os.str();
    return out ? 0 : 1;
}
