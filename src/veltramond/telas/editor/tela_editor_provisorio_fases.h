/*
 * Provides three bare frames with the constructors and calls the editor needs, ignoring most of
 * what they are given. FaseFrame is the one that keeps data: it shows its phase record as JSON
 * text and hands the record back when collected. The list and the grid accept every call without
 * effect, and the list drops its callbacks, so no selection, move or removal comes from it.
 */
#pragma once
// Scaffold until the phase widgets land: the least that lets the screen build.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

namespace veltramond::telas::editor {

class TelaEditor;

class FaseFrame : public QFrame {
public:
    // Keeps its own copy of the record, so later changes to the caller's `dados` do not show here.
    FaseFrame(QWidget* parent, int indice, const nlohmann::ordered_json& dados, TelaEditor* editor)
        : QFrame(parent), _dados(dados)
    {
        (void)indice;
        (void)editor;
        auto* l = new QVBoxLayout(this);
        l->addWidget(new QLabel(QString::fromStdString(dados.dump()), this));
    }
    nlohmann::ordered_json coletar() const
    {
        // Works on a copy, so repeated collection gives the same result and `_dados` stays as
        // received. CRF is filled in only when the key is absent; a null value is kept.
        auto r = _dados;
        if (!r.contains("esquema")) r["esquema"] = "CRF";
        return r;
    }
    nlohmann::ordered_json _dados;
};

class _ListaFases : public QFrame {
public:
    _ListaFases(QWidget* master, int font_ajuda, std::function<void(int)> ao_selecionar,
                std::function<void(int, int)> ao_mover, std::function<void(int)> ao_remover,
                std::function<void()> ao_rolar = {})
        : QFrame(master)
    {
        (void)font_ajuda;
        (void)ao_selecionar;
        (void)ao_mover;
        (void)ao_remover;
        (void)ao_rolar;
    }
    void repopular(const nlohmann::ordered_json& fases, int sel)
    {
        (void)fases;
        (void)sel;
    }
    void marcar(std::optional<int> idx) { (void)idx; }
    // Always empty, so a caller must cope with a row that has no position on screen.
    std::optional<std::pair<int, int>> faixa_na_tela(int idx) const
    {
        (void)idx;
        return std::nullopt;
    }
    void largura_barra(int px) { (void)px; }
};

class MiniGrade3x3 : public QFrame {
public:
    MiniGrade3x3(QWidget* parent, TelaEditor* editor, std::vector<std::string> estimulos, int sh, int sw,
                 bool preview_only, std::optional<int> cell_px)
        : QFrame(parent)
    {
        (void)editor;
        (void)estimulos;
        (void)sh;
        (void)sw;
        (void)preview_only;
        (void)cell_px;
    }
    void _atualizar_preview(const std::vector<std::string>& e) { (void)e; }
};

}  // namespace veltramond::telas::editor
