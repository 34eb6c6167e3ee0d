/*
 * Records what a caller does to a tree of slip objects and prints the documents collected in it.
 * The account creates one log and hands it down, so writes and calls from every level land in a
 * single ordered list, each under its full path. Documents and e-mail addresses are added through
 * their lists, which name them by position. Printing needs a renderer set beforehand and sends
 * each document's pages to the caller's sink or to the print layer.
 */
#include "platform/cobrebemx/CobreBemX.h"

#include "platform/print/Preview.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace cobrebemx {

std::string TextoMembro(const std::string& v) { return v; }
std::string TextoMembro(int v) { return std::to_string(v); }
std::string TextoMembro(double v) { return rtl::FloatToStr(v); }
std::string TextoMembro(bool v) { return v ? "True" : "False"; }

// The index in the path is the size before the push, so the first address is "[0]". Items are held
// by pointer, so the returned reference survives later calls of Add.
TEnderecoEmail& TEnderecosEmail::Add() {
    r_->Anota(caminho_ + ".Add()");
    itens_.push_back(std::make_unique<TEnderecoEmail>(r_, caminho_ + "[" + std::to_string(itens_.size()) + "]"));
    return *itens_.back();
}

// The base is initialised first, so Membro can already build paths for the members. r is copied to
// each of them, which keeps the log alive and shared.
TDocumentoCobranca::TDocumentoCobranca(std::shared_ptr<TRegistro> r, const std::string& c)
    : TObjeto(r, c), NumeroDocumento(r, Membro("NumeroDocumento")), NomeSacado(r, Membro("NomeSacado")),
      CPFSacado(r, Membro("CPFSacado")), CNPJSacado(r, Membro("CNPJSacado")), EnderecoSacado(r, Membro("EnderecoSacado")),
      BairroSacado(r, Membro("BairroSacado")), CidadeSacado(r, Membro("CidadeSacado")),
      EstadoSacado(r, Membro("EstadoSacado")), CepSacado(r, Membro("CepSacado")),
      DataDocumento(r, Membro("DataDocumento")), DataVencimento(r, Membro("DataVencimento")),
      DataProcessamento(r, Membro("DataProcessamento")), ValorDocumento(r, Membro("ValorDocumento")),
      ValorJurosDiaAtraso(r, Membro("ValorJurosDiaAtraso")),
      PercentualJurosDiaAtraso(r, Membro("PercentualJurosDiaAtraso")), valorMultaAtraso(r, Membro("valorMultaAtraso")),
      PercentualMultaAtraso(r, Membro("PercentualMultaAtraso")), ValorDesconto(r, Membro("ValorDesconto")),
      ValorOutrosAcrescimos(r, Membro("ValorOutrosAcrescimos")), PadroesBoleto(r, Membro("PadroesBoleto")),
      EnderecosEmailSacado(r, Membro("EnderecosEmailSacado")),
      ControleProcessamentoDocumento(r, Membro("ControleProcessamentoDocumento")), NossoNumero(r, Membro("NossoNumero")),
      CalculaDacNossoNumero(r, Membro("CalculaDacNossoNumero")) {}

// Destroys the documents, so references from Add end here. Numbering starts again at 0, while the
// log keeps its earlier lines.
void TDocumentosCobranca::Clear() {
    r_->Anota(caminho_ + ".Clear()");
    itens_.clear();
}

TDocumentoCobranca& TDocumentosCobranca::Add() {
    r_->Anota(caminho_ + ".Add()");
    itens_.push_back(std::make_unique<TDocumentoCobranca>(r_, caminho_ + "[" + std::to_string(itens_.size()) + "]"));
    return *itens_.back();
}

TContaCorrente::TContaCorrente()
    : TObjeto(std::make_shared<TRegistro>(), "ContaCorrente"), CodigoAgencia(r_, Membro("CodigoAgencia")),
      NumeroContaCorrente(r_, Membro("NumeroContaCorrente")), CodigoCedente(r_, Membro("CodigoCedente")),
      InicioNossoNumero(r_, Membro("InicioNossoNumero")), FimNossoNumero(r_, Membro("FimNossoNumero")),
      ProximoNossoNumero(r_, Membro("ProximoNossoNumero")), PadroesBoleto(r_, Membro("PadroesBoleto")),
      DocumentosCobranca(r_, Membro("DocumentosCobranca")) {}

TContaCorrente::~TContaCorrente() = default;

// The call is logged before the renderer is checked, so a refused print still appears in the log.
// Documents stay in the list after printing.
void TContaCorrente::ImprimeBoletosSemPreview() {
    r_->Anota(caminho_ + ".ImprimeBoletosSemPreview()");
    if (!Renderizador) throw rtl::Exception("CobreBemX: nenhum desenho de boleto disponível");
    for (int i = 0; i < DocumentosCobranca.Count(); ++i) {
        const print::TDocument paginas = Renderizador(DocumentosCobranca[i]);
        if (Impressao) {
            Impressao(paginas);
        } else {
            const print::TPreviewModel modelo(paginas);
            // Without a sink the whole document is printed, from page 1 to the last.
            modelo.PrintRange(1, modelo.PageCount(), "");
        }
    }
}

}  // namespace cobrebemx
