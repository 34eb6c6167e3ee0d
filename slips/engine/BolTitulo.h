#pragma once
// The slip model: one bank slip with its assignor, payer and guarantor. The
// objects own their parts as members; Assign copies the listed fields into
// the existing parts and never shares them, so copying is Assign only.
#include <algorithm>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/print/Render.h"
#include "platform/print/Report.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "slips/engine/BolCodBar.h"
#include "slips/engine/BolTipos.h"

class TBolEndereco {
public:
    TBolEndereco() = default;
    TBolEndereco(const TBolEndereco&) = delete;
    TBolEndereco& operator=(const TBolEndereco&) = delete;
    void Assign(const TBolEndereco& source);

    std::string Rua, Numero, Complemento, Bairro, Cidade, EMail;
    const std::string& Estado() const { return estado_; }
    void SetEstado(std::string_view value);  // cut to 2 characters
    const std::string& CEP() const { return cep_; }
    void SetCEP(std::string_view value);     // cut to 8 characters

private:
    std::string estado_, cep_;
};

class TBolBanco {
public:
    TBolBanco() = default;
    TBolBanco(const TBolBanco&) = delete;
    TBolBanco& operator=(const TBolBanco&) = delete;
    void Assign(const TBolBanco& source);

    // Empty or exactly three digits: "1" is stored as "001", "1234" as "234",
    // and "", "0" or "000" as empty.
    const std::string& Codigo() const { return codigo_; }
    void SetCodigo(std::string_view value);
    // Modulo 11 of the code; empty for an empty code.
    std::string Digito() const;
    // The name given by the bank's rule class; raises when there is none.
    std::string Nome() const;

private:
    std::string codigo_;
};

class TBolContaBancaria {
public:
    TBolContaBancaria() = default;
    TBolContaBancaria(const TBolContaBancaria&) = delete;
    TBolContaBancaria& operator=(const TBolContaBancaria&) = delete;
    // Leaves out the correspondent fields, CIP, BoletoResponsabilidade,
    // ImprimirDigitoBoleto and NossoNumeroRegraPadrao.
    void Assign(const TBolContaBancaria& source);

    TBolBanco Banco;
    std::string CodigoAgencia, DigitoAgencia, PostoAgencia, NumeroConta, DigitoConta;
    // Three-digit code of the bank through which the slips are issued; empty when none.
    std::string BancoCorrespondente;
    std::string CodigoAgenciaCorrespondente, DigitoAgenciaCorrespondente, NumeroContaCorrespondente,
        DigitoContaCorrespondente;
    std::string CIP, NomeCliente, TipoConta, UsoBanco, TipoContrato, NumeroContrato, DigitoContrato,
        BoletoResponsabilidade;
    int ImprimirDigitoBoleto = 0;    // 1 = print the our-number check digit (banks 001, 756)
    int NossoNumeroRegraPadrao = 0;  // 1 = standard our-number display of bank 237
};

class TBolPessoa {
public:
    TBolPessoa() = default;
    virtual ~TBolPessoa() = default;
    TBolPessoa(const TBolPessoa&) = delete;
    TBolPessoa& operator=(const TBolPessoa&) = delete;
    void Assign(const TBolPessoa& source);

    TTipoInscricao TipoInscricao = tiPessoaFisica;
    std::string NumeroCPFCGC, Nome, RazaoSocial, EnderecoCedente;
    TBolEndereco Endereco;
    TBolContaBancaria ContaBancaria;
};

class TBolCedente : public TBolPessoa {
public:
    // Leaves out IdentificacaoEmpresa and CodigoEmpresaBanco.
    void Assign(const TBolCedente& source);

    std::string CodigoConvenio, IdentificacaoEmpresa, CodigoEmpresaBanco, CodigoCedente, DigitoCodigoCedente,
        LinhaDigitavelRecibPagador;
    bool Cedente7posicoes = false;  // bank 104: 7-digit assignor code, no digit
};

class TBoletoLayout;
class TBoleto;
class TBoleto021;
class TBoleto104;
class TBoletoSemRegistro;

class TBolTitulo {
public:
    TBolTitulo() = default;
    virtual ~TBolTitulo() = default;
    TBolTitulo(const TBolTitulo&) = delete;
    TBolTitulo& operator=(const TBolTitulo&) = delete;
    // Leaves out DataJuliana and ChaveASBACE.
    void Assign(const TBolTitulo& source);

