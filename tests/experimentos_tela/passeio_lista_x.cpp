// A hand walk of a long Experiments list on a real X server: the screen over
// VT_PASSEIO_N experiments (1,000 unless told), held open for xdotool and
// screenshots. Disabled in normal runs: run it by hand with
// --gtest_also_run_disabled_tests and VT_PASSEIO_LISTA naming a flag file;
// the walk ends when that file appears (or after five minutes). VT_PASSEIO_FIGURAS
// gives the first experiments a phase with pictures.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include <QImage>

#include "../app/app_de_teste.h"
#include "base/i18n.h"
#include "dados/gerenciador.h"
#include "telas/janela/veltramond_app.h"

namespace ger = veltramond::dados::gerenciador;
using J = nlohmann::ordered_json;

TEST(PasseioListaX, DISABLED_ListaLongaAberta)
{
    const char* flag = std::getenv("VT_PASSEIO_LISTA");
    ASSERT_NE(flag, nullptr) << "VT_PASSEIO_LISTA names the flag file that ends the walk";
    // A chosen results folder: the first-run question about it would come over the list.
    const auto resultados = std::filesystem::temp_directory_path() / "vt_passeio_lista_resultados";
    std::filesystem::create_directories(resultados);
    auto* app = vt_app_teste::abrir_app_de_teste({{"pasta_csv", resultados.string()}});
    ASSERT_TRUE(app);
    veltramond::base::i18n::carregar(std::getenv("VT_IDIOMA") ? std::getenv("VT_IDIOMA") : "pt");
    const int n = std::getenv("VT_PASSEIO_N") ? std::atoi(std::getenv("VT_PASSEIO_N")) : 1000;
    J lista = J::array();
    for (int i = 0; i < n; ++i) {
        char nome[48];
        std::snprintf(nome, sizeof nome, "Experimento %04d", (i * 7919) % n + 1);
        J fases = J::array();
        for (int f = 0; f <= i % 4; ++f)
            fases.push_back({{"esquema", f % 2 ? "VI" : "FR"}, {"params", {{"valor", 5}}}});
        lista.push_back({{"id", "id-" + std::to_string(i)},
                         {"nome", nome},
                         {"criado_em", "16/12/2026 10:24"},
                         {"tempo_total_min", 30},
                         {"tempo_total_indefinido", false},
                         {"fases", fases}});
    }
    // VT_PASSEIO_FIGURAS: the first experiments' phase as a hand edit or an
    // older version may leave it: a schedule alias, pictures relative to the
    // pool, a grid cell whose picture is missing (met by name in the editor).
    if (std::getenv("VT_PASSEIO_FIGURAS") != nullptr) {
        const auto pasta = ger::PASTA_FIGURAS() / "animais";
        std::filesystem::create_directories(pasta);
        const std::pair<const char*, Qt::GlobalColor> figuras[] = {{"gato.png", Qt::red}, {"cao.png", Qt::blue}};
        for (const auto& [nome, cor] : figuras) {
            QImage fig(64, 64, QImage::Format_RGB32);
            fig.fill(cor);
            fig.save(QString::fromStdString((pasta / nome).string()));
        }
        for (int i = 0; i < std::min(n, 3); ++i)
            lista[static_cast<std::size_t>(i)]["fases"] =
                J::array({{{"esquema", "Ext"},
                           {"params", {{"ext_inatividade", 2}}},
                           {"num_figuras", 2},
                           {"figura_alvo", "Fixa"},
                           {"figura_fixa", "animais/gato.png"},
                           {"estimulos", {"animais/gato.png", "animais/cao.png"}},
                           {"posicoes_estimulos", {"sumiu/gato.png", "animais/cao.png"}}}});
    }
    ger::_salvar(ger::_caminho("aula"), lista);
    app->sessao()["perfil"] = std::getenv("VT_PERFIL") ? std::getenv("VT_PERFIL") : "professor";
    app->sessao()["ambiente"] = "aula";
    app->sessao()["eh_responsavel"] = false;
    app->navegar("experimentos");
    vt_app_teste::esperar_ate([&] { return std::filesystem::exists(flag); }, std::chrono::seconds(300));
    vt_app_teste::fechar_app_de_teste();
}
