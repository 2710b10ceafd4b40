// VeltramondAnalisador: reads the start-up inputs, builds the window and runs
// until it is closed. Takes no arguments.
#include "janela/analisador.h"
#include "janela/idiomas.h"
#include "janela/inicio.h"

#include <QApplication>

#include <curl/curl.h>

#include <clocale>

int main(int argc, char** argv)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    QApplication app(argc, argv);
    // The toolkit set every category from the user's locale; numbers keep a
    // full stop whatever the language.
    std::setlocale(LC_NUMERIC, "C");
    analisador::janela::instalar_textos_do_qt(analisador::janela::idioma());
    const auto entradas = analisador::janela::ler_entradas_iniciais();
    analisador::janela::App janela(entradas.pasta_csv, entradas.perfil);
    janela.show();
    return QApplication::exec();
}
