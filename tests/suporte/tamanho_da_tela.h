#pragma once
// The screen size a window gives its screens, for fixtures that run on the
// stand-in window or on the real one: the stand-in keeps it in plain
// fields, the real window in its own.

#include <utility>

namespace vt_teste {

template <class App>
std::pair<int, int> tamanho(const App* a)
{
    if constexpr (requires { a->sw_; })
        return {a->sw_, a->sh_};
    else
        return {a->_sw, a->_sh};
}

template <class App>
void definir_tamanho(App* a, int w, int h)
{
    if constexpr (requires { a->sw_; }) {
        a->sw_ = w;
        a->sh_ = h;
    } else {
        a->_sw = w;
        a->_sh = h;
    }
}

}  // namespace vt_teste
