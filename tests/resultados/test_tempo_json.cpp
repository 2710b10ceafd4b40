// Time stamps of the records and queues, and the one-line JSON form.
#include <gtest/gtest.h>

#include "base/json_texto.h"
#include "base/tempo_iso.h"
#include "resultados/auxiliar.h"

namespace ti = veltramond::base::tempo_iso;
using namespace std::chrono;

namespace {

ti::Instante em(int a, unsigned m, unsigned d, int h, int mi, int s, long long us = 0)
{
    return time_point_cast<microseconds>(sys_days{year{a} / m / d} + hours{h} + minutes{mi} + seconds{s}) +
           microseconds{us};
}

TEST(TempoIso, EscreveUtcComFracaoSoQuandoHaMicrossegundos)
{
    EXPECT_EQ(ti::utc(em(2026, 8, 29, 14, 11, 29)), "2026-08-29T14:11:29+00:00");
    EXPECT_EQ(ti::utc(em(2026, 8, 29, 14, 11, 29, 900000)), "2026-08-29T14:11:29.900000+00:00");
    EXPECT_EQ(ti::utc(em(2026, 8, 29, 14, 11, 29, 7)), "2026-08-29T14:11:29.000007+00:00");
}

TEST(TempoIso, LeFormasComESemFuso)
{
    const auto base = em(2026, 8, 29, 14, 11, 29);
    struct Caso {
        const char* texto;
        std::optional<ti::Instante> esperado;
    } casos[] = {
        {"2026-08-29T14:11:29+00:00", base},
        {"2026-08-29T14:11:29Z", base},
        {"2026-08-29T14:11:29", base},  // naive: UTC
        {"2026-08-29T11:11:29-03:00", base},
        {"2026-08-29 14:11:29.5+00:00", base + milliseconds(500)},
        {"2026-08-29", em(2026, 8, 29, 0, 0, 0)},
        {"2026-02-30T10:00:00", std::nullopt},
        {"2026-08-29T24:00:00", std::nullopt},
        {"ontem", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : casos) EXPECT_EQ(ti::ler(c.texto), c.esperado) << c.texto;
}

TEST(TempoIso, HoraLocalComFusoVoltaAoMesmoInstante)
{
    vt_res::Env tz("TZ", "America/Sao_Paulo");
    tzset();
    const auto t = em(2026, 8, 29, 14, 11, 29, 123456);
    const std::string s = ti::local_com_fuso(t);
    EXPECT_EQ(s, "2026-08-29T11:11:29.123456-03:00");
    EXPECT_EQ(ti::ler(s), t);
    // The same wall time without offset, read as local time, is the same instant too.
    EXPECT_EQ(ti::ler("2026-08-29T11:11:29.123456", true), t);
    EXPECT_EQ(ti::ler("2026-08-29T11:11:29.123456", false), t - hours(3));
}

TEST(JsonTexto, UmaLinhaComSeparadoresEEscapesPedidos)
{
    nlohmann::ordered_json v;
    v["nome"] = "Jo\u00e3o \U0001F600";
    v["n"] = 1;
    v["l"] = {true, nullptr, "a\"b"};
    EXPECT_EQ(veltramond::base::json_texto::em_linha(v),
              "{\"nome\": \"Jo\u00e3o \U0001F600\", \"n\": 1, \"l\": [true, null, \"a\\\"b\"]}");
    EXPECT_EQ(veltramond::base::json_texto::em_linha(v, true),
              "{\"nome\": \"Jo\\u00e3o \\ud83d\\ude00\", \"n\": 1, \"l\": [true, null, \"a\\\"b\"]}");
    EXPECT_EQ(nlohmann::json::parse(veltramond::base::json_texto::em_linha(v, true))["nome"], v["nome"]);
}

}  // namespace
