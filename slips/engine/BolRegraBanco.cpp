#include "slips/engine/BolRegraBanco.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "slips/engine/BolBancos.h"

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
    const std::vector<std::string> operacoes = Operacoes();
    return std::find(operacoes.begin(), operacoes.end(), nome) != operacoes.end();
}

TBolRegistroBancos& TBolRegistroBancos::Instancia() {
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

void TBolRegistroBancos::RegisterClass(const std::string& nome, TBolRegraBancoClass classe) {
    if (classes_.emplace(nome, std::move(classe)).second) nomes_.push_back(nome);
}

const TBolRegraBancoClass* TBolRegistroBancos::GetClass(std::string_view nome) const {
    const auto it = classes_.find(nome);
    return it == classes_.end() ? nullptr : &it->second;
}

void RegistrarClassesBolBanco() { TBolRegistroBancos::Instancia(); }

std::unique_ptr<TBolRegraBanco> CriarRegraBanco(std::string_view chave) {
    std::string nome = "TBolBanco";
    nome.append(chave);
    const TBolRegraBancoClass* classe = TBolRegistroBancos::Instancia().GetClass(nome);
    return classe ? (*classe)() : nullptr;
}
