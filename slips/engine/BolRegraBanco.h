#pragma once
// Per-bank slip rules: one stateless class per bank code ("TBolBanco" + the
// three-digit code), registered by name once; callers share its one instance.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/StringList.h"

class TBolTitulo;
class TBolCobranca;  // the collection set of the remittance and return files

class TBolRegraBanco {
public:
    virtual ~TBolRegraBanco() = default;

    virtual std::string GetNomeBanco() const = 0;
    virtual std::string CalcularDigitoNossoNumero(const TBolTitulo& ATitulo) const = 0;
    // The 25 digits at positions 20-44 of the bar code.
    virtual std::string GetCampoLivreCodigoBarra(const TBolTitulo& ATitulo) const = 0;
    // Sets the display texts of the printed slip; an output the bank does not
    // set keeps what the caller passed in.
    virtual void FormatarBoleto(const TBolTitulo& ATitulo, std::string& AAgenciaCodigoCedente,
                                std::string& ANossoNumero, std::string& ACarteira, std::string& AEspecieDocumento,
                                std::string& AUsoBanco) const = 0;
    // Remittance lines; True when they are to be written to the file.
    virtual bool GerarRemessa(TBolCobranca& ACobranca, rtl::TStringList& Remessa) const;
    virtual bool LerRetorno(TBolCobranca& ACobranca, rtl::TStringList& Retorno) const;

    // The operations the class answers by name: the six above and any of its own.
    virtual std::vector<std::string> Operacoes() const;
    bool TemOperacao(std::string_view nome) const;

protected:
    // What the bank does with collection files.
    enum class TArquivos {
        Nenhum,        // both operations do nothing and return False
        Indisponivel,  // both raise "... não está disponível para o banco ..."
    };
    struct TConfigArquivos {
        TArquivos Arquivos = TArquivos::Nenhum;
        std::string CodigoMensagem;     // the code the messages show
        bool RetornoDizRemessa = false;  // the return message reads "arquivo remessa"
    };
    explicit TBolRegraBanco(TConfigArquivos arquivos) : arquivos_(std::move(arquivos)) {}

private:
    TConfigArquivos arquivos_;
};

// Class registry: one shared instance per bank class, found by the class
// name or by the three-digit code. The classes keep no state, so sharing the
// instance is the same as creating one per call.
class TBolRegistroBancos {
public:
    // The registry with every bank class registered (once, on first use).
    static TBolRegistroBancos& Instancia();

    // A name "TBolBanco" + three digits is also found by its code.
    void RegisterClass(const std::string& nome, std::unique_ptr<const TBolRegraBanco> classe);
    // Nullptr when no class of that exact name is registered.
    const TBolRegraBanco* GetClass(std::string_view nome) const;
    // Nullptr when the key is not three digits or no class serves it.
    const TBolRegraBanco* PorCodigo(std::string_view chave) const;
    const std::vector<std::string>& Nomes() const { return nomes_; }

private:
    TBolRegistroBancos() = default;
    std::map<std::string, std::unique_ptr<const TBolRegraBanco>, std::less<>> classes_;
    std::array<const TBolRegraBanco*, 1000> porCodigo_{};
    std::vector<std::string> nomes_;
};

// Registers the 28 bank classes; the plug-ins call it when they load, and the
// registry runs it on first use. Runs once.
void RegistrarClassesBolBanco();

// The rules of the class "TBolBanco" + chave, or nullptr when there is none.
const TBolRegraBanco* RegraBanco(std::string_view chave);
