// The U value and its minimum number of responses.
#include "core/u.h"

#include <gtest/gtest.h>

#include <vector>

using analisador::core::_calcular_u;
using analisador::core::_min_resp_u;

TEST(ValorU, ExemplosDaRegra)
{
    const struct {
        std::vector<std::int64_t> cliques;
        std::int64_t n_figs;
        std::optional<double> u;
    } casos[] = {
        {{10, 10, 10, 10}, 4, 1.0},
        {{30, 0, 0}, 3, 0.0},
        {{25, 5}, 2, 0.65},
        {{20, 10, 0, 0}, 4, 0.4591},
        {{20, 10}, 4, 0.4591},  // the denominator is n_figs, not the list's length
        {{10, 10}, 2, 1.0},     // total equal to the minimum
        {{19, 0, 0}, 3, std::nullopt},
        {{7, 7, 7, 7, 7, 7, 7}, 7, std::nullopt},
        {{8, 7, 7, 7, 7, 7, 7}, 7, 0.9994},
        {{100}, 1, std::nullopt},
        {{100, 100}, 0, std::nullopt},
        {{5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, 9, 1.048},  // not capped at 1
    };
    for (const auto& c : casos) {
        const auto u = _calcular_u(c.cliques, c.n_figs);
        ASSERT_EQ(u.has_value(), c.u.has_value()) << c.cliques.size();
        if (u) {
            EXPECT_DOUBLE_EQ(*u, *c.u) << c.cliques.size();
        }
    }
}

TEST(ValorU, MinimoDeRespostasPorNumeroDeFiguras)
{
    const std::pair<int, int> casos[] = {{0, 20}, {3, 20}, {4, 30}, {6, 30}, {7, 50}, {9, 50}};
    for (const auto& [n, minimo] : casos) EXPECT_EQ(_min_resp_u(n), minimo) << n;
}
