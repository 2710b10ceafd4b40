#include "telas/encerramento/copia_csv.h"

#include <system_error>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <unistd.h>

#include "base/_base.h"
#include "base/io_atomico.h"
#include "base/pastas_escritas.h"
#include "base/i18n.h"
#include "base/texto_erro.h"

namespace veltramond::telas::encerramento {

namespace fs = std::filesystem;

std::string nome_drive(const std::string& raiz)
{
    std::string s = raiz;
    while (!s.empty() && (s.back() == '\\' || s.back() == '/')) s.pop_back();
    return s;
}

std::pair<bool, std::string> copiar_csv(const fs::path& origem, const fs::path& pasta)
{
    std::error_code ec;
    if (origem.empty() || !fs::is_regular_file(origem, ec)) return {false, base::i18n::t("comum.erro_nao_encontrado")};
    const fs::path alvo = pasta / origem.filename();
    if (fs::exists(alvo, ec) && fs::equivalent(origem, alvo, ec))
        return {false, base::i18n::t("execucao.salvar_em_mesmo_arquivo")};
    const fs::path tmp = base::io_atomico::nome_temporario(pasta / origem.filename());
    auto falha = [&](const std::error_code& erro) {
        std::error_code e2;
        fs::remove(tmp, e2);
        return std::pair<bool, std::string>{false, base::texto_do_erro(erro, base::log_de_modulo("ENCERRAMENTO"),
                                                                       "copia para " + base::texto_caminho(alvo))};
    };
    base::pastas_escritas::lembrar(pasta);
    if (!fs::copy_file(origem, tmp, fs::copy_options::overwrite_existing, ec)) return falha(ec);
    // Access and modification times as the original has them, set while the
    // copy can still be opened for writing (before a read-only mode is given).
    const QFileInfo info(QString::fromStdString(base::texto_caminho(origem)));
    QFile f(QString::fromStdString(base::texto_caminho(tmp)));
    if (f.open(QIODevice::ReadWrite)) {
        f.setFileTime(info.lastRead(), QFileDevice::FileAccessTime);
        f.setFileTime(info.lastModified(), QFileDevice::FileModificationTime);
        f.close();
    }
    // The mode is kept where the target can hold it; a USB stick's file system
    // may refuse it, and the copy is no less complete for that.
    const fs::perms modo = fs::status(origem, ec).permissions();
    if (!ec) fs::permissions(tmp, modo, ec);
    ec.clear();
    fs::rename(tmp, alvo, ec);
    if (ec) return falha(ec);
    return {true, {}};
}

}  // namespace veltramond::telas::encerramento
