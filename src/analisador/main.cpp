// VeltramondAnalisador: reads the start-up inputs, builds the window and runs
// until it is closed. Takes no arguments.
#include "janela/analisador.h"
#include "janela/despejo_memoria.h"
#include "janela/idiomas.h"
#include "janela/inicio.h"

#include <QApplication>

#include <curl/curl.h>

#include <clocale>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv)
{
    // Before any session is read: a crash from here on leaves no core.
    analisador::janela::despejo_memoria::aplicar();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // Named as the build names it, whatever started it: a link on the search
    // path is lower case, and the toolkit takes the window's class, and the
    // title of a dialog that has none, from the name it was started by.
    std::string proprio = argv[0] != nullptr ? argv[0] : "";
    {
        std::error_code ec;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec && !exe.empty()) proprio = exe.string();
    }
    if (argc > 0) argv[0] = proprio.data();
    QCoreApplication::setApplicationName(QStringLiteral("VeltramondAnalisador"));
    QGuiApplication::setDesktopFileName(QStringLiteral("veltramond-analisador"));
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
