#pragma once
// The session history screen: past sessions of the institution's cloud
// history in one canvas table, narrowed by a filter bar, with a detail strip
// for the selected session, the download or e-mail of a subject's files (one
// subject or every filtered subject) and the export of the list. It only reads.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QDialog>
#include <QFrame>
#include <QPointer>
#include <nlohmann/json.hpp>

#include "telas/historico/tela_historico_nucleo.h"
#include "telas/comum/widgets_canvas_lista.h"
#include "telas/comum/widgets_dropdown.h"

class QComboBox;

class QGraphicsRectItem;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace veltramond::telas::comum {
class AppTelas;
}

namespace veltramond::telas::historico {

class _DialogoDownload;

// The table of sessions, all drawn on one canvas.
class _TabelaSessoes : public comum::utils::CanvasListaBase {
    Q_OBJECT
public:
    using Registro = historico::Linha;
    using LinhaTabela = std::pair<std::vector<std::string>, Registro>;

    _TabelaSessoes(QWidget* master, int sh, std::vector<int> col_px, std::function<void(const Registro&)> ao_selecionar,
                   std::function<void(const Registro&)> ao_baixar);

    void limpar();
    void repopular(std::vector<LinhaTabela> linhas);
    void destacar(int idx);

    // Row height, header height and the download glyph's box width.
    int lh() const;
    int hh() const;
    int icon_w() const;
    bool tem_dados() const { return _tem_dados; }
    // What an empty list says (why it is empty, where known).
    void definir_vazio(const QString& texto) { _vazio = texto; }

private:
    friend struct TelaHistoricoTeste;

    void _clicar_linha(int idx, const Registro& row);
    int _desenhar_conteudo(int w) override;
    // The item that runs the row's download, and a row's band.
    QGraphicsItem* _glifo(int idx) const;
    QColor _cor_faixa(int idx) const;

    int _sh;
    std::vector<int> _col_px;
    std::function<void(const Registro&)> _ao_selecionar;
    std::function<void(const Registro&)> _ao_baixar;
    std::optional<std::vector<LinhaTabela>> _linhas;
    QString _vazio;
    std::optional<int> _sel_idx;
    std::map<int, QGraphicsRectItem*> _rect_por_idx;
    std::map<int, QGraphicsItem*> _glifos;
    QFont _f_cab;
    QFont _f_row;
};

class TelaHistorico : public QFrame {
    Q_OBJECT
public:
    TelaHistorico(comum::AppTelas* app, const nlohmann::ordered_json& kwargs = nlohmann::ordered_json::object());
    ~TelaHistorico() override;

    // Seams (tests swap them): the history fetch, the native choosers, and
    // how a worker is started (a detached thread by default).
    static std::function<std::vector<nlohmann::json>(const std::string& inst, const std::string& machine_id,
                                                     const std::string& ambiente, int dias)>
        listar_fn;
    static std::function<std::string(QWidget* pai, const std::string& titulo)> escolher_pasta_fn;
    static std::function<std::string(QWidget* pai, const std::string& titulo)> salvar_arquivo_fn;
    static std::function<void(std::function<void()>)> executar_fn;
    // Whether this machine sends its session data to the cloud.
    static std::function<bool()> envio_ativo_fn;

    comum::AppTelas* app;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    friend struct TelaHistoricoTeste;
    // The download dialog runs its work through the screen's executors.
    friend class _DialogoDownload;

    void _criar_layout();
    // Runs a native chooser with the keyboard released by `janela` (or by the
    // main window), which is raised and activated again afterwards, also on
    // failure.
    std::string _dialogo(const std::function<std::string()>& fn, QWidget* janela = nullptr);

    // Loading and filtering.
    void _carregar();
    void _exibir_dados(const std::vector<historico::Linha>& rows);
    // A fetch that failed: the footer tells why, and no earlier row stays.
    void _falha_ao_carregar(const std::string& erro);
    void _aplicar_filtros();
    std::vector<int> _calc_col_widths() const;
    void _renderizar_linhas();

    void _mostrar_detalhe(const historico::Linha& row);
    void _baixar_individual(const historico::Linha& row);
    void _baixar_lote();
    void _exportar_csv();

