/*
 * Provides two frames that take the editor's saved content and give it back, ignoring the size,
 * folder and callback arguments. The instruction text sits in an editable box and is read at the
 * moment of the call, so typed changes count. The stimulus list has no controls and returns as it
 * came in.
 */
#pragma once
// Scaffold until the galleries land: the least that lets the screen build.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QFrame>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace veltramond::telas::editor {

class GaleriaInstrucoes : public QFrame {
public:
    GaleriaInstrucoes(QWidget* parent, const std::string& texto_salvo, std::optional<std::filesystem::path> pasta,
                      int font_label, int font_ajuda, int btn_h, int sh)
        : QFrame(parent)
    {
        (void)pasta;
        (void)font_label;
        (void)font_ajuda;
        (void)btn_h;
        (void)sh;
        auto* l = new QVBoxLayout(this);
        // The frame is the parent, so Qt deletes the box with it and `_txt` is valid for as long
        // as the frame lives.
        _txt = new QPlainTextEdit(this);
        _txt->setPlainText(QString::fromStdString(texto_salvo));
        l->addWidget(_txt);
    }
    // Trimming removes outer blanks and line breaks only, so a box holding nothing but spaces
    // gives an empty string.
    std::string get_texto() const { return _txt->toPlainText().trimmed().toStdString(); }
    QPlainTextEdit* _txt;
};

class GaleriaEstimulos : public QFrame {
public:
    // `on_change` is dropped, so the editor hears of no change from this frame.
    GaleriaEstimulos(QWidget* parent, std::vector<std::string> estimulos_salvos, int font_label, int font_ajuda,
                     int btn_h, int sh, int sw, bool mostrar_faixa,
                     std::function<void(const std::vector<std::string>&)> on_change)
        : QFrame(parent), _sel(std::move(estimulos_salvos))
    {
        (void)font_label;
        (void)font_ajuda;
        (void)btn_h;
        (void)sh;
        (void)sw;
        (void)mostrar_faixa;
        (void)on_change;
    }
    std::vector<std::string> get_estimulos() const { return _sel; }
    std::vector<std::string> _sel;
};

}  // namespace veltramond::telas::editor
