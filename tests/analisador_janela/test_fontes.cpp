// The analysis program's fonts in the program's folder as built: the loader
// finds every font the run-time list puts there (the installation copies
// that list as it is; tests/instalacao checks the installed copy with
// conferir_fontes).
#include "janela/fontes.h"

#include "suporte/pasta_temporaria.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QStringList>

#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The run-time list's fonts, relative to bin/.
std::vector<std::string> fontes_do_manifesto()
{
    std::ifstream in(vt_teste::pasta_bin().parent_path() / "arquivos_de_execucao.txt");
    std::vector<std::string> r;
    for (std::string linha; std::getline(in, linha);)
        if (linha.ends_with(".otf") || linha.ends_with(".ttf")) r.push_back(linha);
    return r;
}

int fontes_no_manifesto() { return static_cast<int>(fontes_do_manifesto().size()); }

TEST(FontesDoAnalisador, AchadasNaPastaDoProgramaComoConstruida)
{
    const int esperadas = fontes_no_manifesto();
    ASSERT_GT(esperadas, 0) << "the run-time list names no font";
    // A folder without the font folder adds nothing (and does not fail).
    EXPECT_EQ(analisador::janela::carregar_fontes(QString::fromStdString(vt_teste::nova_pasta("sem_fontes").string())),
              0);
    EXPECT_EQ(analisador::janela::carregar_fontes(QString::fromStdString(vt_teste::pasta_bin().string())), esperadas);
    // The serif of the chart titles comes only from the program's folder
    // (no system package has it), so it names the folder that was read.
    if (fs::exists(vt_teste::pasta_fontes() / "SourceSerif4-Regular.otf")) {
        EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Source Serif 4")));
    }
}

// The tests measure texts with the fonts of the folder the run-time list fills.
TEST(FontesDoAnalisador, PastaDosTestesEADaListaDeExecucao)
{
    const auto fontes = fontes_do_manifesto();
    ASSERT_FALSE(fontes.empty());
    for (const auto& linha : fontes) {
        const fs::path fonte = vt_teste::pasta_bin() / linha;
        EXPECT_EQ(fonte.parent_path(), vt_teste::pasta_fontes()) << linha;
        EXPECT_TRUE(fs::exists(fonte)) << linha;
    }
}

}  // namespace
