// Primitives, the key store, the K1 container, blind indexes, recovery codes
// and the K1 backup blob.
#include "cripto/cripto.h"

#include <array>
#include <cstring>
#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <QChar>
#include <QList>
#include <QDateTime>
#include <QString>
#include <QStringDecoder>
#include <QSysInfo>

#include "base/_base.h"
#include "base/de_lado.h"
#include "base/io_atomico.h"
#include "base/log_arquivo.h"
#include "cripto/cripto_interno.h"
#include "cripto/texto_escrito.h"

namespace fs = std::filesystem;

namespace veltramond::cripto {
namespace {

// Starts true, and in this code changes only through _definir_cripto_ok_para_testes. It is atomic
// because readers take no lock.
std::atomic<bool> g_cripto_ok{true};
// Held for the whole of salvar_k1 and salvar_k1_guardando_anterior. carregar_k1 does not take it,
// which is what lets both of them read the file back while they still hold it.
std::mutex g_escrita_k1;
std::mutex g_falha_teste_mutex;
std::function<bool(const fs::path&)> g_falha_teste;

// The callback runs with g_falha_teste_mutex held, so a callback that itself wrote a key or
// replaced the callback would try to lock the same mutex twice. With no callback set, the answer
// is false and the write goes ahead.
bool falha_de_teste(const fs::path& destino)
{
    std::lock_guard trava(g_falha_teste_mutex);
    return g_falha_teste && g_falha_teste(destino);
}

// Must agree with the length carregar_k1 accepts: it decides whether a file already at the key's
// path counts as a key or is set aside before a write.
bool tem_tamanho_de_k1(std::string_view bytes) { return bytes.size() == 32; }

const unsigned char* u8(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Frees the OpenSSL context on return and on throw alike. The pointer may be null after a failed
// allocation, so users test p first; copying a Ctx would free the same context twice.
struct Ctx {
    EVP_CIPHER_CTX* p = EVP_CIPHER_CTX_new();
    ~Ctx() { EVP_CIPHER_CTX_free(p); }
};

// Accepts plain decimal digits that fit in 64 bits. The largest 19-digit number,
// 9999999999999999999, is below 2^64 = 18446744073709551616, while a 20-digit one may not be, so
// std::stoull cannot overflow on what passes here.
bool eh_digito(std::string_view s)
{
    if (s.empty() || s.size() > 19) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The most a blob may ask of scrypt: four times the memory of our own
// parameters, so a damaged or hostile blob cannot exhaust the machine.
constexpr std::uint64_t MEMORIA_MAX_SCRYPT = 128ull * 1024 * 1024;
// In scrypt, p repeats the work without enlarging the main table, so the memory bound alone would
// not limit the time a blob can cost.
constexpr std::uint64_t P_MAX_SCRYPT = 16;

}  // namespace

// ---------------------------------------------------------------- primitives

std::string aleatorio(std::size_t n)
{
    std::string saida(n, '\0');
    if (n > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(saida.data()), static_cast<int>(n)) != 1)
        throw std::runtime_error("fonte aleatoria segura falhou");
    return saida;
}

std::string sha256(std::string_view dados)
{
    std::string saida(SHA256_DIGEST_LENGTH, '\0');
    SHA256(u8(dados), dados.size(), reinterpret_cast<unsigned char*>(saida.data()));
    return saida;
}

std::string hex(std::string_view dados)
{
    static const char* digitos = "0123456789abcdef";
    std::string saida;
    saida.reserve(dados.size() * 2);
    for (const char c : dados) {
        // char may be signed: without the cast a byte such as 0xE1 could turn negative and index
        // before the start of the table. As 0xE1 it gives 14 and 1, hence "e1".
        const auto b = static_cast<unsigned char>(c);
        saida.push_back(digitos[b >> 4]);
        saida.push_back(digitos[b & 0x0F]);
    }
    return saida;
}

std::string sha256_hex(std::string_view dados) { return hex(sha256(dados)); }

std::string hmac_sha256(std::string_view chave, std::string_view dados)
{
    std::string saida(32, '\0');
    unsigned int tamanho = 32;
    if (!HMAC(EVP_sha256(), chave.data(), static_cast<int>(chave.size()), u8(dados), dados.size(),
              reinterpret_cast<unsigned char*>(saida.data()), &tamanho))
        throw std::runtime_error("HMAC falhou");
    saida.resize(tamanho);
    return saida;
}

std::string base64(std::string_view dados)
{
    // EVP_EncodeBlock also writes a terminating NUL, so one extra byte is reserved and then cut
    // off by the resize. For 16 input bytes: 4 * (18 / 3) + 1 = 25 reserved, 24 kept.
    std::string saida(4 * ((dados.size() + 2) / 3) + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(saida.data()), u8(dados), static_cast<int>(dados.size()));
    saida.resize(static_cast<std::size_t>(n));
    return saida;
}

// Works in two passes: first it keeps alphabet characters and "=", then it checks the padding and
// decodes quads. Line breaks inside the text therefore do no harm, and empty input gives an empty
// string, not nullopt.
std::optional<std::string> de_base64(std::string_view texto)
{
    auto valor = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string limpo;
    limpo.reserve(texto.size());
    for (const char c : texto)
        if (valor(c) >= 0 || c == '=') limpo.push_back(c);
    // Padding only at the end, at most two, and a whole number of quads.
    const auto primeiro_igual = limpo.find('=');
    if (primeiro_igual != std::string::npos) {
        if (limpo.find_first_not_of('=', primeiro_igual) != std::string::npos) return std::nullopt;
        if (limpo.size() - primeiro_igual > 2) return std::nullopt;
    }
    if (limpo.size() % 4 != 0) return std::nullopt;
    std::string saida;
    saida.reserve(limpo.size() / 4 * 3);
    for (std::size_t i = 0; i < limpo.size(); i += 4) {
        int v[4];
        int validos = 0;
        for (int j = 0; j < 4; ++j) {
            v[j] = limpo[i + static_cast<std::size_t>(j)] == '=' ? 0 : valor(limpo[i + static_cast<std::size_t>(j)]);
            if (limpo[i + static_cast<std::size_t>(j)] != '=') ++validos;
        }
        if (validos < 2) return std::nullopt;
        // Four 6-bit values make 24 bits, and padding counts as 0. "QUI=" gives 16, 20, 8, 0, so
        // bloco is 0x414200; with three valid characters only the first two bytes, "AB", are kept.
        const std::uint32_t bloco = (static_cast<std::uint32_t>(v[0]) << 18) |
                                    (static_cast<std::uint32_t>(v[1]) << 12) | (static_cast<std::uint32_t>(v[2]) << 6) |
                                    static_cast<std::uint32_t>(v[3]);
        saida.push_back(static_cast<char>((bloco >> 16) & 0xFF));
        if (validos > 2) saida.push_back(static_cast<char>((bloco >> 8) & 0xFF));
        if (validos > 3) saida.push_back(static_cast<char>(bloco & 0xFF));
    }
    return saida;
}

namespace interno {

// Writes the ciphertext and then the tag straight to the caller's memory, and throws on failure.
// The buffer may by then be partly written, so a caller must drop it when this throws.
void aes_gcm_cifrar_em(std::string_view chave, std::string_view nonce, std::string_view dados, char* saida)
{
    if (chave.size() != 32 || nonce.size() != 12) throw std::runtime_error("AES-GCM: chave ou nonce invalidos");
    Ctx ctx;
    if (!ctx.p) throw std::runtime_error("AES-GCM: contexto");
    auto* destino = reinterpret_cast<unsigned char*>(saida);
    int n = 0;
    std::size_t total = 0;
    // The order matters: the cipher is chosen first, then the nonce length is set, and only then
    // are key and nonce loaded, since the length setting applies to a context that already has its
    // cipher.
    if (EVP_EncryptInit_ex(ctx.p, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.p, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.p, nullptr, nullptr, u8(chave), u8(nonce)) != 1)
        throw std::runtime_error("AES-GCM: init");
    // EVP takes int lengths: feed large inputs in slices.
    std::size_t pos = 0;
    while (pos < dados.size()) {
        // 1u << 30 is 1 GiB and fits in an int; 2.5 GiB of input goes through in three calls. GCM
        // works as a stream, so the slicing does not change the output.
        const int fatia = static_cast<int>(std::min<std::size_t>(dados.size() - pos, 1u << 30));
        if (EVP_EncryptUpdate(ctx.p, destino + total, &n, u8(dados) + pos, fatia) != 1)
            throw std::runtime_error("AES-GCM: update");
        total += static_cast<std::size_t>(n);
        pos += static_cast<std::size_t>(fatia);
    }
    // GCM has no padding, so this adds no bytes, but the tag can be fetched only after the final
    // step.
    if (EVP_EncryptFinal_ex(ctx.p, destino + total, &n) != 1) throw std::runtime_error("AES-GCM: final");
    total += static_cast<std::size_t>(n);
    if (EVP_CIPHER_CTX_ctrl(ctx.p, EVP_CTRL_GCM_GET_TAG, 16, destino + total) != 1)
        throw std::runtime_error("AES-GCM: tag");
}

}  // namespace interno

std::string aes_gcm_cifrar(std::string_view chave, std::string_view nonce, std::string_view dados)
{
    return interno::texto_escrito(dados.size() + 16, [&](char* p, std::size_t n) {
        interno::aes_gcm_cifrar_em(chave, nonce, dados, p);
        return n;
    });
}

// The inverse of aes_gcm_cifrar, reporting failure as a value instead of throwing. A wrong key, a
// wrong nonce and altered bytes all look the same to the caller: the tag does not verify.
std::optional<std::string> aes_gcm_decifrar(std::string_view chave, std::string_view nonce,
                                            std::string_view cifrado_com_tag)
{
    if (chave.size() != 32 || nonce.size() != 12 || cifrado_com_tag.size() < 16) return std::nullopt;
    Ctx ctx;
    if (!ctx.p) return std::nullopt;
    const std::size_t n_cifrado = cifrado_com_tag.size() - 16;
    if (EVP_DecryptInit_ex(ctx.p, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.p, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.p, nullptr, nullptr, u8(chave), u8(nonce)) != 1)
        return std::nullopt;
    bool ok = true;
    // Plaintext is produced before the tag has been checked, so the lambda records the outcome in
    // ok and the buffer is handed out only after ok is tested below. Returning it earlier would
    // release unauthenticated bytes.
    std::string saida = interno::texto_escrito(n_cifrado, [&](char* p, std::size_t) {
        auto* destino = reinterpret_cast<unsigned char*>(p);
        int n = 0;
        std::size_t total = 0;
        std::size_t pos = 0;
        while (ok && pos < n_cifrado) {
            const int fatia = static_cast<int>(std::min<std::size_t>(n_cifrado - pos, 1u << 30));
            ok = EVP_DecryptUpdate(ctx.p, destino + total, &n, u8(cifrado_com_tag) + pos, fatia) == 1;
            total += static_cast<std::size_t>(n);
            pos += static_cast<std::size_t>(fatia);
        }
        std::array<unsigned char, 16> tag{};
        // Copied out because the control call takes a non-const pointer, while the input is a
        // read-only view.
        std::copy_n(u8(cifrado_com_tag) + n_cifrado, 16, tag.begin());
        ok = ok && EVP_CIPHER_CTX_ctrl(ctx.p, EVP_CTRL_GCM_SET_TAG, 16, tag.data()) == 1 &&
             EVP_DecryptFinal_ex(ctx.p, destino + total, &n) == 1;
        return n_cifrado;
    });
    if (!ok) return std::nullopt;
    return saida;
}

// Cuts at the first n - 1 colons: "a:b:c" with n = 2 gives "a" and "b:c". The views point into
// texto, so the caller must keep that memory alive while using them.
std::optional<std::vector<std::string_view>> campos_separados(std::string_view texto, std::size_t n)
{
    std::vector<std::string_view> campos;
    std::size_t pos = 0;
    while (campos.size() + 1 < n) {
        const auto dois_pontos = texto.find(':', pos);
        if (dois_pontos == std::string_view::npos) return std::nullopt;
        campos.push_back(texto.substr(pos, dois_pontos - pos));
        pos = dois_pontos + 1;
    }
    campos.push_back(texto.substr(pos));
    return campos;
}

bool iguais_tempo_constante(std::string_view a, std::string_view b)
{
    // Only the contents are compared in constant time; a difference in length returns at once.
    if (a.size() != b.size()) return false;
    // An empty view may carry a null pointer, which is kept away from CRYPTO_memcmp.
    if (a.empty()) return true;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// ----------------------------------------------------------------- key store

bool _CRIPTO_OK() { return g_cripto_ok.load(); }
void _definir_cripto_ok_para_testes(bool ok) { g_cripto_ok.store(ok); }

fs::path _dir_local() { return base::PASTA_LOCAL(); }
fs::path _caminho_k1() { return _dir_local() / "inst_key.bin"; }

// Reads the file anew on each call and keeps no copy, so a key just written is seen by the next
// caller. Exactly 32 bytes are required: a key followed by a line end has 33 and counts as no key.
std::optional<std::string> carregar_k1()
{
    try {
        std::ifstream f(_caminho_k1(), std::ios::binary);
        if (!f) return std::nullopt;
        std::string dados((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        if (f.bad() || dados.size() != 32) return std::nullopt;
        return dados;
    } catch (...) {
        return std::nullopt;
    }
}

bool salvar_k1(std::string_view k1)
{
    // Two writers in one process would share the temporary name.
    std::lock_guard trava(g_escrita_k1);
    try {
        // Must come before the write: the rename would otherwise replace a damaged file that may
        // still hold something recoverable. If it cannot be moved, nothing is written.
        if (!interno::por_de_lado_se_nao_for_chave(_caminho_k1(), &tem_tamanho_de_k1)) return false;
        if (!interno::escrever_segredo(_caminho_k1(), k1)) return false;
        // Success means that the bytes now load from disk as this same key, not merely that the
        // write reported no error.
        const auto lido = carregar_k1();
        return lido && *lido == k1;
    } catch (...) {
        return false;
    }
}

// Repeats the steps of salvar_k1 instead of calling it, because g_escrita_k1 is already held here
// and is not recursive. When there is no earlier key, or it equals the new one, *anterior is left
// as it was.
bool salvar_k1_guardando_anterior(std::string_view k1, fs::path* anterior)
{
    std::lock_guard trava(g_escrita_k1);
    try {
        const auto antiga = carregar_k1();
        if (antiga && *antiga != k1) {
            // A key that opens data no other copy may hold: never dropped.
            const std::string carimbo =
                QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toStdString();
            fs::path destino = fs::path(_caminho_k1().string() + ".anterior-" + carimbo);
            // The stamp has a resolution of one second, so a second replacement within that second
            // takes the suffix "-2", then "-3", and no key kept earlier is overwritten.
            for (int i = 2; fs::exists(destino); ++i)
                destino = fs::path(_caminho_k1().string() + ".anterior-" + carimbo + "-" + std::to_string(i));
            // The old key must be on disk before the main file is touched; after the rename below,
            // its bytes would be gone from there.
            if (!interno::escrever_segredo(destino, *antiga)) return false;
            if (anterior) *anterior = destino;
            interno::log("AVISO", "K1 anterior diferente guardada em " + destino.string());
        }
        if (!interno::por_de_lado_se_nao_for_chave(_caminho_k1(), &tem_tamanho_de_k1)) return false;
        if (!interno::escrever_segredo(_caminho_k1(), k1)) return false;
        const auto lido = carregar_k1();
        return lido && *lido == k1;
    } catch (...) {
        return false;
    }
}

bool k1_disponivel() { return _CRIPTO_OK() && carregar_k1().has_value(); }

void _falhar_escrita_de_chave_para_testes(std::function<bool(const fs::path&)> falhar)
{
    std::lock_guard trava(g_falha_teste_mutex);
    g_falha_teste = std::move(falhar);
}

namespace interno {

bool por_de_lado_se_nao_for_chave(const fs::path& arquivo, bool (*e_chave)(std::string_view bytes))
{
    std::error_code ec;
    // symlink_status does not follow links, so a link at this path is not a regular file and is
    // set aside itself, whatever it points to. Nothing at the path means there is nothing to
    // protect.
    const auto st = fs::symlink_status(arquivo, ec);
    if (st.type() == fs::file_type::not_found) return true;
    if (fs::is_regular_file(st)) {
        // A key is a few dozen bytes: a larger file is not one, and is not read whole.
        std::ifstream f(arquivo, std::ios::binary);
        char buf[4096];
        f.read(buf, sizeof buf);
        // Reaching the end while asking for 4096 bytes proves that buf holds the whole file. A
        // 32-byte key gives gcount 32 with eof set; a file that cannot be opened or has 4096 bytes
        // or more does not set eof and is set aside.
        if (!f.bad() && f.eof() && e_chave(std::string_view(buf, static_cast<std::size_t>(f.gcount())))) return true;
    }
    if (!base::de_lado::por_de_lado(arquivo)) {
        log("ERRO", "arquivo de chave danificado nao pode ser posto de lado: " + arquivo.string());
        return false;
    }
    log("AVISO", "arquivo de chave danificado posto de lado: " + arquivo.string());
    return true;
}

bool escrever_segredo(const fs::path& destino, std::string_view dados)
{
    // Tested before the disk is touched, so a simulated failure leaves the target as it was.
    if (falha_de_teste(destino)) return false;
    try {
        // Keys are readable by this user only, and synced through the rename.
        base::io_atomico::escrever_atomico_privado(destino, dados);
        return true;
    } catch (...) {
        return false;
    }
}

// Both tests are needed: a no-break space is Zs by category, while tab and line feed are control
// characters and are caught by their direction, S and B.
bool eh_espaco(char32_t cp)
{
    if (QChar::category(cp) == QChar::Separator_Space) return true;
    const auto d = QChar::direction(cp);
    return d == QChar::DirWS || d == QChar::DirB || d == QChar::DirS;
}

std::string nome_do_host() { return QSysInfo::machineHostName().toStdString(); }

// Swallows exceptions, so a failing log cannot turn a finished key operation into a failed one.
void log(std::string_view nivel, std::string_view msg) noexcept
{
    try {
        base::_log_arquivo(nivel, msg);
    } catch (...) {
    }
}

}  // namespace interno

// ------------------------------------------------------------- K1 container

std::string criptografar_com(std::string_view k1, std::string_view dados)
{
    // A fresh nonce for each container: with GCM, two messages under the same key and nonce reveal
    // how their plaintexts differ and undermine the tag.
    return _criptografar_com_nonce(k1, aleatorio(12), dados);
}

std::string _criptografar_com_nonce(std::string_view k1, std::string_view nonce, std::string_view dados)
{
    if (nonce.size() != 12) throw std::runtime_error("nonce invalido");
    // Layout: magic in bytes 0 to 3, version at 4, nonce in 5 to 16, ciphertext from 17, then the
    // 16-byte tag. That is 33 bytes more than the data, so 100 bytes become 133.
    return interno::texto_escrito(dados.size() + 33, [&](char* p, std::size_t n) {
        std::memcpy(p, _MAGIC.data(), 4);
        p[4] = _VERSION;
        std::memcpy(p + 5, nonce.data(), 12);
        // Straight into the container: no second 10 MB copy.
        interno::aes_gcm_cifrar_em(k1, nonce, dados, p + 17);
        return n;
    });
}

std::optional<std::string> descriptografar_com(std::string_view k1, std::string_view dados)
{
    // 33 bytes is the container of empty data; anything shorter would make the fixed offsets below
    // run past the end. The magic is looked at by descriptografar, not here.
    if (dados.size() < 5 + 12 + 16) return std::nullopt;
    return aes_gcm_decifrar(k1, dados.substr(5, 12), dados.substr(17));
}

std::string criptografar(std::string_view dados)
{
    if (!_CRIPTO_OK()) return std::string(dados);
    const auto k1 = carregar_k1();
    if (!k1) return std::string(dados);
    return criptografar_com(*k1, dados);
}

std::optional<std::string> descriptografar(std::string_view dados)
{
    if (dados.empty()) return std::nullopt;
    // Lets data stored before a key existed pass through: criptografar returns it unmarked in that
    // case, and it comes back unchanged here.
    if (dados.substr(0, 4) != _MAGIC) return std::string(dados);
    if (!_CRIPTO_OK()) return std::nullopt;
    const auto k1 = carregar_k1();
    if (!k1) return std::nullopt;
    return descriptografar_com(*k1, dados);
}

bool eh_cifrado(std::string_view dados)
{
    return dados.size() >= 5 && dados.substr(0, 4) == _MAGIC && dados[4] == _VERSION;
}

// ------------------------------------------------ blind index, recovery code

namespace {

// UTF-8 to text and back with every character kept: QString::fromUtf8 and
// QString::fromUcs4 drop a leading U+FEFF, which would give "\uFEFFAna" the
// index (or the recovery code) of "Ana". Every white-space character lies in
// the BMP, so the tests below look at UTF-16 units and never split a pair.
QString de_utf8(std::string_view bytes)
{
    QStringDecoder dec(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return dec(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

bool espaco(QChar c) { return interno::eh_espaco(c.unicode()); }

}  // namespace

// Composes to NFC and then trims both ends, so "e" followed by U+0301 gets the same index as the
// single letter "é". Case and inner spaces are kept and do change the index.
std::string _normalizar_indice(std::string_view texto)
{
    const QString nfc = de_utf8(texto).normalized(QString::NormalizationForm_C);
    qsizetype ini = 0;
    qsizetype fim = nfc.size();
    while (ini < fim && espaco(nfc[ini])) ++ini;
    while (fim > ini && espaco(nfc[fim - 1])) --fim;
    return nfc.mid(ini, fim - ini).toStdString();
}

// The same text under the same K1 gives the same 64 hex digits, which allows equality lookups
// without the text. Changing the normalisation or the key makes stored indexes stop matching.
std::optional<std::string> indice_cego(std::string_view texto)
{
    const auto k1 = carregar_k1();
    if (!k1 || texto.empty()) return std::nullopt;
    return hex(hmac_sha256(*k1, _normalizar_indice(texto)));
}

// 20 random bytes are 160 bits, which is exactly 32 characters of 5 bits, so no bits are left over
// and no padding is needed. Eight groups of four with seven hyphens make 39 characters.
std::string gerar_codigo_recuperacao()
{
    static const char* alfabeto = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    const std::string bytes = aleatorio(20);
    std::string b32;
    std::uint64_t acumulado = 0;
    int bits = 0;
    for (const char c : bytes) {
        acumulado = (acumulado << 8) | static_cast<unsigned char>(c);
        bits += 8;
        while (bits >= 5) {
            // Takes the oldest five unused bits. After a first byte 0xFF, bits is 8 and 0xFF >> 3
            // gives 31, the character "7"; three bits wait for the next byte. Older bits stay in
            // acumulado but are masked off.
            b32.push_back(alfabeto[(acumulado >> (bits - 5)) & 0x1F]);
            bits -= 5;
        }
    }
    std::string codigo;
    for (std::size_t i = 0; i < b32.size(); i += 4) {
        if (i) codigo.push_back('-');
        codigo += b32.substr(i, 4);
    }
    return codigo;
}

// ------------------------------------------------------------- backup blob

std::string _normalizar_codigo(std::string_view rc)
{
    QString mantidos;
    for (const QChar c : de_utf8(rc))
        if (!espaco(c) && c != u'-') mantidos.append(c);
    return mantidos.toUpper().toStdString();
}

std::string _derivar_kek(std::string_view rc_norm, std::string_view salt, std::uint64_t n, std::uint64_t r,
                         std::uint64_t p)
{
    // n & (n - 1) is zero only for powers of two, as scrypt requires: 32768 & 32767 is 0, while
    // 32769 & 32768 is not.
    if (n < 2 || (n & (n - 1)) != 0 || r < 1 || p < 1) throw std::runtime_error("parametros scrypt invalidos");
    // Written as divisions so that huge values cannot wrap around, and r is bounded before 128 * r
    // is computed. With r = 8 the largest n is 134217728 / 1024 = 131072.
    if (p > P_MAX_SCRYPT || r > MEMORIA_MAX_SCRYPT / 128 || n > MEMORIA_MAX_SCRYPT / (128 * r))
        throw std::runtime_error("parametros scrypt acima do limite");
    std::string kek(32, '\0');
    // The memory limit is passed explicitly and exceeds the 128 MiB allowed for the table, leaving
    // room for scrypt's working buffers.
    if (EVP_PBE_scrypt(rc_norm.data(), rc_norm.size(), u8(salt), salt.size(), n, r, p,
                       2 * MEMORIA_MAX_SCRYPT + 1024 * 1024, reinterpret_cast<unsigned char*>(kek.data()),
                       kek.size()) != 1)
        throw std::runtime_error("scrypt falhou");
    return kek;
}

std::string _montar_blob_v4(std::string_view k1, std::string_view rc_norm)
{
    const std::string salt = aleatorio(16);
    const std::string nonce = aleatorio(12);
    return _montar_blob_v4_com(k1, rc_norm, salt, nonce, _SCRYPT_N, _SCRYPT_R, _SCRYPT_P);
}

std::string _montar_blob_v4_com(std::string_view k1, std::string_view rc_norm, std::string_view salt,
                                std::string_view nonce, std::uint64_t n, std::uint64_t r, std::uint64_t p)
{
    const std::string kek = _derivar_kek(rc_norm, salt, n, r, p);
    const std::string cifrado = aes_gcm_cifrar(kek, nonce, k1);
    // The parameters travel with the blob, so it still opens if the defaults change later. Base64
    // has no colon, so the separators stay unambiguous. A 32-byte K1 gives 12 + 32 + 16 = 60 bytes
    // in the last field, or 80 characters.
    return "v4:scrypt:" + std::to_string(n) + ":" + std::to_string(r) + ":" + std::to_string(p) + ":" + base64(salt) +
           ":" + base64(std::string(nonce) + cifrado);
}

// rc_norm must already have passed through _normalizar_codigo. A malformed blob, refused
// parameters and a wrong code all end as nullopt; the wrong code shows up as a tag that does not
// verify.
std::optional<std::string> _abrir_blob_v4(std::string_view blob, std::string_view rc_norm)
{
    try {
        if (blob.substr(0, 10) != "v4:scrypt:") return std::nullopt;
        const auto lidos = campos_separados(blob, 7);
        if (!lidos) return std::nullopt;
        const auto& campos = *lidos;
        // std::stoull alone would accept leading spaces, a sign or trailing text such as "8x".
        if (!eh_digito(campos[2]) || !eh_digito(campos[3]) || !eh_digito(campos[4])) return std::nullopt;
        const std::uint64_t n = std::stoull(std::string(campos[2]));
        const std::uint64_t r = std::stoull(std::string(campos[3]));
        const std::uint64_t p = std::stoull(std::string(campos[4]));
        const auto salt = de_base64(campos[5]);
        const auto carga = de_base64(campos[6]);
        // 28 bytes are the nonce plus the tag, which the split at byte 12 below relies on.
        if (!salt || !carga || carga->size() < 12 + 16) return std::nullopt;
        const std::string kek = _derivar_kek(rc_norm, *salt, n, r, p);
        auto k1 = aes_gcm_decifrar(kek, std::string_view(*carga).substr(0, 12), std::string_view(*carga).substr(12));
        if (!k1 || k1->size() != 32) return std::nullopt;
        return k1;
    } catch (...) {
        return std::nullopt;
    }
}

std::string nome_do_host() { return interno::nome_do_host(); }

}  // namespace veltramond::cripto
