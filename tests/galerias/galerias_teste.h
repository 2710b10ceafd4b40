/*
 * Each struct here wraps a raw pointer to a live panel and forwards to its underscore-named
 * members, holding no state of its own. A test calls ver() on a panel, and the pointer's type
 * picks the matching wrapper. Reads return references into the panel and actions run its own
 * methods, so an action's effect shows in the next read. For the grid, the tests let the event
 * loop run between the two, because thumbnails come back from worker threads.
 */
#pragma once
// What the galleries' tests (and the editor's, its benchmark and the staff
// screenshots) read and drive of the two gallery panels beyond their public
// interface: the grid's cells and thumbnails, and what a click on a folder,
// a picture, a text or one of their buttons runs.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "telas/galerias/galeria_estimulos.h"
#include "telas/galerias/galeria_instrucoes.h"

namespace veltramond::telas::galerias {

struct GaleriaEstimulosTeste {
    // Not owned and dereferenced without a check: it must be non-null and outlive the wrapper. A
    // const method here still changes the gallery, since const covers only the pointer.
    GaleriaEstimulos* g;

    // ---- the grid as drawn -----------------------------------------------
    auto& tam_faixa() const { return g->_tam_faixa; }
    // The live container, not a copy. Going from a folder of 30 pictures to one of 5 shrinks it to
    // 5 entries, so look entries up again after a change.
    auto& cell_cache() const { return g->_cell_cache; }
    auto& botoes_thumb() const { return g->_botoes_thumb; }
    auto& thumbs_na_tela() const { return g->_thumbs_na_tela; }
    auto& tam_celula() const { return g->_tam_celula; }
    auto& grade_figuras() const { return g->_grade_figuras; }
    auto& ao_fim_importacao() const { return g->_ao_fim_importacao; }
    std::optional<int> numero_estimulo(const std::string& caminho) const { return g->_numero_estimulo(caminho); }
    // Cells drawn, and every thumbnail they and the strip asked for decoded and set.
    bool miniaturas_mostradas() const
    {
        // The first test matters before any cell is drawn, when nothing pending would otherwise
        // pass for finished. It also means a grid without cells never reports true.
        return !g->_botoes_thumb.empty() && g->_thumbs_pedidos.empty() && g->_chegadas.empty() &&
               g->_faixa_pendente.empty();
    }

    // ---- what a click runs -------------------------------------------------
    void selecionar_subpasta(const std::string& nome) const { g->_selecionar_subpasta(nome); }
    // Set COLS_GRID before calling this: 30 pictures in 7 columns then take (30 + 7 - 1) / 7 = 5
    // rows.
    void atualizar_galeria() const { g->_atualizar_galeria(); }
    // Unlike the plain refresh, this has the thumbnails decoded again: the grid test counts 40
    // reads for 40 pictures.
    void atualizar_forcado() const { g->_atualizar_forcado(); }
    void toggle(const std::string& caminho) const { g->_toggle(caminho); }
    bool fazer_mover(const std::string& caminho, const std::string& destino_sub) const
    {
        return g->_fazer_mover(caminho, destino_sub);
    }
    void excluir_figura(const std::string& caminho) const { g->_excluir_figura(caminho); }
    void restaurar_figura(const std::string& caminho) const { g->_restaurar_figura(caminho); }
    void excluir_permanente(const std::string& caminho) const { g->_excluir_permanente(caminho); }
    void converter_e_importar(const std::vector<std::string>& arquivos) const { g->_converter_e_importar(arquivos); }
};

struct TelaGaleriaEstimulosTeste {
    TelaGaleriaEstimulos* j;

    GaleriaEstimulos* galeria() const { return j->_galeria; }
    void confirmar() const { j->_confirmar(); }
};

struct GaleriaInstrucoesTeste {
    GaleriaInstrucoes* g;

    auto& texto_atual() const { return g->_texto_atual; }
    auto& lbl_previa() const { return g->_lbl_previa; }

    void selecionar_subpasta(const std::string& nome) const { g->_selecionar_subpasta(nome); }
    bool usar(const std::filesystem::path& caminho) const { return g->_usar(caminho); }
    // The default belongs to this wrapper, which always passes the value on explicitly.
    bool excluir(const std::filesystem::path& caminho, bool perguntar = true) const
    {
        return g->_excluir(caminho, perguntar);
    }
    bool excluir_permanente(const std::filesystem::path& caminho, bool perguntar = true) const
    {
        return g->_excluir_permanente(caminho, perguntar);
    }
    void abrir_editor_texto() const { g->_abrir_editor_texto(); }
    void nova_instrucao() const { g->_nova_instrucao(); }
    std::optional<std::filesystem::path> criar_instrucao(const std::string& digitado) const
    {
        return g->_criar_instrucao(digitado);
    }
    void editar(const std::filesystem::path& caminho) const { g->_editar(caminho); }
    bool salvar_edicao(const std::filesystem::path& caminho, const QString& texto) const
    {
        return g->_salvar_edicao(caminho, texto);
    }
};

// Argument-dependent lookup finds these overloads, so tests outside the namespace can write
// ver(&g) unqualified.
inline GaleriaEstimulosTeste ver(GaleriaEstimulos* g) { return GaleriaEstimulosTeste{g}; }
inline TelaGaleriaEstimulosTeste ver(TelaGaleriaEstimulos* j) { return TelaGaleriaEstimulosTeste{j}; }
inline GaleriaInstrucoesTeste ver(GaleriaInstrucoes* g) { return GaleriaInstrucoesTeste{g}; }

}  // namespace veltramond::telas::galerias
