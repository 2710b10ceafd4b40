#pragma once
// The text gallery: the text files of a managed folder (instructions, or the
// texts between phases) with sub-folders, import and trash, and the text in
// use, at most 25 lines, that the editor stores with the experiment.

#include <optional>
#include <string>
#include <vector>

#include <QFrame>

#include "telas/galerias/nucleo.h"

class QLabel;

namespace veltramond::telas::galerias {

class CorpoGaleria;

class GaleriaInstrucoes : public QFrame {
    Q_OBJECT
public:
    static constexpr const char* LIXEIRA = "_lixeira";
    static constexpr int _LIMITE_LINHAS = LIMITE_LINHAS;

    explicit GaleriaInstrucoes(QWidget* parent, const std::string& texto_salvo = {}, const std::string& pasta = {},
                               int font_label = 13, int font_ajuda = 11, int btn_h = 36, int sh = 768);

    // The text in use, white space stripped at both ends.
    std::string get_texto() const;

private:
    friend struct GaleriaInstrucoesTeste;  // the galleries' and the editor's tests

    fs::path _pasta_raiz;
    std::string _subpasta_atual;
    std::string _erro_pasta;
    std::string _texto_atual;
    int _alt_lista = 0;
    int _btn_barra_h = 0;
    int _sidebar_w = 0;

    fs::path _pasta_atual() const;
    std::vector<std::string> _listar_subpastas() const;
    std::vector<std::string> _arquivos_pasta() const;
    fs::path _caminho_completo(const std::string& arquivo) const;
    void _atualizar_lista();
    void _selecionar_subpasta(const std::string& nome);
    bool _criar_subpasta(const std::string& digitado);
    void _nova_subpasta();
    bool _somente_leitura_pasta();
    void _atualizar_previa();
    std::string _preview(const fs::path& caminho) const;
    // Takes the file's text into use; refused (with a warning) when the file
    // cannot be read, so an unreadable file never empties the text in use.
    bool _usar(const fs::path& caminho);
    void _importar();
    // Copies the files into the current folder, skipping taken names; the
    // names not copied, with why.
    std::vector<std::pair<std::string, std::string>> _copiar_para_atual(const std::vector<fs::path>& arquivos);
    bool _excluir(const fs::path& caminho, bool perguntar = true);
    bool _restaurar(const fs::path& caminho);
    bool _excluir_permanente(const fs::path& caminho, bool perguntar = true);
    void _abrir_editor_texto();
    void _nova_instrucao();
    // The file the new-text dialog names (created empty when missing).
    std::optional<fs::path> _criar_instrucao(const std::string& digitado);
    void _editar(const fs::path& caminho);
    // Saves the editor's text; false when it was not written.
    bool _salvar_edicao(const fs::path& caminho, const QString& texto);
    QLabel* _lbl_previa = nullptr;

    void _construir();
    void _atualizar_sidebar();

    int _font_label = 13;
    int _font_ajuda = 11;
    int _btn_h = 36;
    int _sh = 768;
    CorpoGaleria* _corpo = nullptr;  // the folder column and the file list
};

}  // namespace veltramond::telas::galerias
