// Opening a stored experiment in the editor and saving it at once changes
// nothing it holds: one experiment of ten phases, one per schedule with
// parameters, where every field a phase keeps and every experiment-level
// text is set away from what a new experiment would get.
#include <map>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "tela_ed.h"

namespace {

using namespace vt_editor_teste;

struct FaseIdaVolta {
    const char* esquema;
    J params;
    int n_segundos, x_segundos;
    const char* criterio_reforcos;
    const char* criterio_tempo_min;
    const char* figura_alvo;
    const char* figura_fixa;
    const char* modo_posicao;
    std::map<int, const char*> celulas;  // cell -> picture
    const char* tipo_entre_fases;
    const char* texto_entre_fases;
    J reforco_condicionado;
};

J rc(bool espiral, bool som, std::vector<int> sons, bool brilho, bool mais1)
{
    return {{"espiral", espiral}, {"som", som}, {"sons", sons}, {"brilho", brilho}, {"mais1", mais1}};
}

// Form defaults this table stays away from: display 10 s, blank 3 s,
// criteria "25" and "5", target "Sorteada", positions "Sorteada", no text
// between phases, every aspect on with sounds 1, 4 and 8 (all off in EXT),
// and the parameters each schedule proposes.
const std::vector<FaseIdaVolta>& tabela()
{
    static const std::vector<FaseIdaVolta> t = {
        {"LAG",
         {{"lag_n", "5"}},
         90,
         7,
         "12",
         "3",
         "Fixa",
         "c.png",
         "Fixa",
         {{4, "c.png"}, {8, "a.png"}},
         "Só texto",
         "Fim da primeira fase.\nRespire fundo.",
         rc(false, true, {9, 3}, true, false)},
        {"FR",
         {{"fr_valor", "7"}},
         45,
         0,
         "",
         "2",
         "Fixa",
         "b.png",
         "Fixa",
         {{2, "b.png"}, {6, "a.png"}},
         "Texto + caixa de resposta",
         "Qual figura apareceu mais?",
         rc(true, false, {15}, false, true)},
        {"VR",
         {{"vr_media", "6"}, {"vr_lista", "2,4,6,8,10"}, {"vr_amplitude", "4"}},
         30,
         15,
         "20",
         "4",
         "Manter da fase anterior",
         "",
         "Sorteada",
         {{0, "a.png"}, {1, "b.png"}, {2, "c.png"}},
         "Só texto",
         "Pausa.",
         rc(false, true, {2}, false, false)},
        {"FI",
         {{"fi_segundos", "9"}},
         20,
         5,
         "8",
         "1",
         "Fixa",
         "a.png",
         "Fixa",
         {{0, "a.png"}, {8, "c.png"}},
         "Texto + caixa de resposta",
         "O que mudou?",
         rc(true, true, {7, 12, 1}, false, false)},
        {"VI",
         {{"vi_media", "8"}, {"vi_lista", " 6, 8,,10"}, {"vi_amplitude", "3"}},
         61,
         2,
         "5",
         "2",
         "Manter da fase anterior",
         "",
         "Fixa",
         {{1, "c.png"}, {3, "a.png"}, {5, "b.png"}},
         "Só texto",
         "Quase lá.",
         rc(false, false, {6}, true, true)},
        {"FT",
         {{"ft_segundos", "11"}},
         15,
         1,
         "4",
         "6",
         "Fixa",
         "c.png",
         "Sorteada",
         {{0, "c.png"}},
         "Só texto",
         "Observe.",
         rc(true, true, {13}, true, false)},
        {"VT",
         {{"vt_media", "12"}, {"vt_lista", "10,12,14"}, {"vt_amplitude", "0"}},
         12,
         12,
         "3",
         "1",
         "Fixa",
         "b.png",
         "Fixa",
         {{7, "b.png"}},
         "Texto + caixa de resposta",
         "Conte o que viu.",
         rc(false, true, {10, 5}, true, true)},
        {"DRL",
         {{"drl_segundos", "6"}},
         100,
         20,
         "9",
         "2",
         "Fixa",
         "a.png",
         "Fixa",
         {{0, "a.png"}, {4, "b.png"}},
         "Só texto",
         "Devagar.",
         rc(true, false, {}, false, true)},
        {"DRH",
         {{"drh_janela", "8"}, {"drh_respostas", "5"}},
         40,
         4,
         "15",
         "7",
         "Manter da fase anterior",
         "",
         "Fixa",
         {{2, "a.png"}, {5, "b.png"}, {6, "c.png"}},
         "Só texto",
         "Depressa.",
         rc(false, true, {14}, true, false)},
        // Target and reinforcement criterion hidden under EXT, kept as held.
        {"EXT",
         {{"ext_inatividade", "7"}, {"ext_reforco_condicionado", true}},
         25,
         6,
         "",
         "",
         "Fixa",
         "a.png",
         "Fixa",
         {{3, "a.png"}},
         "Texto + caixa de resposta",
         "Fim.",
         rc(true, true, {4, 11}, true, true)},
    };
    return t;
}

// A phase record as the editor writes it, its keys in their stored order.
J registro_da_fase(const FaseIdaVolta& f)
{
    J estimulos = J::array(), posicoes = J::array();
    for (int c = 0; c < 9; ++c) {
        const auto it = f.celulas.find(c);
        if (it == f.celulas.end()) {
            posicoes.push_back(nullptr);
        } else {
            posicoes.push_back((ger::PASTA_FIGURAS() / it->second).string());
            estimulos.push_back((ger::PASTA_FIGURAS() / it->second).string());
        }
    }
    return {{"esquema", f.esquema},
            {"n_segundos", f.n_segundos},
            {"x_segundos", f.x_segundos},
            {"criterio_reforcos", f.criterio_reforcos},
            {"criterio_tempo_min", f.criterio_tempo_min},
            {"figura_alvo", f.figura_alvo},
            {"figura_fixa", f.figura_fixa},
            {"pasta_figuras", ger::PASTA_FIGURAS().string()},
            {"estimulos", estimulos},
            {"num_figuras", estimulos.size()},
            {"posicoes_estimulos", posicoes},
            {"modo_posicao", f.modo_posicao},
            {"params", f.params},
            {"tipo_entre_fases", f.tipo_entre_fases},
            {"texto_entre_fases", f.texto_entre_fases},
            {"reforco_condicionado", f.reforco_condicionado}};
}

std::vector<std::string> chaves(const J& obj)
{
    std::vector<std::string> r;
    for (auto it = obj.begin(); it != obj.end(); ++it) r.push_back(it.key());
    return r;
}

TEST_F(TelaEd, AbrirESalvarSemMudarDevolveCadaCampoComoEstava)
{
    // The Responsible Professor edits a locked experiment: the lock is one
    // more stored key the save must leave alone.
    app->sessao()["eh_responsavel"] = true;
    J exp = ger::criar("aula", "Ida e volta");
    exp["nome_exibido"] = "Dez esquemas";
    exp["descricao"] = "Sobre o experimento.\nSegunda linha, com vírgula.";
    exp["instrucoes"] = "Clique nas figuras.\nBoa sorte!";
    exp["registro"] = {{"frequencia", "absoluta"}, {"por_minuto", true}};
    exp["fases"] = J::array();
    for (const auto& f : tabela()) exp["fases"].push_back(registro_da_fase(f));
    // Totals as the editor computes them from these phases: EXT has no time
    // criterion and FR no reinforcement criterion.
    exp["tempo_total_min"] = 28;
    exp["tempo_total_indefinido"] = true;
    exp["reforcos_total"] = 76;
    exp["reforcos_indefinido"] = true;
    exp["disponivel"] = false;
    exp["travado"] = true;
    ger::salvar("aula", exp);
    ASSERT_FALSE(ger::listar("aula").empty());
    const J antes = ger::listar("aula")[0];
    ASSERT_EQ(antes["fases"].size(), tabela().size());

    auto* tela = abrir(antes);
    ASSERT_TRUE(tela);
    ASSERT_FALSE(ver(tela).somente_leitura());
    EXPECT_EQ(tela->entry_nome_exibido->text(), QStringLiteral("Dez esquemas"));
    // Every phase goes through its form, tabs and grid once (the last one
    // left open), and the Overview reads them all: what they write back is
    // what is compared.
    for (int i = 1; i < static_cast<int>(tabela().size()); ++i) ver(tela).mudar_para_fase(i);
    ver(tela).tabs()->setCurrentWidget(ver(tela).aba("editor.aba_visao_geral"));
    ver(tela).salvar();
    ASSERT_FALSE(ver(tela).box_erro_visivel()) << ver(tela).box_erro()->toPlainText().toStdString();
    ASSERT_TRUE(dialogos_.empty()) << dialogos_[0];
    const auto lista = ger::listar("aula");
    ASSERT_EQ(lista.size(), 1u);
    const J& depois = lista[0];

    // Experiment level: everything but the store's own stamp.
    EXPECT_EQ(chaves(depois), chaves(antes));
    for (auto it = antes.begin(); it != antes.end(); ++it) {
        if (it.key() == "modificado_em" || it.key() == "fases") continue;
        EXPECT_EQ(depois.value(it.key(), J()), it.value()) << "key " << it.key();
    }
    EXPECT_NE(depois["modificado_em"], nullptr);
    // Phase level: the same keys in the same order, each value unchanged.
    ASSERT_EQ(depois["fases"].size(), antes["fases"].size());
    for (std::size_t i = 0; i < tabela().size(); ++i) {
        const J& a = antes["fases"][i];
        const J& d = depois["fases"][i];
        EXPECT_EQ(chaves(d), chaves(a)) << "phase " << i + 1 << " (" << tabela()[i].esquema << ")";
        for (auto it = a.begin(); it != a.end(); ++it)
            EXPECT_EQ(d.value(it.key(), J()), it.value())
                << "phase " << i + 1 << " (" << tabela()[i].esquema << ") key " << it.key();
    }
}

}  // namespace
