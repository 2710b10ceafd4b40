// Linux side of the results folder: the Documents folder from the desktop's
// user-dirs configuration, and removable drives from sysfs.
#include "dados/pasta_csv.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QStandardPaths>
#include <QStorageInfo>

#include "base/_base.h"

namespace veltramond::dados::pasta_csv {

namespace fs = std::filesystem;

std::string documentos()
{
    try {
        // Qt reads XDG's user-dirs, so a renamed or redirected Documents folder is followed.
        const QString qt = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const std::string doc = qt.toStdString();
        const char* h = std::getenv("HOME");
        const std::string home = h ? h : "";
        if (!doc.empty() && doc != home && fs::is_directory(base::caminho_utf8(doc))) return doc;
        const fs::path sub = base::caminho_utf8(home) / "Documents";
        if (!home.empty() && fs::is_directory(sub)) return base::texto_caminho(sub);
        return home;
    } catch (...) {
        const char* h = std::getenv("HOME");
        return h ? h : "";
    }
}

namespace {

bool removivel(const std::string& dispositivo)
{
    // /dev/sdb1 -> /sys/class/block/sdb1; a partition's flag sits on its disk.
    const auto barra = dispositivo.rfind('/');
    if (dispositivo.rfind("/dev/", 0) != 0 || barra == std::string::npos) return false;
    fs::path bloco = fs::path("/sys/class/block") / dispositivo.substr(barra + 1);
    std::error_code ec;
    if (!fs::exists(bloco, ec)) return false;
    if (fs::exists(bloco / "partition", ec)) bloco = fs::canonical(bloco, ec).parent_path();
    std::ifstream f(bloco / "removable");
    char c = '0';
    return f >> c && c == '1';
}

}  // namespace

std::vector<std::string> drives_removiveis()
{
    std::vector<std::string> raizes;
    try {
        for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
            if (!v.isValid() || !v.isReady()) continue;
            if (removivel(QString::fromUtf8(v.device()).toStdString())) raizes.push_back(v.rootPath().toStdString());
        }
    } catch (...) {
    }
    std::sort(raizes.begin(), raizes.end());
    return raizes;
}

}  // namespace veltramond::dados::pasta_csv