    TTipoOcorrencia TipoOcorrencia = toRemessaRegistrar;
    std::string OcorrenciaOriginal, MotivoRejeicaoComando;
    std::string LocalPagamento = "PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO";
    TBolCedente Cedente;
    TBolPessoa Sacado, SacadoAvalista;
    std::string SeuNumero, NossoNumero, NumeroDocumento, Carteira;
    TAceiteDocumento AceiteDocumento = adNao;
    TImprimeComprovanteEntrega ImprimeComprovanteEntrega = aNao;
    TImprimeFichaRegistro ImprimeFichaRegistro = tNao;
    TEspecieDocumento EspecieDocumento = edRecibo;
    rtl::TDateTime DataProcessamento = 0, DataDocumento = 0, DataVencimento = 0, DataOcorrencia = 0,
                   DataCredito = 0, DataAbatimento = 0, DataDesconto = 0, DataMoraJuros = 0, DataProtesto = 0,
                   DataBaixa = 0;
    rtl::Currency ValorDocumento, ValorDespesaCobranca, ValorAbatimento, ValorDesconto, ValorMoraJuros, ValorIOF,
        ValorOutrasDespesas, ValorOutrosCreditos;
    rtl::TStringList Instrucoes;
    TEmissaoBoleto EmissaoBoleto = ebClienteEmite;
    rtl::Currency DescontoAbatimento, ValorCobrado;
    std::string Parcela;                  // instalment (bank 756 free field)
    int TipoIdentificadorBoleto = 4;
    int CobrancaRegistrada = 1;           // 1 = registered collection (banks 399, 748)
    std::string DataJuliana;              // bank 399 unregistered slips, from the caller
    std::string ChaveASBACE;              // set by CodigoBarra: bank 021's free field
    int GeraObsevacaoPadraoVariaveis = 0;  // name spelled so

    // The our-number check digit by the rules of the assignor's bank.
    std::string DigitoNossoNumero() const { return CalcularDigitoNossoNumero(); }
    std::string CalcularDigitoNossoNumero() const;
    // A new bar code of the slip; sets ChaveASBACE. Raises, leaving the title
    // unchanged, when a field does not fit the bar code.
    TBolCodBar CodigoBarra();
    // The three decimal texts added, as the shortest decimal text of the sum.
    std::string ModuloHsbc(const std::string& valor1, const std::string& valor2, const std::string& valor3) const;

    // Output of the printed slip (BolSaida.cpp): each call fills a layout of
    // its own and frees it before it returns, also when it fails.
    void Visualizar();  // modal preview
    void Imprimir();    // one job on the layout's printer
    // Writes the slip as a PDF into the program's private temporary folder and
    // returns its path; "I" also prints it, "V" also previews it. Origin "A"
    // keeps the layout's printer, any other takes a PDF printer when there is
    // one. MensagemInstrucao ends with exactly the printed instruction lines.
    std::string GerarPDF(const std::string& Operacao, const std::string& OrigemGeracao,
                         rtl::TStringList& MensagemInstrucao);
    // "Tit" + our number + document + the digits of the current date and
    // time + ".pdf", made a valid file name.
    std::string NomeArquivoPDF() const;
    // The pages of the slip on its layout (callers that print elsewhere).
    print::TDocument DocumentoBoleto();
    // The layout of this slip's bank, filled; raises as the fill does.
    std::unique_ptr<TBoletoLayout> PrepararLayout();
    // TBoleto filled, whatever the bank (the layout of the pictures).
    std::unique_ptr<TBoletoLayout> PrepararLayoutImagem();
    // The first page on TBoleto at 96 dpi, black and white.
    print::TRaster ImagemBoleto();
    // The compensation slip cut from its page, stretched to the page's width.
    print::TRaster ImagemFichaCompensacao();

private:
    void PrepararBoleto(TBoleto& Boleto);
    void PrepararBoleto021(TBoleto021& Boleto);
    void PrepararBoleto104(TBoleto104& Boleto);
    void PrepararBoletoSemRegistro(TBoletoSemRegistro& Boleto);
};

// The first installed printer whose name holds "PDF" in any letter case
// becomes the report's printer; without one the report keeps its own.
void SelecionarImpressoraPDF(print::TReport& Relatorio);

// The rule-class key of a title: its assignor's bank code in three digits,
// bank 229 served by the rules of 237.
std::string ChaveRegraBanco(const TBolTitulo& titulo);

// Owning list of titles.
class TBolTituloList {
public:
    TBolTituloList() = default;
    TBolTituloList(const TBolTituloList&) = delete;
    TBolTituloList& operator=(const TBolTituloList&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    // Appends a copy (by Assign); the caller keeps its own object.
    int Add(const TBolTitulo& titulo);
    // Store the given object itself, which the list then owns.
    void Insert(int index, std::unique_ptr<TBolTitulo> titulo);
    void SetItem(int index, std::unique_ptr<TBolTitulo> titulo);
    TBolTitulo& GetItem(int index) const;  // raises a list-index error when out of range
    TBolTitulo& operator[](int index) const { return GetItem(index); }
    int IndexOf(const TBolTitulo* titulo) const;
    // Frees the object; its former index, -1 when absent.
    int Remove(const TBolTitulo* titulo);
    void Clear() { items_.clear(); }
    // First index from startAt whose item is of class T (exact) or derives from it.
    template <typename T>
    int FindInstanceOf(bool exact, int startAt = 0) const {
        for (int i = std::max(startAt, 0); i < Count(); ++i) {
            const TBolTitulo& item = *items_[static_cast<size_t>(i)];
            if (exact ? typeid(item) == typeid(T) : dynamic_cast<const T*>(&item) != nullptr) return i;
        }
        return -1;
    }

private:
    void CheckIndex(int index, bool allowEnd) const;
    std::vector<std::unique_ptr<TBolTitulo>> items_;
};
