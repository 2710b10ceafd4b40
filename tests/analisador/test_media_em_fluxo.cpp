// The averaged frequency summed record by record against the whole-list
// analysis it stands in for: the same lines, bit for bit, in both modes.
#include "core/media_em_fluxo.h"
#include "registros.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace analisador::core;
using va_teste::registro;

namespace {

Frequencia em_fluxo(const std::vector<DadosParticipante>& lista, std::string_view modo)
{
    MediaFrequenciaEmFluxo m;
    for (const auto& d : lista)
        m.adicionar(d);
    EXPECT_EQ(m.n(), lista.size());
    return m.resultado(modo);
}

bool mesmos_bits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

void comparar(const std::vector<DadosParticipante>& lista)
{
    for (const char* modo : {"acumulada", "absoluta"}) {
        SCOPED_TRACE(modo);
        const Frequencia esperada = analise_frequencia_media(lista, modo);
        const Frequencia obtida = em_fluxo(lista, modo);
        ASSERT_EQ(obtida.linhas.size(), esperada.linhas.size());
        for (std::size_t i = 0; i < esperada.linhas.size(); ++i) {
            SCOPED_TRACE(esperada.linhas[i].rotulo);
            EXPECT_EQ(obtida.linhas[i].indice, esperada.linhas[i].indice);
            EXPECT_EQ(obtida.linhas[i].rotulo, esperada.linhas[i].rotulo);
            EXPECT_TRUE(mesmos_bits(obtida.linhas[i].x, esperada.linhas[i].x));
            EXPECT_TRUE(mesmos_bits(obtida.linhas[i].y, esperada.linhas[i].y))
                << "first values " << (obtida.linhas[i].y.empty() ? -1.0 : obtida.linhas[i].y[0]) << " vs "
                << (esperada.linhas[i].y.empty() ? -1.0 : esperada.linhas[i].y[0]);
        }
    }
}

struct Caso {
    const char* nome;
    std::vector<DadosParticipante> lista;
};

std::vector<Caso> casos()
{
    auto sem_tempo = registro({1, 1}, {{"A", {1, 2}}});
    sem_tempo.tempo_s.clear();
    auto curta = registro({1, 1, 1}, {{"A", {1, 2}}});  // fewer counts than ticks
    auto vazia = registro({1}, {{"A", {}}});
    auto repetida = registro({1, 1}, {{"A", {1, 2}}});
    repetida.figuras.push_back("A");  // a name twice in the reference
    return {
        {"mesma duracao", {registro({1, 1, 2}, {{"A", {1, 3, 6}}, {"B", {0, 0, 1}}}),
                           registro({1, 1, 2}, {{"A", {2, 2, 2}}, {"B", {1, 4, 4}}})}},
        // Gaps in time give thirds and sevenths: the order of the sums shows in the last bits.
        {"intervalos e fracoes", {registro({1, 1, 1}, {{"A", {1, 2, 9}}}, {0, 3, 10}),
                                  registro({1, 1, 1}, {{"A", {5, 6, 13}}}, {0, 7, 10}),
                                  registro({1, 1}, {{"A", {1, 4}}}, {0, 3}),
                                  registro({1, 1, 1}, {{"A", {0, 1, 2}}}, {1, 4, 11})}},
        {"mais curta primeiro", {registro({1}, {{"A", {4}}}, {1}), registro({1, 1, 1, 1}, {{"A", {1, 2, 3, 7}}}),
                                 registro({1, 1}, {{"A", {3, 5}}})}},
        {"mais longa primeiro", {registro({1, 1, 1, 1, 1}, {{"A", {1, 2, 3, 5, 8}}}), registro({1}, {{"A", {4}}}),
                                 registro({1, 1, 1}, {{"A", {1, 1, 1}}}), registro({1, 1}, {{"A", {0, 9}}})}},
        {"figura nova depois", {registro({1, 1}, {{"A", {1, 2}}}), registro({1}, {{"B", {3}}}, {1}),
                                registro({1, 1, 1}, {{"C", {1, 2, 3}}, {"A", {2, 2, 5}}})}},
        {"tempos fora de ordem", {registro({1, 1, 1}, {{"A", {3, 1, 2}}}, {3, 1, 2}),
                                  registro({1, 1, 1}, {{"A", {1, 2, 2}}}, {2, 2, 1})}},
        // A repeated time with its counts in falling order: ascending times alone do not make it sorted.
        {"tempo repetido", {registro({1, 1, 1, 1}, {{"A", {1, 4, 2, 5}}}, {0, 1, 1, 3}),
                            registro({1, 1, 1}, {{"A", {0, 1, 2}}})}},
        {"sem tempo, contagem curta e vazia", {sem_tempo, curta, vazia, registro({1, 1}, {{"A", {1, 1}}})}},
        {"tempos negativos", {registro({1, 1}, {{"A", {1, 2}}}, {-5, -2}), registro({1, 1}, {{"A", {3, 4}}}, {-1, 4})}},
        {"so tempos negativos", {registro({1, 1}, {{"A", {1, 2}}}, {-5, -2}), registro({1}, {{"A", {3}}}, {-9})}},
        {"nome repetido na referencia", {repetida, registro({1, 1, 1}, {{"A", {1, 2, 3}}})}},
        {"um registro", {registro({1, 2, 2}, {{"A", {1, 2, 4}}, {"B", {0, 1, 1}}}, {0, 5, 9})}},
    };
}

}  // namespace

TEST(MediaEmFluxo, IgualAMediaDaListaInteira)
{
    for (const auto& c : casos()) {
        SCOPED_TRACE(c.nome);
        comparar(c.lista);
    }
}

// Many records of different lengths, gaps and figure sets, as a semester's
// folder has them.
TEST(MediaEmFluxo, IgualAMediaDaListaInteiraEmMuitosRegistrosSorteados)
{
    std::mt19937 rnd(45);
    for (int rodada = 0; rodada < 5; ++rodada) {
        std::vector<DadosParticipante> lista;
        for (int r = 0; r < 60; ++r) {
            const int n = 1 + static_cast<int>(rnd() % 120);
            std::vector<std::int64_t> tempo;
            std::vector<std::int64_t> fases;
            std::int64_t t = static_cast<std::int64_t>(rnd() % 3);
            for (int i = 0; i < n; ++i) {
                tempo.push_back(t);
                fases.push_back(1);
                t += 1 + static_cast<std::int64_t>(rnd() % 4);
            }
            std::vector<std::pair<std::string, std::vector<std::int64_t>>> cliques;
            for (const char* nome : {"A", "B", "C", "D"}) {
                if (rnd() % 4 == 0)
                    continue;
                std::vector<std::int64_t> s;
                std::int64_t c = 0;
                for (int i = 0; i < n; ++i)
                    s.push_back(c += static_cast<std::int64_t>(rnd() % 5));
                cliques.emplace_back(nome, std::move(s));
            }
            lista.push_back(registro(fases, cliques, tempo));
        }
        SCOPED_TRACE(rodada);
        comparar(lista);
    }
}

TEST(MediaEmFluxo, SemRegistroEErro)
{
    EXPECT_THROW(MediaFrequenciaEmFluxo().resultado(), std::invalid_argument);
}
