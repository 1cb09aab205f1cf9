#include "main/services.hpp"

#include "main/data_folder.hpp"

namespace tarnwick::main {

Services& services() {
    static Services current{[] { return data_folder(); }, &system_os()};
    return current;
}

}  // namespace tarnwick::main
