#include "payments/U_Impressora_Cheque_Driver.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>

namespace pagamento {

int UltimoResultadoDriverCheque = 0;

namespace {

// The folder of the module holding this code: the plug-in, or the program
// it is linked into.
std::string PastaDoModulo() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&PastaDoModulo), &info) == 0 || !info.dli_fname) return {};
    return std::filesystem::path(info.dli_fname).parent_path().string();
}

class TBiblioteca {
public:
    explicit TBiblioteca(const std::string& nome) : nome_(nome) {
        // the plug-in's folder, the host's folder of plug-ins, then the library path
        const char* plugins = std::getenv("KORVA_PLUGIN_DIR");
        for (const std::string& pasta : {PastaDoModulo(), std::string(plugins ? plugins : "")}) {
            if (handle_ || pasta.empty()) continue;
            const std::filesystem::path caminho = std::filesystem::path(pasta) / nome;
            if (std::filesystem::exists(caminho)) handle_ = dlopen(caminho.c_str(), RTLD_NOW | RTLD_LOCAL);
        }
        if (!handle_) handle_ = dlopen(nome.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) throw EDriverCheque("Driver da impressora de cheques não encontrado: " + nome);
    }
    ~TBiblioteca() {
        if (handle_) dlclose(handle_);
    }
    template <class F>
    F* Funcao(const char* nome, bool obrigatoria = true) const {
        void* f = dlsym(handle_, nome);
        if (!f && obrigatoria)
            throw EDriverCheque("Função " + std::string(nome) + " não encontrada no driver " + nome_);
        return reinterpret_cast<F*>(f);
    }

private:
    std::string nome_;
    void* handle_ = nullptr;
};

// The bound drivers: made at first use, released by the plug-in's LibExit
// (LiberaDriversCheque), never from a destructor run while the plug-in is
// being unloaded. The tables' function-local statics, destroyed there (they
// closed the driver from inside the unload), still ran at the program's exit
// in the unloaded code, and the host crashed as it ended.
template <class TDriver>
struct TCarregado {
    std::unique_ptr<TBiblioteca> lib;
    TDriver d;
};
std::unique_ptr<TCarregado<TDriverBematech>> bematech;
std::unique_ptr<TCarregado<TDriverSchalter>> schalter;

std::mutex trava;
const TDriverBematech* bematechDeFora = nullptr;
const TDriverSchalter* schalterDeFora = nullptr;

}  // namespace

const TDriverBematech& DriverBematech() {
    std::lock_guard<std::mutex> g(trava);
    if (bematechDeFora) return *bematechDeFora;
    if (!bematech) {
        auto nova = std::make_unique<TBiblioteca>("libBemaDP32.so");
        TDriverBematech t;
        t.IniciaPorta = nova->Funcao<int(const char*)>("Bematech_DP_IniciaPorta");
        t.ImprimeCheque = nova->Funcao<int(const char*, const char*, const char*, const char*, const char*, const char*)>(
            "Bematech_DP_ImprimeCheque");
        if (auto* f = nova->Funcao<int()>("Bematech_DP_FechaPorta", false)) t.FechaPorta = f;
        bematech = std::make_unique<TCarregado<TDriverBematech>>(TCarregado<TDriverBematech>{std::move(nova), std::move(t)});
    }
    return bematech->d;
}

const TDriverSchalter& DriverSchalter() {
    std::lock_guard<std::mutex> g(trava);
    if (schalterDeFora) return *schalterDeFora;
    if (!schalter) {
        auto nova = std::make_unique<TBiblioteca>("libnscheq.so");
        TDriverSchalter t;
        t.ChangePort = nova->Funcao<int(int)>("NSCheq_ChangePort");
        t.SendBank = nova->Funcao<int(const char*)>("cmdsSendBank");
        t.SendCity = nova->Funcao<int(const char*)>("cmdsSendCity");
        t.SendDate = nova->Funcao<int(int, const char*, const char*, const char*)>("cmdsSendDate");
        t.SendName = nova->Funcao<int(const char*)>("cmdsSendName");
        t.SendValor = nova->Funcao<int(const char*)>("cmdsSendValor");
        schalter = std::make_unique<TCarregado<TDriverSchalter>>(TCarregado<TDriverSchalter>{std::move(nova), std::move(t)});
    }
    return schalter->d;
}

void LiberaDriversCheque() {
    std::lock_guard<std::mutex> g(trava);
    bematech.reset();
    schalter.reset();
}

void SubstituiDriverBematech(const TDriverBematech* driver) {
    std::lock_guard<std::mutex> g(trava);
    bematechDeFora = driver;
}

void SubstituiDriverSchalter(const TDriverSchalter* driver) {
    std::lock_guard<std::mutex> g(trava);
    schalterDeFora = driver;
}

}  // namespace pagamento
