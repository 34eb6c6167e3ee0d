/*
 * Keeps one object per bank rule class and finds it by class name or three-digit code; it also
 * holds the default answers for collection files. The first call of Instancia builds the registry
 * and runs the registering functions, and later calls just hand it out. RegisterClass feeds three
 * stores that must agree: the map owns the objects, the list keeps the order of registration, and
 * the array gives the direct way from a code, which RegraBanco uses.
 */
#include "slips/engine/BolRegraBanco.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "slips/engine/BolBancos.h"

// The default for a bank class that does not override it: the collection set and the list are left
// as they came.
bool TBolRegraBanco::GerarRemessa(TBolCobranca&, rtl::TStringList&) const {
    if (arquivos_.Arquivos == TArquivos::Indisponivel)
        throw rtl::Exception("Geração de arquivo remessa não está disponível para o banco " + arquivos_.CodigoMensagem +
                             " - " + GetNomeBanco());
    return false;
}

bool TBolRegraBanco::LerRetorno(TBolCobranca&, rtl::TStringList&) const {
    if (arquivos_.Arquivos == TArquivos::Indisponivel)
        throw rtl::Exception(std::string("Processamento de arquivo ") +
                             (arquivos_.RetornoDizRemessa ? "remessa" : "retorno") +
                             " não está disponível para o banco " + arquivos_.CodigoMensagem + " - " + GetNomeBanco());
    return false;
}

std::vector<std::string> TBolRegraBanco::Operacoes() const {
    return {"GetNomeBanco",   "CalcularDigitoNossoNumero", "GetCampoLivreCodigoBarra",
            "FormatarBoleto", "GerarRemessa",              "LerRetorno"};
}

bool TBolRegraBanco::TemOperacao(std::string_view nome) const {
    // Operacoes is virtual, so names added by a bank class are found too. An override has to list
    // the six common names again, or callers that ask here first will skip them.
    const std::vector<std::string> operacoes = Operacoes();
    return std::find(operacoes.begin(), operacoes.end(), nome) != operacoes.end();
}

TBolRegistroBancos& TBolRegistroBancos::Instancia() {
    // A local static is initialised once, even with several threads. The registering functions get
    // the registry as an argument; calling Instancia from inside one would re-enter this
    // initialisation, which the language leaves undefined.
    static TBolRegistroBancos* registro = [] {
        static TBolRegistroBancos instancia;
        // The order of the plug-ins' load: the registry keeps it.
        RegistrarBolBanco707(instancia);
        RegistrarBolBanco237(instancia);
        RegistrarBolBanco001(instancia);
        RegistrarBolBanco004(instancia);
        RegistrarBolBanco275(instancia);
        RegistrarBolBanco356(instancia);
        RegistrarBolBanco033(instancia);
        RegistrarBolBanco341(instancia);
        RegistrarBolBanco453(instancia);
        RegistrarBolBanco422(instancia);
        RegistrarBolBanco399(instancia);
        RegistrarBolBanco479(instancia);
        RegistrarBolBanco409(instancia);
        RegistrarBolBanco347(instancia);
        RegistrarBolBanco653(instancia);
        RegistrarBolBanco745(instancia);
        RegistrarBolBanco748(instancia);
        RegistrarBolBanco756(instancia);
        RegistrarBolBanco104(instancia);
        RegistrarBolBanco246(instancia);
        RegistrarBolBanco212(instancia);
        RegistrarBolBanco643(instancia);
        RegistrarBolBanco224(instancia);
        RegistrarBolBanco021(instancia);
        RegistrarBolBanco604(instancia);
        RegistrarBolBanco329(instancia);
        RegistrarBolBanco457(instancia);
        RegistrarBolBanco094(instancia);
        return &instancia;
    }();
    return *registro;
}

namespace {

// The code of a class name "TBolBanco" + three digits; -1 for any other name.
int CodigoDaChave(std::string_view chave) {
    // Exactly three digits give 0 to 999, which fits the 1000 places of porCodigo_. "021" gives
    // 21.
    if (chave.size() != 3) return -1;
    int codigo = 0;
    for (char c : chave) {
        if (c < '0' || c > '9') return -1;
        codigo = codigo * 10 + (c - '0');
    }
    return codigo;
}

constexpr std::string_view kPrefixo = "TBolBanco";

}  // namespace

void TBolRegistroBancos::RegisterClass(const std::string& nome, std::unique_ptr<const TBolRegraBanco> classe) {
    // The first class under a name stays and the newcomer is destroyed, so pointers already handed
    // out remain valid.
    if (classes_.count(nome) != 0) return;
    // Taken before the move below, which leaves `classe` empty.
    const TBolRegraBanco* regra = classe.get();
    classes_.emplace(nome, std::move(classe));
    nomes_.push_back(nome);
    // "TBolBanco237" has 9 + 3 characters and goes to place 237. A name of another shape is still
    // found by GetClass.
    if (nome.size() == kPrefixo.size() + 3 && std::string_view(nome).substr(0, kPrefixo.size()) == kPrefixo) {
        const int codigo = CodigoDaChave(std::string_view(nome).substr(kPrefixo.size()));
        if (codigo >= 0) porCodigo_[static_cast<size_t>(codigo)] = regra;
    }
}

const TBolRegraBanco* TBolRegistroBancos::GetClass(std::string_view nome) const {
    const auto it = classes_.find(nome);
    return it == classes_.end() ? nullptr : it->second.get();
}

const TBolRegraBanco* TBolRegistroBancos::PorCodigo(std::string_view chave) const {
    const int codigo = CodigoDaChave(chave);
    // The places start as null, so a code without a class gives nullptr.
    return codigo < 0 ? nullptr : porCodigo_[static_cast<size_t>(codigo)];
}

void RegistrarClassesBolBanco() { TBolRegistroBancos::Instancia(); }

const TBolRegraBanco* RegraBanco(std::string_view chave) { return TBolRegistroBancos::Instancia().PorCodigo(chave); }
