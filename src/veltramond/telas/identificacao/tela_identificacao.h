#pragma once
// The identification screen: the participant types the fictitious name the
// session is recorded under. Name rules and recent names live in
// dados/nomes_participante.h; this screen shows their verdicts,
// asks about near-duplicates and prefetches the participant's history.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QFrame>
#include <QPointer>
#include <nlohmann/json.hpp>

#include "telas/comum/estilo_cores.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;
class QDialog;

namespace veltramond::telas::comum {
class AppTelas;
}

namespace veltramond::telas::identificacao {

// Outside services of the hand-over; empty members take the real ones.
struct ServicosIdentificacao {
    std::function<bool()> ativo_local;
    std::function<std::vector<nlohmann::json>(const std::string& instituicao, const std::string& ambiente,
                                              const std::string& sujeito, int dias, int limite)>
        listar;
    // Runs the worker on its own thread (tests may run it in place or keep it).
    std::function<void(std::function<void()>)> lancar;
};

class TelaIdentificacao : public QFrame {
    Q_OBJECT

public:
    TelaIdentificacao(comum::AppTelas* app, const nlohmann::ordered_json& kwargs = nlohmann::ordered_json::object());
    TelaIdentificacao(comum::AppTelas* app, ServicosIdentificacao servicos);
    ~TelaIdentificacao() override;

    static constexpr int DIAS_HISTORICO = 730;
    static constexpr int LIMITE_HISTORICO = 500;
    static constexpr int PERIODO_ESPERA_MS = 100;
    static constexpr int RODADAS_ESPERA = 30;

    void toggle_ajuda();

    comum::AppTelas* app;
    QWidget* container = nullptr;
    QLineEdit* entry_nome = nullptr;
    QLabel* lbl_info = nullptr;
    QLabel* lbl_dica = nullptr;
    QLabel* lbl_ajuda = nullptr;
    QLabel* lbl_erro = nullptr;
    QPushButton* btn_ajuda = nullptr;
    QPushButton* btn_voltar = nullptr;
    QWidget* lista = nullptr;
    std::vector<QPushButton*> botoes_nomes;
    QPointer<QDialog> dialogo;  // the near-duplicate dialog while open
    QPushButton* btn_usar_anterior = nullptr;
    QPushButton* btn_usar_novo = nullptr;

    // The border colour of the entry frame ("gray35" or the error red).
    std::string cor_borda_entry() const { return cor_borda_; }
    bool erro_visivel() const;
    bool regras_visiveis() const;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    friend struct TelaIdentificacaoTeste;

    void _continuar();
    void _voltar();
    void _usar_nome(const std::string& nome);
    void _revalidar();
    void _limpar_erro();
    void _mostrar_regras();
    void _mostrar_erro(const QString& texto);
    void _confirmar_nome(const std::string& nome_novo, const std::string& nome_anterior);
    void _prosseguir(const std::string& nome);

    // Empty services take the real ones.
    void _completar_servicos();
    // The screen's parts, top to bottom; built in this order, which is also
    // the order Tab goes through them.
    void _montar_cartao(int card_pad, int coluna, const std::string& cor_glow);
    void _montar_cabecalho(const std::string& perfil, const std::string& cor_glow, int sh, int font_icone,
                           int font_titulo);
    void _montar_info_e_dica(int sh, int entry_width, int font_info, int font_ajuda);
    void _montar_rotulo_nome(int recuo, int entry_width, int font_label, int font_ajuda);
    void _montar_entrada(int entry_width, int btn_height, int font_label);
    void _montar_regras(int recuo, int font_ajuda);
    QWidget* _montar_recentes(int sh, int recuo, int coluna, int entry_width, int row_h, int font_ajuda,
                              const std::string& cor_glow);
    void _montar_lista_nomes(QWidget* bloco_recentes, QVBoxLayout* lay_recentes,
                             const std::vector<std::string>& recentes, int sh, int entry_width, int row_h,
                             int font_ajuda, const std::string& cor_glow);
    void _montar_erro(int font_label, int recuo);
    void _montar_botoes(int sh, int btn_width, int btn_height, int font_botao, const std::string& cor_glow,
                        const std::string& cor_hover);
    void _ligar_sinais();

    // Name shown on a dialog button: whole up to 22 characters, else 19 and "…".
    static std::string _trunc(const std::string& n);

    std::string _ambiente;
    std::string _cor_glow;
    std::string _cor_hover;
    QFrame* _card = nullptr;
    QFrame* _entry_frame = nullptr;
    QLabel* _lbl_regras = nullptr;
    QWidget* _frame_btns = nullptr;
    QWidget* _apos_regras = nullptr;
    QPushButton* _btn_continuar = nullptr;

    struct Resultado;
    void _aguardar(std::shared_ptr<Resultado> r, int restante);
    void _pintar_borda(const std::string& cor);
    void _fechar_dialogo();

    ServicosIdentificacao servicos_;
    QVBoxLayout* lay_container_ = nullptr;
    QVBoxLayout* lay_bloco_ = nullptr;
    std::string cor_borda_ = comum::estilo::cor::borda_campo;
    // The entry's text as last checked: a key that changes nothing (the
    // release of the Enter that showed the message) checks nothing again.
    QString texto_verificado_;
    int raio_entry_ = 0;
};

}  // namespace veltramond::telas::identificacao
