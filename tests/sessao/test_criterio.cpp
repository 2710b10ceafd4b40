// The criterion text of the phase list and the live monitor.
#include <gtest/gtest.h>

#include "base/i18n.h"
#include "sessao/criterio.h"

namespace {

using veltramond::sessao::QuadroCriterio;
using veltramond::sessao::texto_criterio;
namespace i18n = veltramond::base::i18n;
using Json = nlohmann::ordered_json;

// "-" stands for the phase without criterion, in the loaded language.
struct Caso {
    Json reforcos, tempo;     // null: key absent
    const char* texto;        // every schedule, both places
    const char* ext_monitor;  // an EXT phase in the monitor
};

// Numbers may come as text or as integers with the same result. Blanks around a value are dropped,
// a blank value counts as absent, and text that is no number is shown as it stands: "abc" gives
// "abc ref".
const Caso casos[] = {
    {"10", "5", "10 ref / 5 min", "5 min"}, {10, 5, "10 ref / 5 min", "5 min"}, {" 10 ", "", "10 ref", "-"},
    {"", "\t5 ", "5 min", "5 min"},         {nullptr, nullptr, "-", "-"},       {"  ", " ", "-", "-"},
    {"abc", nullptr, "abc ref", "-"},
};

Json fase(const char* esquema, const Caso& c)
{
    // Starting from an object keeps a phase with no keys at all as {}, distinct from the null
    // phase tested further down.
    Json f = Json::object();
    if (esquema) f["esquema"] = esquema;
    // Only null leaves the key out; "" and "  " are still written, so absent and blank values are
    // both exercised.
    if (!c.reforcos.is_null()) f["criterio_reforcos"] = c.reforcos;
    if (!c.tempo.is_null()) f["criterio_tempo_min"] = c.tempo;
    return f;
}

TEST(TextoCriterio, EsquemasCriteriosEQuadros)
{
    const struct {
        const char* idioma;
        const char* sem;
    } idiomas[] = {{"pt", "sem crit\u00e9rio"}, {"en", "no criterion"}, {"es", "sin criterio"}};
    // The nullptr entry builds a phase without the "esquema" key.
    const char* esquemas[] = {"CRF", "FR", "VI", "DRH", "LAG", "EXT", nullptr};
    for (const auto& l : idiomas) {
        i18n::carregar(l.idioma);
        for (const Caso& c : casos)
            for (const char* esq : esquemas)
                for (const auto quadro : {QuadroCriterio::lista_fases, QuadroCriterio::monitor}) {
                    // EXT drops the reinforcer part in the monitor only: 10 and 5 give "5 min"
                    // there, but "10 ref / 5 min" in the list.
                    const bool so_tempo = esq && std::string(esq) == "EXT" && quadro == QuadroCriterio::monitor;
                    const std::string esperado = so_tempo ? c.ext_monitor : c.texto;
                    EXPECT_EQ(texto_criterio(fase(esq, c), quadro), esperado == "-" ? l.sem : esperado)
                        << l.idioma << " " << (esq ? esq : "(sem esquema)") << " " << c.reforcos << "/" << c.tempo
                        << (quadro == QuadroCriterio::monitor ? " monitor" : " lista");
                }
    }
    // texto_criterio takes no language argument, so the loaded one is shared state and is set back
    // to "pt" for later tests.
    i18n::carregar("pt");
}

TEST(TextoCriterio, FaseQueNaoEObjeto)
{
    i18n::carregar("en");
    EXPECT_EQ(texto_criterio(Json(), QuadroCriterio::monitor), "no criterion");
    EXPECT_EQ(texto_criterio(Json::array({1, 2}), QuadroCriterio::lista_fases), "no criterion");
    i18n::carregar("pt");
}

}  // namespace
