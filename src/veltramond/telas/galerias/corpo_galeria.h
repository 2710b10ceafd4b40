#pragma once
// The body both galleries share: the column of folders on the left and the
// scrolling area with the chosen folder's contents beside it.

#include <functional>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

namespace veltramond::telas::comum::utils {
class CTkScrollRapido;
}

namespace veltramond::telas::galerias {

class CorpoGaleria : public QWidget {
public:
    // `largura_pastas`: the folder column's width; `altura_area`: the least
    // height of the contents area; `sh`: the screen height (scroll bars);
    // `fonte`: the folder entries' font size.
    CorpoGaleria(QWidget* pai, int largura_pastas, int altura_area, int sh, int fonte);

    comum::utils::CTkScrollRapido* pastas() const { return _pastas; }
    comum::utils::CTkScrollRapido* area() const { return _area; }

    struct Entrada {
        QString texto;
        std::string valor;
        bool lixeira = false;
        bool operator==(const Entrada&) const = default;
    };
    // Rebuilds the folder column: the groups one under the other with a
    // thin line between them, the entry whose value is `atual` marked.
    // The same groups with the same mark leave the column as it is.
    void mostrar_pastas(const std::vector<std::vector<Entrada>>& grupos, const std::string& atual);
    // Called with an entry's value when it is clicked.
    std::function<void(const std::string&)> ao_escolher;

private:
    comum::utils::CTkScrollRapido* _pastas = nullptr;
    comum::utils::CTkScrollRapido* _area = nullptr;
    // What the column shows now.
    std::vector<std::vector<Entrada>> _grupos_mostrados;
    std::string _atual_mostrada;
    bool _mostrada = false;
};

// Takes every item out of the widget's layout; their widgets go later, so a
// click that is rebuilding the list may come from one of them.
void esvaziar_layout(QWidget* w);

}  // namespace veltramond::telas::galerias
