/*
 * Locates the plug-ins, lists what a library file exports and loads libraries to call them.
 * ExportedNames parses the ELF file as plain data, so none of the library's code runs, whereas
 * PluginLibrary goes through the dynamic loader and owns the handle. Failures are raised as
 * rtl::Exception with the path in the text, except in Find, where a missing name is an ordinary
 * answer.
 */
#include "host/Plugins.h"

#include <dlfcn.h>
#include <elf.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/rtl/SysUtils.h"

namespace erphost {

const std::vector<std::string>& PluginNames() {
    static const std::vector<std::string> names = {"finplug", "salesplug", "reportplug"};
    return names;
}

std::string PluginPath(const std::string& dir, const std::string& name) {
    std::string d = dir.empty() ? "." : dir;
    if (d.back() != '/') d += '/';
    return d + "lib" + name + ".so";
}

std::string ExecutableDir() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    // readlink writes no terminating zero, so the length must come from its result.
    std::string path(buf, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

namespace {

template <typename T>
T ReadAt(const std::string& image, size_t offset, const std::string& path) {
    // The offset is compared first because the subtraction is unsigned and would wrap if the
    // offset lay past the end.
    if (offset > image.size() || image.size() - offset < sizeof(T))
        throw rtl::Exception(path + ": truncated ELF file");
    T value;
    // Copied rather than cast, as an offset taken from the file need not be aligned for T.
    std::memcpy(&value, image.data() + offset, sizeof(T));
    return value;
}

}  // namespace

std::vector<std::string> ExportedNames(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw rtl::Exception(path + ": cannot be read");
    // One read: a plug-in with its debug information runs to tens of megabytes.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg answers -1 on failure, which must not reach the conversion to size_t below.
    if (size < 0) throw rtl::Exception(path + ": cannot be read");
    in.seekg(0, std::ios::beg);
    std::string image(static_cast<size_t>(size), '\0');
    if (!in.read(image.data(), size)) throw rtl::Exception(path + ": cannot be read");
    if (image.size() < EI_NIDENT || std::memcmp(image.data(), ELFMAG, SELFMAG) != 0 ||
        image[EI_CLASS] != ELFCLASS64)
        throw rtl::Exception(path + ": not a 64-bit ELF file");
    auto header = ReadAt<Elf64_Ehdr>(image, 0, path);
    if (header.e_type != ET_DYN) throw rtl::Exception(path + ": not a shared object");

    std::vector<std::string> names;
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        auto section = ReadAt<Elf64_Shdr>(image, header.e_shoff + size_t{i} * header.e_shentsize, path);
        if (section.sh_type != SHT_DYNSYM) continue;
        // For a dynamic symbol table, sh_link is the index of the section holding its names.
        auto strings = ReadAt<Elf64_Shdr>(image, header.e_shoff + size_t{section.sh_link} * header.e_shentsize, path);
        // An entry size of 0 counts as an empty table and avoids dividing by zero.
        size_t count = section.sh_entsize ? section.sh_size / section.sh_entsize : 0;
        // Entry 0 of an ELF symbol table is reserved and names nothing.
        for (size_t k = 1; k < count; ++k) {
            auto sym = ReadAt<Elf64_Sym>(image, section.sh_offset + k * section.sh_entsize, path);
            // Only functions this object defines and shows to others.
            if (sym.st_shndx == SHN_UNDEF || ELF64_ST_TYPE(sym.st_info) != STT_FUNC ||
                ELF64_ST_BIND(sym.st_info) == STB_LOCAL || ELF64_ST_VISIBILITY(sym.st_other) != STV_DEFAULT)
                continue;
            size_t at = strings.sh_offset + sym.st_name;
            if (at >= image.size()) throw rtl::Exception(path + ": truncated ELF file");
            // Names are stored zero-terminated; the search runs on the whole image, so a name
            // without an end is reported as truncation.
            size_t end = image.find('\0', at);
            if (end == std::string::npos) throw rtl::Exception(path + ": truncated ELF file");
            names.push_back(image.substr(at, end - at));
        }
    }
    std::sort(names.begin(), names.end());
    // unique drops only neighbours, so it depends on the sort above.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// RTLD_NOW resolves symbols at load time, so a missing function fails here and not at its first
// call. When this raises, the destructor does not run, and there is no handle to close.
PluginLibrary::PluginLibrary(const std::string& path) : path_(path) {
    // RTLD_LOCAL: each plug-in keeps its own copy of the shared units, as the
    // host's separate libraries do.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        // dlerror clears its message once read, so it is called a single time and the result kept.
        const char* why = dlerror();
        throw rtl::Exception("cannot load " + path + ": " + (why ? why : "unknown error"));
    }
}

PluginLibrary::~PluginLibrary() {
    // Pointers obtained from Find or Entry must not be used after this.
    if (handle_) dlclose(handle_);
}

void* PluginLibrary::Find(const std::string& name) const { return dlsym(handle_, name.c_str()); }

void* PluginLibrary::Require(const std::string& name) const {
    void* entry = Find(name);
    if (!entry) throw rtl::Exception(path_ + " does not export " + name);
    return entry;
}

}  // namespace erphost