    // Executors: workers on their own threads; they report through the main window.
    void _executar_dl_local(std::string inst, std::string sujeito, std::vector<nlohmann::json> itens,
                            std::string pasta);
    void _executar_dl_email(std::string inst, std::string sujeito, std::string nome_exp,
                            std::vector<nlohmann::json> itens, std::string dest, std::optional<std::string> pasta_local,
                            std::function<void(bool, std::string)> callback);
    void _executar_lote_local(std::string inst, historico::ResumoLote lote, std::string pasta);
    void _executar_lote_email(std::string inst, historico::ResumoLote lote, std::string dest,
                              std::optional<std::string> pasta_local, std::function<void(bool, std::string)> callback);

    // What the empty list says on this machine: without an institution the
    // list holds only this computer's sessions sent to the cloud, so an
    // empty list says that, and whether sending is off.
    std::string _chave_lista_vazia() const;

    int _sh = 0;
    int _sw = 0;
    std::string _perfil;
    nlohmann::json _vinculo;
    std::vector<historico::Linha> _dados;
    std::vector<historico::Linha> _dados_filtrados;
    QPointer<QFrame> _painel_detalhe;
    comum::utils::VarTexto* _var_ambiente = nullptr;
    comum::utils::VarTexto* _var_maquina = nullptr;
    comum::utils::VarTexto* _var_periodo = nullptr;
    comum::utils::VarTexto* _var_exp = nullptr;
    comum::utils::VarTexto* _var_sujeito = nullptr;
    QComboBox* _opt_maquina = nullptr;
    QComboBox* _opt_exp = nullptr;
    comum::utils::DropdownI18n* _opt_ambiente = nullptr;
    comum::utils::DropdownI18n* _opt_periodo = nullptr;
    QLineEdit* _entry_sujeito = nullptr;
    _TabelaSessoes* _tabela = nullptr;
    QLabel* _lbl_rodape = nullptr;
    QLabel* _lbl_aviso = nullptr;
    QPointer<_DialogoDownload> _dialogo_aberto;  // the last download dialog opened

    std::string _instituicao() const;
    static std::string _label_maquina(const historico::Linha& row) { return historico::label_maquina(row); }

    void _preencher_opcoes(QComboBox* combo, comum::utils::VarTexto* var, const std::vector<std::string>& valores);
    QVBoxLayout* _layout = nullptr;
    unsigned _geracao = 0;  // a later fetch supersedes an earlier answer
};

// The download dialog of one subject's session files or of a batch.
class _DialogoDownload : public QDialog {
    Q_OBJECT
public:
    enum class Tipo { individual, lote };
    _DialogoDownload(TelaHistorico* tela, Tipo tipo, const std::string& titulo, int w, int h, int h_email);

    TelaHistorico* tela;
    Tipo tipo;
    std::string inst;
    // One subject:
    historico::Linha row;
    std::string sujeito;
    std::string nome_exp;
    std::vector<nlohmann::json> itens;
    // Batch:
    historico::ResumoLote lote;

    int w_dlg, h_dlg, h_email, btn_w;
    bool apenas_email = true;
    bool fechavel = true;

protected:
    void closeEvent(QCloseEvent* ev) override;

private:
    friend struct TelaHistoricoTeste;
    // The screen opens the dialog, fills it and shows its choices.
    friend class TelaHistorico;

    void _fechar();
    void _mostrar(const std::vector<nlohmann::json>& itens);
    void _mostrar_escolhas();
    void _local();
    void _mostrar_email_form(bool apenas_email);
    void _confirmar();
    void _fim(bool ok, const std::string& erro = {});

    QLabel* _msg = nullptr;
    QFrame* _frame_btns = nullptr;
    QVBoxLayout* _lay_btns = nullptr;
    QLineEdit* _entry = nullptr;
    QLabel* _status = nullptr;

    void _limpar_botoes();
    QWidget* _botao(const char* chave, const char* cor, const char* hover, std::function<void()> acao, int acima,
                    int abaixo);
};

}  // namespace veltramond::telas::historico
