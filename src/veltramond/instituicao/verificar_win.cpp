// Hardware parts on Windows: the system UUID and the first processor's
// identifier, read through WMI by PowerShell (no console window, 10 s).
#include "instituicao/verificar.h"

#include <windows.h>

#include <QProcess>
#include <QStringList>

namespace veltramond::instituicao::verificar {

std::vector<std::string> _ler_partes_plataforma()
{
    QProcess p;
    p.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* args) { args->flags |= CREATE_NO_WINDOW; });
    p.setProcessChannelMode(QProcess::SeparateChannels);
    // Error text is discarded, so it cannot be taken for one of the two lines parsed below.
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(QStringLiteral("powershell"),
            {QStringLiteral("-NoProfile"), QStringLiteral("-Command"),
             QStringLiteral("$u=(Get-WmiObject Win32_ComputerSystemProduct).UUID;$c=(Get-WmiObject Win32_Processor | "
                            "Select-Object -First 1).ProcessorId;Write-Output $u; Write-Output $c")});
    if (!p.waitForStarted(10000)) return {"", ""};
    // Starting and finishing each have their own 10 s, so with the 1 s wait after the kill a stuck
    // command can hold the caller for about 21 s.
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(1000);
        return {"", ""};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {"", ""};
    // The command prints the UUID first and the processor second; _partes_da_saida assigns the
    // parts by that order.
    return _partes_da_saida(p.readAllStandardOutput().toStdString());
}

}  // namespace veltramond::instituicao::verificar
