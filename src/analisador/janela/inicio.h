#pragma once

// The two start-up inputs: each from its environment variable, else from the
// user's registry value, else the default. Nothing is checked or reported.

#include <string>

class QTranslator;

namespace analisador::janela {

struct EntradasIniciais {
    std::string pasta_csv;  // may be empty or name a missing folder
    std::string perfil;     // never empty; may be an unknown key
};

EntradasIniciais ler_entradas_iniciais();

// The toolkit's own texts (the file choosers' labels and buttons, their
// dates) in the program's language (`codigo`: "pt", "en" or "es"), like every other text of the program:
// the toolkit's Brazilian Portuguese or Spanish translation, from its
// translations folder or from a "translations" folder beside the program,
// and that language's locale as the default. Call once the application
// exists. The translator installed (owned by the application), or none for
// English or when neither folder has it (those texts then stay in English).
QTranslator* instalar_textos_do_qt(const std::string& codigo = "pt");

}  // namespace analisador::janela
