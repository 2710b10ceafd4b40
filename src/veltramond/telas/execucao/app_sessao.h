#pragma once
// What the session and instructions screens use of the main window, behind a
// small interface so that the screens can be built and driven in tests.

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

class QWidget;

namespace veltramond::telas::execucao {

class AppSessao {
public:
    virtual ~AppSessao() = default;
    virtual QWidget* janela() = 0;  // the main window
    virtual nlohmann::ordered_json& sessao() = 0;
    virtual int sw() = 0;
    virtual int sh() = 0;
    virtual std::string modo_atual() = 0;  // "tela_cheia" or "maximizado"
    virtual void navegar(const std::string& nome, const nlohmann::ordered_json& kwargs) = 0;
    virtual void bind_escape(std::function<void()> funcao) = 0;
    // Services of other subsystems used once at set-up; no-ops where absent.
    virtual void reiniciar_upload() {}
    virtual void registrar_evento(const std::string& /*evento*/, const nlohmann::ordered_json& /*dados*/) {}
};

}  // namespace veltramond::telas::execucao
