#pragma once
// A stand-in for the editor screen: a phase list, the open form, and an
// overlay that waits for the test to confirm or cancel.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QPointer>
#include <nlohmann/json.hpp>

#include "telas/editor/fase_frame.h"
#include "telas/galerias/modulo.h"

namespace vt_teste {

using json = nlohmann::ordered_json;

class EditorFalso : public veltramond::telas::editor::EditorFases {
public:
    veltramond::telas::editor::MedidasEditor m;
    json fases = json::array();
    QPointer<veltramond::telas::editor::FaseFrame> forma;
    std::vector<std::string> esquemas_rc;
    // The open overlay: what it was given and how to confirm it.
    std::optional<std::vector<std::string>> overlay_selecao;
    std::function<void(const std::vector<std::string>&)> overlay_confirmar;

    veltramond::telas::editor::MedidasEditor medidas() const override { return m; }
    int num_fases() const override { return static_cast<int>(fases.size()); }
    const json* fase_em(int idx) const override
    {
        if (idx < 0 || idx >= num_fases()) return nullptr;
        return &fases[static_cast<std::size_t>(idx)];
    }
    veltramond::telas::editor::FaseFrame* frame_fase_atual() const override { return forma.data(); }
    void rc_ao_mudar_esquema(const std::string& esquema) override { esquemas_rc.push_back(esquema); }
    void abrir_galeria_overlay(const std::vector<std::string>& selecao,
                               std::function<void(const std::vector<std::string>&)> ao_confirmar,
                               QWidget* = nullptr) override
    {
        overlay_selecao = selecao;
        overlay_confirmar = std::move(ao_confirmar);
    }
    // Confirm closes the overlay first, then calls back once.
    void confirmar(const std::vector<std::string>& sel)
    {
        auto cb = std::move(overlay_confirmar);
        overlay_selecao.reset();
        overlay_confirmar = nullptr;
        if (cb) cb(sel);
    }
    void cancelar()
    {
        overlay_selecao.reset();
        overlay_confirmar = nullptr;
    }
};

// A small picture in the managed picture folder (sub-folder allowed); its full path.
inline std::string figura(const std::string& relativo, QColor cor = Qt::darkCyan, QSize tam = QSize(60, 40))
{
    const std::filesystem::path p = veltramond::telas::galerias::PASTA_FIGURAS() / relativo;
    std::filesystem::create_directories(p.parent_path());
    QImage img(tam, QImage::Format_RGB32);
    img.fill(cor);
    img.save(QString::fromStdString(p.string()));
    return p.string();
}

}  // namespace vt_teste
