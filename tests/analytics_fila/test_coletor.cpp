// The collector: the record it builds, the one key that gates it, and the
// update trace (log line and "update_auto" event).
#include <chrono>

#include "base/_base.h"
#include "base/log_arquivo.h"
#include "analytics/log_update.h"
#include "rede/supabase_config.h"

#include "apoio.h"

namespace col = veltramond::analytics::coletor;
namespace fila = veltramond::analytics::fila;
namespace cfg = veltramond::base::config_store;
namespace idm = veltramond::dados::identidade_maquina;
using nlohmann::ordered_json;
using namespace std::chrono;

namespace {

// The count is an integer of microseconds, so the expected stamps can be compared digit for digit
// with no rounding.
sys_time<microseconds> instante(long long micros_desde_epoca)
{
    return sys_time<microseconds>(microseconds(micros_desde_epoca));
}

// Fixture with a frozen clock on top of the clean slate: each test starts with both keys absent,
// no queue file and a known fingerprint. The inherited TearDown puts the clock back by passing
// nullptr, so none is needed here.
class Coletor : public vt_an::Limpo {
protected:
    void SetUp() override
    {
        Limpo::SetUp();
        // 2026-03-04T05:06:07.000089 UTC
        col::_definir_relogio_para_testes([] { return instante(1772600767000089LL); });
    }
};

TEST_F(Coletor, ConfiguracaoNovaNaoGravaNada)
{
    // With the key absent the collector counts as off, so registering an event must not even
    // create the queue file.
    EXPECT_FALSE(col::analytics_ativo());
    EXPECT_FALSE(col::consent_mostrado());
    col::registrar("app_aberto", {{"resolucao", "1920x1080"}, {"idioma", "pt"}});
    EXPECT_FALSE(vt_an::fila_existe());
}

TEST_F(Coletor, RegistroTemOsSeisMembrosNaOrdemEDepoisOIdentificador)
{
    col::definir_ativo(true);
    col::registrar("app_fechado", {{"duracao_segundos", 5}});
    col::registrar("sem_campos");
    const auto lidos = fila::ler_todos();
    ASSERT_EQ(lidos.size(), 2u);

    std::vector<std::string> chaves;
    // The keys are gathered in iteration order because the test pins their order as well as their
    // presence; "_fila_id" has to come after the six members of the record.
    for (auto it = lidos[0].begin(); it != lidos[0].end(); ++it) chaves.push_back(it.key());
    EXPECT_EQ(chaves, (std::vector<std::string>{"evento", "versao", "fingerprint", "timestamp_utc", "sistema", "dados",
                                                "_fila_id"}));
    EXPECT_EQ(lidos[0]["evento"], "app_fechado");
    EXPECT_EQ(lidos[0]["versao"], "2.1.4");
    // The first eight characters of the 64 that the base fixture sets, "0123456789abcdef" followed
    // by 48 times 'f'.
    EXPECT_EQ(lidos[0]["fingerprint"], "01234567");
    EXPECT_EQ(lidos[0]["timestamp_utc"], "2026-03-04T05:06:07.000089");
    EXPECT_EQ(lidos[0]["sistema"], "linux");
    EXPECT_EQ(lidos[0]["dados"], (ordered_json{{"duracao_segundos", 5}}));
    // An event registered without fields still carries "dados", as an empty object and not as
    // null.
    EXPECT_EQ(lidos[1]["dados"], ordered_json::object());
}

TEST_F(Coletor, CarimboEImpressaoDigital)
{
    // A whole second is written with no fraction at all; otherwise the fraction has six digits, so
    // 89 microseconds give ".000089".
    EXPECT_EQ(col::_timestamp_utc(instante(1772600767000000LL)), "2026-03-04T05:06:07");
    EXPECT_EQ(col::_timestamp_utc(instante(1772600767123456LL)), "2026-03-04T05:06:07.123456");

    struct Caso {
        std::optional<std::string> fp;
        const char* esperado;
    };
    for (const auto& c : {Caso{std::nullopt, "desconhecido"}, Caso{std::string("abc"), "abc"},
                          Caso{std::string(64, 'e'), "eeeeeeee"}}) {
        // The outer optional is engaged even when c.fp is empty, so the first case sets "no
        // fingerprint" and expects "desconhecido". A value shorter than eight characters, such as
        // "abc", comes back whole.
        idm::_definir_fingerprint_para_testes(std::optional<std::optional<std::string>>(c.fp));
        EXPECT_EQ(col::_fingerprint_anonimo(), c.esperado);
    }
}

TEST_F(Coletor, SoAChaveAnalyticsDecidePelaSuaVerdade)
{
    struct Caso {
        ordered_json valor;
        bool ativo;
    };
    // Values that are not booleans count by their truth: 1 and "sim" turn the collector on, while
    // 0, an empty string, null and an empty array leave it off.
    for (const auto& c : {Caso{true, true}, Caso{1, true}, Caso{"sim", true}, Caso{false, false}, Caso{0, false},
                          Caso{"", false}, Caso{nullptr, false}, Caso{ordered_json::array(), false}}) {
        SCOPED_TRACE(c.valor.dump());
        std::error_code ec;
        // A case that is on leaves a queue file behind, which would make the next case that is off
        // fail.
        std::filesystem::remove(fila::ARQUIVO_FILA(), ec);
        // The consent flag is not consulted: false here does not stop events.
        cfg::atualizar({{"analytics", c.valor}, {"analytics_consent_shown", false}});
        EXPECT_EQ(col::analytics_ativo(), c.ativo);
        col::registrar("x");
        EXPECT_EQ(vt_an::fila_existe(), c.ativo);
    }
}

TEST_F(Coletor, DesligarNaoEsvaziaAFilaEOConsentimentoSoSobe)
{
    col::definir_ativo(true);
    col::registrar("a");
    const std::string antes = vt_an::fila_bytes();
    col::definir_ativo(false);
    EXPECT_FALSE(col::analytics_ativo());
    col::registrar("b");
    // Comparing bytes shows both that "a" is still queued after switching off and that "b" was not
    // added.
    EXPECT_EQ(vt_an::fila_bytes(), antes);
    EXPECT_EQ(cfg::obter("analytics"), false);

    col::marcar_consent_mostrado();
    col::marcar_consent_mostrado();
    EXPECT_TRUE(col::consent_mostrado());
    EXPECT_EQ(cfg::obter("analytics_consent_shown"), true);
}

TEST_F(Coletor, RastroDeAtualizacao)
{
    namespace lu = veltramond::analytics::log_update;
    veltramond::rede::supabase_config::_definir_para_testes("", "");  // the send does nothing
    const auto log_arq = veltramond::base::PASTA_LOG() / "veltramond.log";

    // Analytics off: the log line is written, no event.
    lu::log("Download concluido: 2.2.0");
    // Must come before the file is read back, so that the line just logged is there to be found.
    veltramond::base::log_esvaziar();
    EXPECT_NE(vt_an::ler(log_arq).find("[UPDATE] Download concluido: 2.2.0\n"), std::string::npos);
    lu::_evento("iniciado", {{"alvo", "2.2.0"}, {"tentativas", 1}});
    EXPECT_FALSE(vt_an::fila_existe());

    col::definir_ativo(true);
    lu::_evento("falhou_ao_iniciar", {{"erro", "acesso negado"}});
    lu::_evento("concluido", {{"alvo", "2.2.0"}, {"tentativas", 2}});
    const auto lidos = fila::ler_todos();
    // The "iniciado" event sent while analytics was off is not kept for later: just the two that
    // follow the switch are queued.
    ASSERT_EQ(lidos.size(), 2u);
    EXPECT_EQ(lidos[0]["evento"], "update_auto");
    // Comparing the dumped text also pins the order: "fase" first, then the fields as the caller
    // gave them.
    EXPECT_EQ(lidos[0]["dados"].dump(), R"({"fase":"falhou_ao_iniciar","erro":"acesso negado"})");
    EXPECT_EQ(lidos[1]["dados"].dump(), R"({"fase":"concluido","alvo":"2.2.0","tentativas":2})");
}

}  // namespace
