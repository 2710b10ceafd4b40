/*
 * Makes a fresh Ed25519 key through OpenSSL on construction and derives both the public key and
 * the signatures from it, so a signature verifies only against the public key of the same object.
 * A failing OpenSSL step throws std::runtime_error.
 */
#pragma once
// A throw-away Ed25519 key pair for tests that need a signed file: the
// public key as the installation's setting holds it (base64 of the raw
// bytes) and detached signatures (raw bytes).
#include <memory>
#include <stdexcept>
#include <string>

#include <openssl/evp.h>

#include <QByteArray>

namespace vt_teste {

class ChaveEd25519 {
public:
    ChaveEd25519()
    {
        EVP_PKEY* k = nullptr;
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                        &EVP_PKEY_CTX_free);
        if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &k) != 1)
            throw std::runtime_error("ed25519 keygen");
        // Ownership passes here; the context is released separately on leaving the constructor.
        chave_.reset(k);
    }
    std::string publica_base64() const
    {
        // A raw Ed25519 public key is exactly 32 bytes, which gives 44 base64 characters.
        unsigned char bruta[32];
        size_t n = sizeof bruta;
        if (EVP_PKEY_get_raw_public_key(chave_.get(), bruta, &n) != 1) throw std::runtime_error("ed25519 pub");
        return QByteArray(reinterpret_cast<const char*>(bruta), static_cast<qsizetype>(n)).toBase64().toStdString();
    }
    std::string assinar(const std::string& dados) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        std::string sig(64, '\0');
        size_t n = sig.size();
        // The digest stays null because Ed25519 does its own hashing and signs the whole message
        // in one call.
        if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, chave_.get()) != 1 ||
            EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &n,
                           reinterpret_cast<const unsigned char*>(dados.data()), dados.size()) != 1)
            throw std::runtime_error("ed25519 sign");
        sig.resize(n);
        return sig;
    }

private:
    // The deleter is a function pointer, so it must be supplied here.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> chave_{nullptr, &EVP_PKEY_free};
};

}  // namespace vt_teste
