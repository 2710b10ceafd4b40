#pragma once
// Environment variables changed for the life of an object and put back as
// they were when it goes: set again, or unset where there was none.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace vt_teste {

class VariavelTemporaria {
public:
    // `valor` nullopt: unset for the life of the object.
    VariavelTemporaria(const char* nome, std::optional<std::string> valor) : nome_(nome)
    {
        if (const char* v = std::getenv(nome)) antes_ = v;
        if (valor)
            ::setenv(nome, valor->c_str(), 1);
        else
            ::unsetenv(nome);
    }
    ~VariavelTemporaria()
    {
        if (antes_)
            ::setenv(nome_, antes_->c_str(), 1);
        else
            ::unsetenv(nome_);
    }
    VariavelTemporaria(const VariavelTemporaria&) = delete;
    VariavelTemporaria& operator=(const VariavelTemporaria&) = delete;

private:
    const char* nome_;
    std::optional<std::string> antes_;
};

// The machine's time zone (a TZ value, "<-03>3") for the life of the object.
class FusoTemporario {
public:
    explicit FusoTemporario(const char* tz) : tz_(std::in_place, "TZ", tz) { ::tzset(); }
    ~FusoTemporario()
    {
        tz_.reset();
        ::tzset();
    }
    FusoTemporario(const FusoTemporario&) = delete;
    FusoTemporario& operator=(const FusoTemporario&) = delete;

private:
    std::optional<VariavelTemporaria> tz_;
};

}  // namespace vt_teste
