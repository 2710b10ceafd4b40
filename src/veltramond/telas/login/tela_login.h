#pragma once
// The staff login screen: one card that asks for the chosen staff profile's
// password, checks it on a worker thread (the profile's password, then, for
// professors and researchers, the Responsible Professor's), and goes on to
// the staff screens. Professors may recover a forgotten password by a code
// that the backend e-mails.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <QFrame>
#include <QPointer>
#include <nlohmann/json.hpp>

#include "dados/gerenciador_senhas.h"

#include "telas/comum/estilo_cores.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace veltramond::telas::comum {
class AppTelas;
}

namespace veltramond::telas::login {

// Outside services; empty members take the real ones.
struct ServicosLogin {
    std::function<bool(const std::string& perfil, const std::string& senha)> verificar_senha;
    // The same check, telling a wrong password from one that cannot be checked
    // now; when empty it wraps `verificar_senha` (given) or the real check.
    std::function<dados::gerenciador::ConferenciaSenha(const std::string& perfil, const std::string& senha)>
        conferir_senha;
    std::function<bool(const std::string& senha)> verificar_senha_responsavel;
    std::function<std::string(const std::string& grupo, const std::string& fingerprint)> setup_k1_silencioso;
    // The Responsible Professor's {"nome", "email"}, network allowed.
    std::function<std::optional<nlohmann::ordered_json>()> info_responsavel;
    std::function<void()> sincronizar_responsavel;
    std::function<std::string()> senha_padrao_staff;
    std::function<std::string()> senha_padrao_responsavel;
    // Runs a worker on its own thread (tests may run it in place).
    std::function<void(std::function<void()>)> lancar;
};

struct CoresPerfil {
    const char* glow;
    const char* main;
    const char* hover;
};
// Colours per profile; a profile the table lacks takes the professor's row.
const std::map<std::string, CoresPerfil>& _CORES();
CoresPerfil cores_perfil(const std::string& perfil);

struct MedidasLogin {
    int font_titulo, font_label, font_botao, font_icone, btn_height, btn_width, entry_width, card_pad, fonte_pequena,
        raio;
};
MedidasLogin medidas_login(int sh);

struct MedidasAvisoPadrao {
    int fonte, btn_h, btn_w, largura, altura, x, y, quebra;
};
MedidasAvisoPadrao medidas_aviso_padrao(int sw, int sh);

// "a***z@dominio": first and last character of the local part, the domain
// whole; "***" when there is no usable address.
std::string _mascarar_email(const std::string& email);

// The no-K1 warning, once per run, only for "precisa_codigo" and "precisa_criar".
void _avisar_sem_k1(QWidget* app, const std::string& estado);
void _reiniciar_aviso_k1_para_testes();

// The send-code result: ok, masked addresses, reason code, reason text.
using ResultadoEnvio = std::tuple<bool, std::vector<std::string>, std::string, std::string>;
// Translation key shown for a send-code reason code.
std::string chave_motivo_recup(const std::string& motivo);

// The reset call's outcome: accepted, refused by the backend (a wrong or
// expired code), or no usable answer (network, server error, no settings).
enum class ResultadoRedefinir { ok, recusado, rede };

class TelaLogin : public QFrame {
    Q_OBJECT

public:
    TelaLogin(comum::AppTelas* app, const nlohmann::ordered_json& kwargs = nlohmann::ordered_json::object());
    TelaLogin(comum::AppTelas* app, ServicosLogin servicos);

    bool erro_visivel() const;
    bool ajuda_visivel() const;
    bool recup_visivel() const;
    std::string cor_borda() const { return cor_borda_; }

    // The factory-password notice. Works after the screen is gone: it uses
    // only the main window. Returns the notice, shown.
    static QWidget* avisar_senha_padrao(comum::AppTelas* app, const std::string& chave = "login.senha_padrao_aviso");

    comum::AppTelas* app;
    std::string perfil;
    MedidasLogin m{};
    QLineEdit* entry_senha = nullptr;
    QLabel* lbl_erro = nullptr;

private:
    friend struct TelaLoginTeste;

