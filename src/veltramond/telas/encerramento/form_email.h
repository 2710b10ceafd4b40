#pragma once
// The form that e-mails the session file to an address the participant types:
// address field, Send, Cancel and a status line; the send runs in a worker
// thread whose result the interface thread polls.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QFrame>

class QLabel;
class QLineEdit;
class QPushButton;

namespace veltramond::telas::encerramento {

// One plainly formed address: one "@", a local part and a dotted domain, no
// blank, control character, "," or ";" (which would add recipients or headers).
bool endereco_valido(const std::string& endereco);

struct ResultadoEnvio {
    std::mutex m;
    std::optional<std::pair<bool, std::string>> r;  // ("ok", "err"), published together
};

class FormEmailCSV : public QFrame {
public:
    using Enviar =
        std::function<std::pair<bool, std::string>(const std::vector<std::string>&, const std::string&,
                                                   const std::string&, const std::string&, const std::string&)>;
    FormEmailCSV(QWidget* parent, std::vector<std::string> caminhos, std::string nome_exp, std::string nome_part,
                 std::string perfil, int sh, int largura = 380, std::function<void(bool)> on_ocupado = {},
                 std::function<void()> on_cancelar = {});
    void focus_campo();

    // Tests: the sender, and how the worker is run (comum::em_trabalhador by default).
    static Enviar& enviar_para_testes();
    static std::function<void(std::function<void()>)>& executar_para_testes();

private:
    void _enviar();
    void _aguardar_envio(std::shared_ptr<ResultadoEnvio> resultado);

    // Found by their names: entry_email, btn_enviar_email, btn_fechar_email, lbl_email.
    QLineEdit* _entry = nullptr;
    QPushButton* _btn_enviar = nullptr;
    QPushButton* _btn_fechar = nullptr;
    QLabel* _lbl = nullptr;
    void estilo_enviar(const char* cor, const char* hover);
    std::vector<std::string> _caminhos;
    std::string _nome_exp, _nome_part, _perfil;
    std::function<void(bool)> _on_ocupado;
    bool _ocupado = false;  // a send of this form is under way
};

std::string _chave_erro_email(const std::string& err);

}  // namespace veltramond::telas::encerramento
