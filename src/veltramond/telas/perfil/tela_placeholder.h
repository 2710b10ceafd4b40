#pragma once
// Stands in for a screen that is not in this build yet: its name, a short
// notice and a way back to the profile screen.

#include <string>

#include <QFrame>
#include <nlohmann/json.hpp>

namespace veltramond {
class VeltramondApp;
}

namespace veltramond::telas {

class TelaPlaceholder : public QFrame {
    Q_OBJECT
public:
    TelaPlaceholder(VeltramondApp* app, const std::string& nome_tela,
                    const nlohmann::ordered_json& kwargs = nlohmann::ordered_json::object());

    VeltramondApp* app;
    std::string nome_tela;
};

}  // namespace veltramond::telas
