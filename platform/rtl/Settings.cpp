#include "platform/rtl/Settings.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/rtl/SysUtils.h"

namespace rtl {

void CheckPrivateFile(const std::string& variable, const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return;
    if ((st.st_mode & (S_IRGRP | S_IROTH)) == 0) return;
    throw Exception("A configuração " + variable + " indica o arquivo " + path +
                    ", que outros usuários podem ler: deixe-o legível só pelo seu dono (chmod 600).");
}

std::optional<std::string> Setting(const std::string& name) {
    if (const char* value = std::getenv(name.c_str()); value && *value) return std::string(value);
    const std::string fileVariable = name + "_FILE";
    const char* file = std::getenv(fileVariable.c_str());
    if (!file || !*file) return std::nullopt;
    CheckPrivateFile(fileVariable, file);
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Exception("A configuração " + fileVariable + " indica um arquivo que não pode ser lido.");
    std::string value((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    return value;
}

}  // namespace rtl
