#pragma once
// Stands in for a screen that is not in this build yet: its name, a short
// notice and a way back to the profile screen.

#include <string>

#include <QFrame>
#include <nlohmann/json.hpp>

namespace veltramond::telas::comum {
class AppTelas;
}

namespace veltramond::telas::perfil {

class TelaPlaceholder : public QFrame {
    Q_OBJECT
public:
    TelaPlaceholder(comum::AppTelas* app, const std::string& nome_tela,
                    const nlohmann::ordered_json& kwargs = nlohmann::ordered_json::object());

    comum::AppTelas* app;
    std::string nome_tela;
};

}  // namespace veltramond::telas::perfil
