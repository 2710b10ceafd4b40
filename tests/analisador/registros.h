#pragma once

// Small builders for analyzer tests: records by hand and session CSV texts
// in the main program's layout.

#include "core/dados.h"

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace va_teste {

using analisador::core::DadosParticipante;

// A record of ticks 1..n seconds (or the given times) with the given phases
// and cumulative clicks per figure.
inline DadosParticipante registro(std::vector<std::int64_t> fases,
                                  std::vector<std::pair<std::string, std::vector<std::int64_t>>> cliques,
                                  std::vector<std::int64_t> tempo = {})
{
    DadosParticipante d;
    d.titulo = "Teste";
    d.participante = "Ana";
    if (tempo.empty())
        for (std::size_t i = 0; i < fases.size(); ++i) tempo.push_back(static_cast<std::int64_t>(i + 1));
    d.tempo_s = tempo;
    d.fases = fases;
    for (auto& [nome, serie] : cliques) {
        d.figuras.push_back(nome);
        d.cliques[nome] = serie;
    }
    d.lag_apresentado.assign(fases.size(), std::nullopt);
    d.u_imprevisibilidade.assign(fases.size(), std::nullopt);
    return d;
}

// Session CSV text: metadata rows, phase table, data title, header and rows.
struct Csv {
    std::string texto = "\xEF\xBB\xBF";
    Csv& linha(const std::string& l)
    {
        texto += l + "\r\n";
        return *this;
    }
    Csv& meta(const std::string& tipo = "acumulada")
    {
        return linha("Titulo,Exp").linha("Participante,Bia").linha("Data,01/12/2026").linha("Tipo_de_registro," + tipo);
    }
    Csv& fases(std::initializer_list<std::string> linhas_fase)
    {
        linha(",Fase,Esquema,Parametro_esquema");
        for (const auto& l : linhas_fase) linha(l);
        return linha("");
    }
    // Three figures and six padding columns, as the main program writes them.
    Csv& cabecalho()
    {
        linha("Respostas durante exibicao das figuras");
        return linha(
            "Tempo_em_segundos,Fase,Cliques_A.jpg,Cliques_B.png,Cliques_C,Cliques_fig4,Cliques_fig5,"
            "Cliques_fig6,Cliques_fig7,Cliques_fig8,Cliques_fig9,Pontos,Progresso,Reforco_condicionado,"
            "Quantidade_Figuras,Figura_alvo,LAG_apresentado,LAG_apresentado_acumulado,U_imprevisibilidade");
    }
    // One data row: time, phase, three clicks, points, conditioned reinforcement, LAG and U cells.
    Csv& dado(const std::string& t, const std::string& f, const std::string& a, const std::string& b,
              const std::string& c, const std::string& ref = "Nao", const std::string& lag = "1",
              const std::string& u = "", const std::string& pontos = "0", const std::string& qtd = "3")
    {
        return linha(t + "," + f + "," + a + "," + b + "," + c + ",0,0,0,0,0,0," + pontos + ",x," + ref + "," + qtd +
                     ",—," + lag + ",0," + u);
    }
};

inline std::filesystem::path gravar(const std::filesystem::path& caminho, const std::string& bytes)
{
    std::filesystem::create_directories(caminho.parent_path());
    std::ofstream f(caminho, std::ios::binary);
    f << bytes;
    return caminho;
}

inline std::string ler(const std::filesystem::path& caminho)
{
    std::ifstream f(caminho, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// U cells may read NaN ("nan"): the same bits are the same value here.
inline bool mesmos_u(const std::vector<std::optional<double>>& a, const std::vector<std::optional<double>>& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].has_value() != b[i].has_value() ||
            (a[i] && std::bit_cast<std::uint64_t>(*a[i]) != std::bit_cast<std::uint64_t>(*b[i])))
            return false;
    return true;
}

}  // namespace va_teste
