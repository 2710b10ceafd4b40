// Starting the analysis program on Windows: CreateProcessW with an explicit
// environment block; the process handle is kept for the waiting thread only,
// so the child outlives the main program.
#include "telas/lancador/tela_analisador.h"

#include <system_error>

#include <QString>
#include <windows.h>

namespace veltramond::telas::lancador::tela_analisador {

Filho iniciar_processo(const std::filesystem::path& caminho, const std::vector<std::string>& ambiente)
{
    // Environment block: "NAME=value\0...\0\0" in UTF-16.
    std::wstring bloco;
    for (const std::string& e : ambiente) {
        bloco += QString::fromStdString(e).toStdWString();
        bloco.push_back(L'\0');
    }
    bloco.push_back(L'\0');
    std::wstring linha = L"\"" + caminho.wstring() + L"\"";

    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(caminho.wstring().c_str(), linha.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                        bloco.data(), nullptr, &si, &pi)) {
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                "analisador: " + caminho.string());
    }
    CloseHandle(pi.hThread);
    Filho f;
    f.id = static_cast<long long>(pi.dwProcessId);
    f.handle = pi.hProcess;
    return f;
}

void esperar_processo(const Filho& filho)
{
    if (!filho.handle) return;
    WaitForSingleObject(static_cast<HANDLE>(filho.handle), INFINITE);
    CloseHandle(static_cast<HANDLE>(filho.handle));
}

}  // namespace veltramond::telas::lancador::tela_analisador
