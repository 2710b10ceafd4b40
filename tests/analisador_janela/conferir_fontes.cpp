// For the installation test: prints how many fonts the analysis program's
// loader adds from a program folder (an installed copy's private folder).
//   conferir_fontes <program folder>
#include "janela/fontes.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: conferir_fontes <program folder>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    std::printf("%d\n", analisador::janela::carregar_fontes(QString::fromLocal8Bit(argv[1])));
    return 0;
}
