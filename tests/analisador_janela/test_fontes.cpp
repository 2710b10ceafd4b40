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

namespace {

namespace fs = std::filesystem;

int fontes_no_manifesto()
{
    std::ifstream in(vt_teste::pasta_bin().parent_path() / "arquivos_de_execucao.txt");
    int n = 0;
    for (std::string linha; std::getline(in, linha);)
        if (linha.ends_with(".otf") || linha.ends_with(".ttf"))
            ++n;
    return n;
}

TEST(FontesDoAnalisador, AchadasNaPastaDoProgramaComoConstruida)
{
    const int esperadas = fontes_no_manifesto();
    ASSERT_GT(esperadas, 0) << "the run-time list names no font";
    // A folder without the font folder adds nothing (and does not fail).
    EXPECT_EQ(analisador::janela::carregar_fontes(QString::fromStdString(vt_teste::nova_pasta("sem_fontes").string())), 0);
    EXPECT_EQ(analisador::janela::carregar_fontes(QString::fromStdString(vt_teste::pasta_bin().string())), esperadas);
    // The serif of the chart titles comes only from the program's folder
    // (no system package has it), so it names the folder that was read.
    if (fs::exists(vt_teste::pasta_bin() / "dados" / "fontes" / "SourceSerif4-Regular.otf")) {
        EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Source Serif 4")));
    }
}

}  // namespace
