/*
 * Passes the arguments, without the program's name, to RunErphost and returns its status as the
 * exit code.
 */
#include <iostream>

#include "host/Erphost.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return erphost::RunErphost(args, std::cout, std::cerr);
}
