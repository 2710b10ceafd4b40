#pragma once
// What the phase widgets' tests (and the editor screen's) read and drive of
// the phase form, the stimulus grid and the phase list beyond their public
// interface: the form's inner sections and fields, and what a click, a right
// click or a wheel turn runs on the grid and the list.
#include <memory>
#include <optional>
#include <vector>

#include "telas/editor/fase_frame.h"
#include "telas/editor/lista_fases.h"
#include "telas/editor/mini_grade.h"

namespace veltramond::telas::editor {

struct FaseFrameTeste {
    FaseFrame* f;

    auto& frame_params() const { return f->_frame_params; }
    auto& col_ref() const { return f->_col_ref; }
    auto& sec_figura_alvo() const { return f->_sec_figura_alvo; }
    auto& opt_figura_fixa() const { return f->_opt_figura_fixa; }
    auto& lbl_thumb_fixa() const { return f->_lbl_thumb_fixa; }
    auto& ts() const { return f->_ts; }
    auto& params_entradas() const { return f->_params_entradas; }
    auto& opt_param_menu() const { return f->_opt_param_menu; }
    auto& chk_sem_inatividade() const { return f->_chk_sem_inatividade; }
    void copiar_estimulos_fase_anterior() const { f->_copiar_estimulos_fase_anterior(); }
};

struct MiniGradeTeste {
    MiniGrade3x3* g;

    void clicar(int n) const { g->_clicar(n); }
    void limpar_celula(int n) const { g->_limpar_celula(n); }
    void atualizar_celulas(const std::optional<std::vector<int>>& somente = std::nullopt) const
    {
        g->_atualizar_celulas(somente);
    }
    int cell_size() const { return g->_cell_size(); }
};

struct ListaFasesTeste {
    _ListaFases* l;

    bool ao_roda(int delta) const { return l->_ao_roda(delta); }
};

inline FaseFrameTeste ver(FaseFrame* f) { return FaseFrameTeste{f}; }
inline MiniGradeTeste ver(MiniGrade3x3* g) { return MiniGradeTeste{g}; }
inline ListaFasesTeste ver(_ListaFases* l) { return ListaFasesTeste{l}; }
template <class W>
auto ver(const std::unique_ptr<W>& w)
{
    return ver(w.get());
}

}  // namespace veltramond::telas::editor
