// Checks an application image against the publisher's Ed25519 key before it
// may take the running program's place.
#include "atualizacao/assinatura_imagem.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <mutex>

#include <openssl/evp.h>

#include <QByteArray>

#include "base/_base.h"

namespace veltramond::atualizacao::instalador {
namespace {

namespace fs = std::filesystem;

constexpr size_t TAMANHO_ASSINATURA = 64;
constexpr size_t TAMANHO_CHAVE = 32;

// Guards g_chave_teste, which may be replaced while another thread is verifying an image.
std::mutex g_chave_mutex;
std::string g_chave_teste;

std::string chave_configurada()
{
    {
        std::lock_guard trava(g_chave_mutex);
        if (!g_chave_teste.empty()) return g_chave_teste;
    }
    try {
        return base::valor_ini(CHAVE_INI_ASSINATURA);
    } catch (...) {
        // A setting that cannot be read looks like an empty one, so the callers report it as no
        // key configured.
        return {};
    }
}

// The whole signature file, refusing anything but exactly 64 bytes.
std::optional<std::string> ler_assinatura(const fs::path& caminho)
{
    std::ifstream f(caminho, std::ios::binary);
    if (!f) return std::nullopt;
    // One byte more than a signature is requested so that a longer file shows itself: a file of 64
    // bytes gives a gcount of 64, one of 65 or more gives 65 and is refused. The exact-length read
    // hits the end and sets failbit, which is why gcount is tested and not the stream state.
    std::string s(TAMANHO_ASSINATURA + 1, '\0');
    f.read(s.data(), static_cast<std::streamsize>(s.size()));
    if (static_cast<size_t>(f.gcount()) != TAMANHO_ASSINATURA) return std::nullopt;
    s.resize(TAMANHO_ASSINATURA);
    return s;
}

// The image mapped read-only: Ed25519 signs the whole message at once, and
// an image is too large to copy into memory for it.
class Mapeamento {
public:
    // Reports failure through ok() instead of throwing. Since the constructor then still
    // completes, the destructor runs and releases whatever was obtained before an early return.
    explicit Mapeamento(const fs::path& caminho)
    {
        fd_ = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) return;
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return;
        tamanho_ = static_cast<size_t>(st.st_size);
        // mmap refuses a length of zero, so an empty image counts as ok without a mapping.
        if (tamanho_ == 0) {
            ok_ = true;
            return;
        }
        void* p = ::mmap(nullptr, tamanho_, PROT_READ, MAP_PRIVATE, fd_, 0);
        if (p == MAP_FAILED) return;
        dados_ = p;
        ok_ = true;
    }
    ~Mapeamento()
    {
        if (dados_) ::munmap(dados_, tamanho_);
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would unmap the memory and close the descriptor a second time.
    Mapeamento(const Mapeamento&) = delete;
    Mapeamento& operator=(const Mapeamento&) = delete;
    bool ok() const { return ok_; }
    const unsigned char* dados() const
    {
        // Gives an empty image a non-null address; with tamanho() at 0 the byte itself is not
        // read.
        static const unsigned char vazio = 0;
        return dados_ ? static_cast<const unsigned char*>(dados_) : &vazio;
    }
    size_t tamanho() const { return tamanho_; }

private:
    int fd_ = -1;
    void* dados_ = nullptr;
    size_t tamanho_ = 0;
    bool ok_ = false;
};

}  // namespace

void _definir_chave_publica_para_testes(const std::string& base64)
{
    std::lock_guard trava(g_chave_mutex);
    g_chave_teste = base64;
}

// Makes the same key checks as verificar_assinatura_imagem, with the same texts, but needs no
// image, so it can be asked before a download.
std::optional<std::string> problema_chave_publica()
{
    const std::string b64 = chave_configurada();
    if (b64.empty()) return std::string("nenhuma chave publica configurada (") + CHAVE_INI_ASSINATURA + ")";
    // Strict decoding: a stray character fails the whole value instead of being skipped. The 32
    // bytes correspond to 44 base64 characters with padding.
    const auto decodificada =
        QByteArray::fromBase64Encoding(QByteArray::fromStdString(b64), QByteArray::AbortOnBase64DecodingErrors);
    if (!decodificada || decodificada.decoded.size() != static_cast<qsizetype>(TAMANHO_CHAVE))
        return std::string("chave publica invalida (") + CHAVE_INI_ASSINATURA + ")";
    return std::nullopt;
}

// Checks the key, the signature file, the image and then the signature itself, and returns the
// text of the first failure. nullopt is returned in one place, after EVP_DigestVerify has given 1,
// so neither an early exit nor an exception can pass for acceptance.
std::optional<std::string> verificar_assinatura_imagem(const fs::path& imagem)
{
    try {
        const std::string b64 = chave_configurada();
        if (b64.empty()) return std::string("nenhuma chave publica configurada (") + CHAVE_INI_ASSINATURA + ")";
        const auto decodificada =
            QByteArray::fromBase64Encoding(QByteArray::fromStdString(b64), QByteArray::AbortOnBase64DecodingErrors);
        if (!decodificada || decodificada.decoded.size() != static_cast<qsizetype>(TAMANHO_CHAVE))
            return std::string("chave publica invalida (") + CHAVE_INI_ASSINATURA + ")";
        const QByteArray& chave = decodificada.decoded;

        // concat changes its path in place, hence the copy. It appends to the full name, so
        // "app.bin" gives "app.bin.sig", where replace_extension would give "app.sig".
        const fs::path arq_assinatura = fs::path(imagem).concat(SUFIXO_ASSINATURA);
        const auto assinatura = ler_assinatura(arq_assinatura);
        if (!assinatura) return "assinatura ausente ou invalida: " + arq_assinatura.string();

        // Has to outlive the EVP_DigestVerify call, which reads straight from the mapping.
        const Mapeamento mapa(imagem);
        if (!mapa.ok()) return "imagem ilegivel: " + imagem.string();

        std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
            EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                        reinterpret_cast<const unsigned char*>(chave.constData()), TAMANHO_CHAVE),
            &EVP_PKEY_free);
        if (!pkey) return std::string("chave publica invalida (") + CHAVE_INI_ASSINATURA + ")";
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        // The digest argument stays null because Ed25519 does its own hashing; naming a digest
        // makes the call fail.
        if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
            return std::string("verificacao indisponivel");
        const int r = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(assinatura->data()),
                                       assinatura->size(), mapa.dados(), mapa.tamanho());
        // Only 1 means a valid signature. A mismatch gives 0 and other errors may be negative, so
        // a plain non-zero test would accept errors.
        if (r != 1) return "assinatura nao confere com a chave publica: " + arq_assinatura.string();
        return std::nullopt;
    } catch (const std::exception& e) {
        return std::string("falha ao verificar a assinatura: ") + e.what();
    } catch (...) {
        return std::string("falha ao verificar a assinatura");
    }
}

}  // namespace veltramond::atualizacao::instalador
