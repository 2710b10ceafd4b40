// substitutos: the stand-in backend, sync API, Mini and mail relay that the
// tests use, started on this machine's loopback for a person to try the
// institution features without any hosted service.
//
//   substitutos [--pasta DIR] [--porta-backend N] [--porta-mini N]
//               [--porta-api N] [--porta-relay N] [--instituicao NOME]
//               [--campus NOME] [--senha-staff S] [--senha-responsavel S]
//
// Prints the veltramond.ini lines and the membership file that point a data
// folder at the stand-ins (and writes both into the folder it names), then
// reads commands from standard input ("ajuda" lists them) until Ctrl-C,
// SIGTERM or "sair". On the way out the backend's rows and stored objects are
// written to the folder with the Mini's studies, and read back when the tool
// starts on it again.
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "substitutos.h"

namespace fs = std::filesystem;

namespace {

void uso()
{
    std::cerr << "uso: substitutos [--pasta DIR] [--porta-backend N] [--porta-mini N] [--porta-api N]\n"
                 "                  [--porta-relay N] [--instituicao NOME] [--campus NOME]\n"
                 "                  [--senha-staff S] [--senha-responsavel S]\n";
}

bool ler_opcoes(int argc, char** argv, substitutos::Opcoes& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help" || a == "--ajuda") return false;
        if (i + 1 >= argc) {
            std::cerr << "falta o valor de " << a << "\n";
            return false;
        }
        const std::string v = argv[++i];
        auto porta = [&](int& destino) {
            try {
                destino = std::stoi(v);
                return destino > 0 && destino < 65536;
            } catch (...) {
                return false;
            }
        };
        bool ok = true;
        if (a == "--pasta")
            o.pasta = fs::path(v);
        else if (a == "--porta-backend")
            ok = porta(o.porta_backend);
        else if (a == "--porta-mini")
            ok = porta(o.porta_mini);
        else if (a == "--porta-api")
            ok = porta(o.porta_api);
        else if (a == "--porta-relay")
            ok = porta(o.porta_relay);
        else if (a == "--instituicao")
            o.instituicao = v;
        else if (a == "--campus")
            o.campus_nome = v;
        else if (a == "--senha-staff")
            o.senha_staff = v;
        else if (a == "--senha-responsavel")
            o.senha_responsavel = v;
        else {
            std::cerr << "opcao desconhecida: " << a << "\n";
            return false;
        }
        if (!ok) {
            std::cerr << "porta invalida: " << v << "\n";
            return false;
        }
    }
    return !o.instituicao.empty() && !o.campus_nome.empty();
}

}  // namespace

int main(int argc, char** argv)
{
    substitutos::Opcoes opcoes;
    if (!ler_opcoes(argc, argv, opcoes)) {
        uso();
        return 2;
    }
    if (opcoes.pasta.empty()) {
        std::string modelo = (fs::temp_directory_path() / "veltramond-substitutos-XXXXXX").string();
        if (::mkdtemp(modelo.data()) == nullptr) {
            std::perror("mkdtemp");
            return 1;
        }
        opcoes.pasta = modelo;
    }
    std::error_code ec;
    fs::create_directories(opcoes.pasta, ec);
    opcoes.pasta = fs::absolute(opcoes.pasta, ec);

    // Ctrl-C and SIGTERM are taken by this thread only (sigwait below); every
    // server thread started from here on inherits the blocked mask.
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGINT);
    sigaddset(&sinais, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);

    try {
        substitutos::Substitutos s(opcoes);
        // What a service would have e-mailed (a recovery code) shows here.
        s.avisar = [](const std::string& texto) { std::cout << texto << std::flush; };
        s.carregar();
        s.escrever_configuracao();
        std::cout << s.resumo() << std::flush;

        // Commands from standard input; the end of input leaves the stand-ins
        // running (a tool started in the background has no terminal).
        std::thread([&s] {
            std::string linha;
            while (std::getline(std::cin, linha)) {
                const std::string resposta = s.comando(linha);
                if (resposta == substitutos::SAIR) {
                    ::kill(::getpid(), SIGTERM);
                    return;
                }
                std::cout << resposta << std::flush;
            }
        }).detach();

        int recebido = 0;
        sigwait(&sinais, &recebido);
        std::cout << "\nparando (" << (recebido == SIGINT ? "Ctrl-C" : "SIGTERM") << ")...\n";
        s.salvar();
        std::cout << "estado salvo em " << opcoes.pasta.string() << "\n" << std::flush;
    } catch (const std::exception& e) {
        std::cerr << "substitutos: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