    void _toggle_senha();
    void _cancelar();
    void _toggle_ajuda();
    void _confirmar();
    // The sentence that tells why a typed password was refused.
    static const char* chave_da_recusa(dados::gerenciador::ConferenciaSenha c);
    // `sem_verificacao`: the password could not be checked (no backend, no copy here).
    void _resultado(bool ok, bool eh_resp = false,
                    dados::gerenciador::ConferenciaSenha conferencia = dados::gerenciador::ConferenciaSenha::errada);
    // Recovery (professor only).
    void _abrir_recuperacao();
    // The options offered, from the Responsible Professor's record (fetched
    // on a worker: it may wait for the backend).
    std::map<std::string, std::string> _coletar_emails_recup(const std::optional<nlohmann::ordered_json>& info);
    void _enviar_codigo_recup();
    ResultadoEnvio _chamar_edge_recup(const std::string& alvo, const nlohmann::ordered_json& vinculo);
    void _pos_envio_codigo(bool ok, const std::vector<std::string>& emails, const std::string& alvo,
                           const std::string& erro = {}, const std::string& motivo = {});
    void _mostrar_fase_codigo(const std::string& alvo);
    void _salvar_nova_senha(const std::string& alvo);
    ResultadoRedefinir _chamar_redefinir(const std::string& alvo, const std::string& codigo,
                                         const std::string& nova_senha, const nlohmann::ordered_json& vinculo);
    void _pos_redefinir(ResultadoRedefinir r, const std::string& nova_senha, const std::string& alvo);

    QFrame* _card = nullptr;
    bool _mostrar_senha = false;
    QPushButton* _btn_olho = nullptr;
    QPushButton* _btn_ajuda = nullptr;
    QLabel* _lbl_ajuda = nullptr;
    QPushButton* _btn_cancelar = nullptr;
    QPushButton* _btn_confirmar = nullptr;
    QFrame* _entry_frame = nullptr;
    std::string _cor_borda_normal = comum::estilo::cor::borda_campo;
    std::string _cor_btn_glow, _cor_btn_hover;
    QLabel* _lbl_titulo = nullptr;
    QLabel* _lbl_badge = nullptr;

    QPushButton* _lbl_esqueci = nullptr;
    QFrame* _box_recup = nullptr;
    int _recup_font = 0;
    int _recup_btn_h = 0;
    std::string _recup_alvo;
    QButtonGroup* _grupo_alvo = nullptr;
    QLabel* _lbl_recup_status = nullptr;
    QPushButton* _btn_recup_enviar = nullptr;
    QLineEdit* _entry_codigo = nullptr;
    QLineEdit* _entry_nova1 = nullptr;
    QLineEdit* _entry_nova2 = nullptr;
    QPushButton* _btn_recup_salvar = nullptr;

    // Empty services take the real ones.
    void _completar_servicos();
    // The card's parts, top to bottom; built in this order, which is also the
    // order Tab goes through them.
    void _montar_cartao(const CoresPerfil& cores);
    void _montar_cabecalho(const CoresPerfil& cores, int sh);
    void _montar_cabecalho_senha();
    void _montar_campo_senha(int sh);
    QWidget* _montar_erro();  // the error's holder, not yet in the column
    void _montar_botoes(const CoresPerfil& cores, int sh);
    void _montar_recuperacao(int sh);
    void _reservar_lugar_do_erro(QWidget* erro_h);
    void _ligar_sinais();

    void _pintar_borda(const std::string& cor);
    void _pintar_confirmar();
    // The error label's height: that of the longest error text it shows.
    void _reservar_erro();
    void _ao_fim_da_coluna(QWidget* w, int gap);
    void _limpar_box();
    void _mostrar_opcoes_recup(const std::optional<nlohmann::ordered_json>& info);
    void _status_recup(const QString& texto, const std::string& cor);
    QLineEdit* _entry_recup(int fonte, int largura, const QString& placeholder, bool senha);

    ServicosLogin servicos_;
    QVBoxLayout* coluna_ = nullptr;
    QVBoxLayout* cab_layout_ = nullptr;
    QVBoxLayout* box_layout_ = nullptr;
    std::string cor_borda_;
    // Changes each time the box opens or closes: a late answer for an
    // earlier opening leaves the current content alone.
    unsigned recup_geracao_ = 0;
    QWidget* recup_buscando_ = nullptr;
    // The password of the check being handed back; cleared as soon as it is used.
    std::string senha_confirmada_;
};

}  // namespace veltramond::telas::login
