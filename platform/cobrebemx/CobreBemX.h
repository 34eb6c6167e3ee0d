#pragma once
// A stand-in for the outside slip component CobreBemX (ProgID
// "CobreBemX.ContaCorrente"): the account object with its slip defaults and
// its charge documents, with the members the slip run sets and calls. Every
// member keeps what is set, and every write or call is logged in order
// ("Objeto.Membro=valor"), as a caller of the component can be checked
// against it. The component prints each document without preview: a
// renderer the caller gives draws the document's pages, which go to the
// print layer.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/print/Page.h"

namespace cobrebemx {

// The component's log of member writes and calls, in order.
class TRegistro {
public:
    void Anota(const std::string& linha) { linhas_.push_back(linha); }
    const std::vector<std::string>& Linhas() const { return linhas_; }

private:
    std::vector<std::string> linhas_;
};

std::string TextoMembro(const std::string& v);
std::string TextoMembro(int v);
std::string TextoMembro(double v);
std::string TextoMembro(bool v);

// One member of an object: keeps its value, logs each write under its path.
template <class T>
class TMembro {
public:
    TMembro(std::shared_ptr<TRegistro> registro, std::string caminho, T inicial = T{})
        : registro_(std::move(registro)), caminho_(std::move(caminho)), valor_(std::move(inicial)) {}
    TMembro(const TMembro&) = delete;
    TMembro& operator=(const TMembro&) = delete;
    TMembro& operator=(const T& valor) {
        valor_ = valor;
        registro_->Anota(caminho_ + "=" + TextoMembro(valor_));
        return *this;
    }
    const T& operator()() const { return valor_; }
    operator const T&() const { return valor_; }

private:
    std::shared_ptr<TRegistro> registro_;
    std::string caminho_;
    T valor_;
};

using TTexto = TMembro<std::string>;
using TInteiro = TMembro<int>;
using TValor = TMembro<double>;

// The base of the component's objects: the shared log and the object's path.
class TObjeto {
protected:
    TObjeto(std::shared_ptr<TRegistro> r, std::string caminho) : r_(std::move(r)), caminho_(std::move(caminho)) {}
    std::string Membro(const std::string& nome) const { return caminho_ + "." + nome; }
    std::shared_ptr<TRegistro> r_;
    std::string caminho_;
};

class TSMTP : TObjeto {
public:
    TSMTP(std::shared_ptr<TRegistro> r, const std::string& c)
        : TObjeto(r, c), Servidor(r, Membro("Servidor")), Porta(r, Membro("Porta")), Usuario(r, Membro("Usuario")),
          Senha(r, Membro("Senha")) {}
    TTexto Servidor;
    TInteiro Porta;
    TTexto Usuario, Senha;
};

class TEmailFrom : TObjeto {
public:
    TEmailFrom(std::shared_ptr<TRegistro> r, const std::string& c)
        : TObjeto(r, c), Endereco(r, Membro("Endereco")), Nome(r, Membro("Nome")) {}
    TTexto Endereco, Nome;
};

class TPadroesEmail : TObjeto {
public:
    TPadroesEmail(std::shared_ptr<TRegistro> r, const std::string& c)
        : TObjeto(r, c), Assunto(r, Membro("Assunto")), EmailFrom(r, Membro("EmailFrom")),
          FormaEnvio(r, Membro("FormaEnvio")) {}
    TTexto Assunto;
    TEmailFrom EmailFrom;
    TInteiro FormaEnvio;
};

class TPadroesBoletoEmail : TObjeto {
public:
    TPadroesBoletoEmail(std::shared_ptr<TRegistro> r, const std::string& c)
        : TObjeto(r, c), SMTP(r, Membro("SMTP")), URLImagensCodigoBarras(r, Membro("URLImagensCodigoBarras")),
          URLLogotipo(r, Membro("URLLogotipo")), PadroesEmail(r, Membro("PadroesEmail")) {}
    TSMTP SMTP;
    TTexto URLImagensCodigoBarras, URLLogotipo;
    TPadroesEmail PadroesEmail;
};

class TPadroesBoletoImpresso : TObjeto {
public:
    TPadroesBoletoImpresso(std::shared_ptr<TRegistro> r, const std::string& c)
        : TObjeto(r, c), LayoutBoleto(r, Membro("LayoutBoleto")),
          HTMLReciboPersonalizado(r, Membro("HTMLReciboPersonalizado")),
          CaminhoImagensCodigoBarras(r, Membro("CaminhoImagensCodigoBarras")),
          ArquivoLogotipo(r, Membro("ArquivoLogotipo")), MargemSuperior(r, Membro("MargemSuperior")) {}
    TTexto LayoutBoleto, HTMLReciboPersonalizado, CaminhoImagensCodigoBarras, ArquivoLogotipo;
    TInteiro MargemSuperior;
};

class TPadroesBoleto : TObjeto {
public:
    TPadroesBoleto(std::shared_ptr<TRegistro> r, const std::string& c)
        : TObjeto(r, c), PadroesBoletoEmail(r, Membro("PadroesBoletoEmail")),
          PadroesBoletoImpresso(r, Membro("PadroesBoletoImpresso")) {}
    TPadroesBoletoEmail PadroesBoletoEmail;
    TPadroesBoletoImpresso PadroesBoletoImpresso;
};

class TPadroesDocumento : TObjeto {
public:
    TPadroesDocumento(std::shared_ptr<TRegistro> r, const std::string& c)
        : TObjeto(r, c), Demonstrativo(r, Membro("Demonstrativo")), InstrucoesCaixa(r, Membro("InstrucoesCaixa")) {}
    TTexto Demonstrativo, InstrucoesCaixa;
};

class TEnderecoEmail : TObjeto {
public:
    TEnderecoEmail(std::shared_ptr<TRegistro> r, const std::string& c)
        : TObjeto(r, c), Nome(r, Membro("Nome")), Endereco(r, Membro("Endereco")) {}
    TTexto Nome, Endereco;
};

class TEnderecosEmail : TObjeto {
public:
    TEnderecosEmail(std::shared_ptr<TRegistro> r, const std::string& c) : TObjeto(r, c) {}
    TEnderecoEmail& Add();
    int Count() const { return static_cast<int>(itens_.size()); }
    TEnderecoEmail& operator[](int i) const { return *itens_.at(static_cast<size_t>(i)); }

private:
    std::vector<std::unique_ptr<TEnderecoEmail>> itens_;
};

class TControleProcessamento : TObjeto {
public:
    TControleProcessamento(std::shared_ptr<TRegistro> r, const std::string& c)
        : TObjeto(r, c), Imprime(r, Membro("Imprime")), EnviaEmail(r, Membro("EnviaEmail")),
          GravaRemessa(r, Membro("GravaRemessa")) {}
    TInteiro Imprime, EnviaEmail, GravaRemessa;
};

class TDocumentoCobranca : TObjeto {
public:
    TDocumentoCobranca(std::shared_ptr<TRegistro> r, const std::string& c);
    TTexto NumeroDocumento, NomeSacado, CPFSacado, CNPJSacado, EnderecoSacado, BairroSacado, CidadeSacado,
        EstadoSacado, CepSacado, DataDocumento, DataVencimento, DataProcessamento;
    TValor ValorDocumento, ValorJurosDiaAtraso, PercentualJurosDiaAtraso, valorMultaAtraso, PercentualMultaAtraso,
        ValorDesconto, ValorOutrosAcrescimos;
    TPadroesDocumento PadroesBoleto;
    TEnderecosEmail EnderecosEmailSacado;
    TControleProcessamento ControleProcessamentoDocumento;
    TTexto NossoNumero;
    TMembro<bool> CalculaDacNossoNumero;
};

class TDocumentosCobranca : TObjeto {
public:
    TDocumentosCobranca(std::shared_ptr<TRegistro> r, const std::string& c) : TObjeto(r, c) {}
    void Clear();
    TDocumentoCobranca& Add();
    int Count() const { return static_cast<int>(itens_.size()); }
    TDocumentoCobranca& operator[](int i) const { return *itens_.at(static_cast<size_t>(i)); }

private:
    std::vector<std::unique_ptr<TDocumentoCobranca>> itens_;
};

// The account: its numbering, slip defaults and documents.
class TContaCorrente : TObjeto {
public:
    TContaCorrente();
    ~TContaCorrente();
    TContaCorrente(const TContaCorrente&) = delete;
    TContaCorrente& operator=(const TContaCorrente&) = delete;

    TTexto CodigoAgencia, NumeroContaCorrente, CodigoCedente, InicioNossoNumero, FimNossoNumero, ProximoNossoNumero;
    // Read only: the digits of the our-number field the component lays out.
    int MascaraNossoNumero() const { return 17; }
    TPadroesBoleto PadroesBoleto;
    TDocumentosCobranca DocumentosCobranca;

    // Draws a document's pages; the caller gives it (the component's own
    // drawing is outside this system). Without one nothing can be printed.
    std::function<print::TDocument(const TDocumentoCobranca&)> Renderizador;
    // Where the pages go: the system's print queue unless set.
    std::function<void(const print::TDocument&)> Impressao;

    // Prints every document at once, without preview.
    void ImprimeBoletosSemPreview();

    const TRegistro& Registro() const { return *r_; }
};

}  // namespace cobrebemx
