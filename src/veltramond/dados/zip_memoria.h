#pragma once
// A ZIP archive built in memory (experiment archives and publication
// packages): entries are added as bytes, and closing gives the whole archive.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <zip.h>

namespace veltramond::dados::zip_memoria {

// A failure of the ZIP library itself; callers turn it into their own error.
class Erro : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ZipMemoria {
public:
    ZipMemoria();
    ~ZipMemoria();
    ZipMemoria(const ZipMemoria&) = delete;
    ZipMemoria& operator=(const ZipMemoria&) = delete;

    // Adds (or replaces) the entry `nome`, compressed; the bytes are kept alive until closing.
    void adicionar(const std::string& nome, std::string dados);
    // Closes the archive and returns its bytes; the object is spent afterwards.
    std::string fechar();

private:
    zip_source_t* fonte_ = nullptr;
    zip_t* zip_ = nullptr;
    std::vector<std::unique_ptr<std::string>> dados_;
};

}  // namespace veltramond::dados::zip_memoria
