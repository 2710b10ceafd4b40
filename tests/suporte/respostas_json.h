#pragma once
// One answer of every JSON kind a peer could send where the program asks a
// yes/no question: the booleans, texts that read as yes or no, numbers,
// null, lists and objects, empty and not. Only the first is a yes.

#include <vector>

#include <nlohmann/json.hpp>

namespace vt_teste {

inline std::vector<nlohmann::ordered_json> respostas_de_todo_tipo()
{
    using J = nlohmann::ordered_json;
    return {J(true),
            J(false),
            J("true"),
            J("false"),
            J("0"),
            J("1"),
            J("no"),
            J("sim"),
            J("t"),
            J(""),
            J(0),
            J(1),
            J(-1),
            J(0.5),
            J(nullptr),
            J::array(),
            J::array({false}),
            J::array({true}),
            J::array({0}),
            J::object(),
            J{{"ok", false}},
            J{{"ok", "false"}},
            J{{"ok", true}},
            J{{"v", false}}};
}

}  // namespace vt_teste
