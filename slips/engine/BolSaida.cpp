// The printed slip: the fills of the four layouts and the output operations
// (preview, print, PDF file, pictures).
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>

#include "common/forms/U_Preview.h"
#include "common/routines/U_Arquivos.h"
#include "platform/print/Preview.h"
#include "platform/print/Printers.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "slips/engine/BolBoleto.h"
#include "slips/engine/BolFormatar.h"
#include "slips/engine/BolRegraBanco.h"
#include "slips/engine/BolTitulo.h"

namespace {

// The layout being filled, which decides where the shared steps differ. SemRegistro serves bank
// 399 when CobrancaRegistrada is 0. Boleto is the general layout, and the pictures use it for
// every bank, so tests on the bank code still count under it, even for 399.
enum class TModelo { Boleto, B021, B104, SemRegistro };

std::string Data(rtl::TDateTime d) { return rtl::FormatDateTime("dd/mm/yyyy", d); }
std::string Valor(const rtl::Currency& v) { return rtl::FormatFloat("#,##0.00", v.ToDouble()); }
// Zero or a negative amount leaves the box on the slip blank.
std::string ValorSePositivo(const rtl::Currency& v) { return v > rtl::Currency() ? Valor(v) : std::string(); }
std::string ValorInstrucao(const rtl::Currency& v) { return "R$ " + Valor(v); }

// A person's tax number as the slip prints it.
std::string InscricaoFormatada(const TBolPessoa& p) {
    // The backslashes make the next sign a literal, and the flag 0 says the number comes without
    // them: 12345678901 prints as "CPF: 123.456.789-01". Any other kind of registration prints the
    // number as it stands, without a label.
    switch (p.TipoInscricao) {
        case tiPessoaFisica: return "CPF: " + FormatarMascara("!000\\.000\\.000\\-00;0; ", p.NumeroCPFCGC);
        case tiPessoaJuridica: return "CNPJ: " + FormatarMascara("!00\\.000\\.000\\/0000\\-00;0; ", p.NumeroCPFCGC);
        case tiOutro: break;
    }
    return p.NumeroCPFCGC;
}

// Writes one slip into one layout (the skeleton the four fills share; the
// model says where a layout differs).
class TPreenchimento {
public:
    // Title and layout are held by reference and must outlive the object. An object is meant for
    // one run of Executar: a second would add the instruction lines again to those already
    // gathered.
    TPreenchimento(TBolTitulo& titulo, TBoletoLayout& layout, TModelo modelo)
        : t_(titulo), l_(layout), m_(modelo), banco_(titulo.Cedente.ContaBancaria.Banco.Codigo()),
          correspondente_(titulo.Cedente.ContaBancaria.BancoCorrespondente) {}

    // The order matters. Validar comes before any text is written, and the working texts and
    // instruction lines must be ready before Entrega and Ficha copy them into the sections. The
    // argument of Ficha is the ending of the section's control names, so "2" turns
    // "txtNossoNumero" into "txtNossoNumero2".
    void Executar() {
        Validar();
        TextosDeTrabalho();
        Instrucoes();
        TituloRelatorio();
        Entrega();
        Ficha("");
        Ficha("2");
        Ficha("3");
    }

private:
    // A label the layout does not have is passed over, which lets one skeleton serve four layouts.
    // The same goes for a name that does not match exactly, so check names against the layout when
    // changing them.
    void Escreve(const std::string& nome, const std::string& texto) {
        if (auto* r = l_.Rotulo(nome)) r->Caption = texto;
    }
    void Mostra(const std::string& nome, bool visivel) {
        if (auto* c = l_.Componente(nome)) c->Visible = visivel;
    }
    // Built on first demand and then kept, so the digitable line, the bars and the ASBACE key
    // share one computation. An exception from it leaves the layout partly filled.
    TBolCodBar& CodigoBarra() {
        if (!codigo_) codigo_ = t_.CodigoBarra();
        return *codigo_;
    }
    bool SemRegistro() const { return m_ == TModelo::SemRegistro; }
    bool Banco399() const { return banco_ == "399"; }

    // 1. An empty or zero our number is refused before anything is written.
    void Validar() {
        // The empty text is tested first so that StrToFloat is not asked to convert it. "000"
        // counts as zero and is refused as well.
        if (t_.NossoNumero.empty() || rtl::StrToFloat(t_.NossoNumero) == 0)
            throw rtl::Exception("Nosso Número em branco ou Inválido (" + t_.NossoNumero + ")!");
    }

    // 2. The texts the bank's rules may rewrite.
    void TextosDeTrabalho() {
        const TBolContaBancaria& conta = t_.Cedente.ContaBancaria;
        // The slip without registration shows the assignor code alone and the bare number, and it
        // leaves below before the bank's rules are asked.
        if (SemRegistro()) {
            agencia_ = t_.Cedente.CodigoCedente;
            nossoNumero_ = t_.NossoNumero;
        } else {
            // Agency "1234" and code "56789" show as "1234/56789"; bank 399 shows just the code.
            agencia_ = Banco399() ? t_.Cedente.CodigoCedente : conta.CodigoAgencia + "/" + t_.Cedente.CodigoCedente;
            nossoNumero_ =
                conta.ImprimirDigitoBoleto == 1 ? t_.NossoNumero + "-" + t_.CalcularDigitoNossoNumero() : t_.NossoNumero;
        }
        carteira_ = t_.Carteira;
        if (SemRegistro()) return;
        const TBolRegraBanco* regra = RegraBanco(ChaveRegraBanco(t_));
        // The texts above are defaults that the rule may replace. The document kind and the bank's
        // own field go in empty and stay empty unless the rule sets them. With no rule class for
        // the key the defaults are printed.
        if (regra && regra->TemOperacao("FormatarBoleto"))
            regra->FormatarBoleto(t_, agencia_, nossoNumero_, carteira_, especie_, usoBanco_);
    }

    // 3. The instruction lines, generated ones and the title's own.
    void Instrucoes() {
        // Copies the title's own lines; the two calls below exclude each other, so the lines go in
        // once.
        auto proprias = [&] {
            for (int i = 0; i < t_.Instrucoes.Count(); ++i) instrucoes_.push_back(t_.Instrucoes[i]);
        };
        // Bank 329 on the general layout prints the title's own lines ahead of the generated ones;
        // elsewhere they follow.
        const bool ordem329 = m_ == TModelo::Boleto && banco_ == "329";
        if (ordem329) proprias();
        // The flag governs the generated lines alone; the title's own lines and those for
        // correspondent 320 do not depend on it. A date of 0 means that no date was set.
        if (t_.GeraObsevacaoPadraoVariaveis == 1) {
            if (t_.DataProtesto != 0) instrucoes_.push_back("Protestar em " + Data(t_.DataProtesto));
            // Without a date of its own the abatement runs to the due date, whereas the discount
            // and the daily interest below simply leave the date out.
            if (t_.ValorAbatimento != rtl::Currency())
                instrucoes_.push_back("Conceder abatimento de " + ValorInstrucao(t_.ValorAbatimento) +
                                      " para pagamento até " +
                                      Data(t_.DataAbatimento != 0 ? t_.DataAbatimento : t_.DataVencimento));
            if (t_.ValorDesconto != rtl::Currency())
                instrucoes_.push_back("Conceder desconto de " + ValorInstrucao(t_.ValorDesconto) +
                                      (t_.DataDesconto != 0 ? " para pagamento até " + Data(t_.DataDesconto) : ""));
            if (t_.ValorMoraJuros != rtl::Currency())
                instrucoes_.push_back("Cobrar juros de " + ValorInstrucao(t_.ValorMoraJuros) + " por dia de atraso" +
                                      (t_.DataMoraJuros != 0
                                           ? " para pagamento a partir de " + Data(t_.DataMoraJuros)
                                           : ""));
        }
        if (!ordem329) proprias();
        // These lines close the list whatever the flag above says. The layout of bank 021 leaves
        // them out, and the slip without registration gets a shorter form that omits the notice of
        // assignment.
        if (correspondente_ == "320" && m_ != TModelo::B021) {
            const TBolCedente& c = t_.Cedente;
            const TBolEndereco& e = c.Endereco;
            const std::string endereco = e.Rua + ", " + e.Numero + " - " + e.CEP() + " " + e.Bairro + " " + e.Cidade +
                                         " " + e.Estado();
            if (SemRegistro()) {
                instrucoes_.push_back(c.RazaoSocial + "CNPJ: " + c.NumeroCPFCGC);
            } else {
                instrucoes_.push_back("Titulo cedido fiduciariamente, não pagar diretamente a " + c.RazaoSocial);
                instrucoes_.push_back(c.RazaoSocial + " CNPJ: " + c.NumeroCPFCGC);
            }
            instrucoes_.push_back(endereco);
        }
    }

    // 4. The caption of the preview and of the print job.
    void TituloRelatorio() {
        const std::string nome = t_.Cedente.ContaBancaria.Banco.Nome();
        l_.Report.ReportTitle = SemRegistro()
                                    ? "Cobrança - " + t_.NumeroDocumento + " - " + nome + " - Sacado: " + t_.Sacado.Nome
                                    : " Cobrança - " + t_.NumeroDocumento + "  " + nome + " - Sacado: " + t_.Sacado.Nome;
    }

    // 5. The assignor's name as a section prints it.
    std::string NomeCedente(bool entrega) const {
        const TBolCedente& c = t_.Cedente;
        std::string nome = rtl::UpperCase(c.Nome);
        // The first match wins: correspondent 707 decides the text even on the slip without
        // registration, and no CNPJ is added after it.
        if (correspondente_ == "707") return nome + " / BANCO DAYCOVAL S.A";
        if (SemRegistro()) return c.NumeroCPFCGC.empty() ? nome : nome + "CNPJ: " + c.NumeroCPFCGC;
        // For correspondent 637 the number is added on the slips but not on the delivery receipt.
        if (!entrega && correspondente_ == "637" && !c.NumeroCPFCGC.empty())
            return nome + "      CNPJ: " + c.NumeroCPFCGC;
        return nome;
    }

    // The assignor's address moves the name beside or under the caption.
    void EnderecoCedente(const std::string& s) {
        auto* endereco = l_.Rotulo("txtEnderecoCedente" + s);
        auto* nome = l_.Rotulo("txtNomeCedente" + s);
        auto* legenda = l_.Rotulo("lblNomeCedente" + s);
        // The three labels move together or not at all, so a layout lacking one of them keeps its
        // designed positions.
        if (!endereco || !nome || !legenda) return;
        // The first four values apply with an address, and the last three, marked Sem, without
        // one.
        struct Posicoes {
            double nomeX, nomeY, endereco, legenda, nomeSemX, nomeSemY, legendaSem;
        };
        // On the payer's receipt with an address the caption stands at 63, the name beside it at
        // 48, 61 and the address under both at 74. Without one the caption goes up to 61 and the
        // name moves under it, to 8, 71. The other two sections follow the same pattern with their
        // own heights.
        const Posicoes p = s.empty()  ? Posicoes{48, 61, 74, 63, 8, 71, 61}
                           : s == "2" ? Posicoes{48, 59, 72, 61, 8, 68, 59}
                                      : Posicoes{48, 63, 76, 65, 8, 72, 61};
        const std::string& texto = t_.Cedente.EnderecoCedente;
        if (!texto.empty()) {
            endereco->Caption = texto;
            endereco->Visible = true;
            endereco->Top = TBoletoLayout::Px(p.endereco);
            nome->Left = TBoletoLayout::Px(p.nomeX);
            nome->Top = TBoletoLayout::Px(p.nomeY);
            legenda->Top = TBoletoLayout::Px(p.legenda);
        } else {
            // Both branches set text, visibility and positions in full, so the outcome does not
            // depend on how the layout was designed.
            endereco->Caption.clear();
            endereco->Visible = false;
            nome->Left = TBoletoLayout::Px(p.nomeSemX);
            nome->Top = TBoletoLayout::Px(p.nomeSemY);
            legenda->Top = TBoletoLayout::Px(p.legendaSem);
        }
    }

    // 8. Logo, bank name, code label and local-of-payment caption of a section.
    void IdentidadeBanco(const std::string& s) {
        const bool entrega = s == "Entrega";
        auto* nomeBanco = l_.Rotulo("txtNomeBanco" + s);
        if (nomeBanco) nomeBanco->Caption = t_.Cedente.ContaBancaria.Banco.Nome();
        // every logo is emptied and only the bank's own gets its picture back
        bool temLogo = false;
        // The picture is moved out before the decision and is destroyed at the end of the round
        // unless it is given back. A layout filled for one bank therefore no longer holds the
        // logos of the others and cannot be filled again for another bank.
        for (const auto& [banco, imagem] : l_.Logotipos(s)) {
            std::vector<uint8_t> guardada = std::move(imagem->Picture);
            imagem->Picture.clear();
            bool proprio = false;
            switch (m_) {
                // In the general layout the logo must belong to the title's bank, and bank 033
                // goes without one on the delivery receipt. The layouts of banks 104 and 021 keep
                // whatever logos they carry.
                case TModelo::Boleto: proprio = banco == banco_ && !(entrega && banco_ == "033"); break;
                case TModelo::B104:
                case TModelo::B021: proprio = true; break;
                case TModelo::SemRegistro: proprio = banco == "399"; break;
            }
            if (proprio) {
                imagem->Picture = std::move(guardada);
                l_.Secao(s).BringToFront(*imagem);
                temLogo = true;
            }
        }
        if (nomeBanco) {
            // The name gives way where a logo identifies the bank. Banks 356 and 399 show both,
            // and the layout of bank 104 drops the name even without a logo.
            if (m_ == TModelo::B104 || (temLogo && m_ == TModelo::Boleto && banco_ != "356" && banco_ != "399"))
                nomeBanco->Caption.clear();
            if (m_ == TModelo::Boleto || m_ == TModelo::SemRegistro) {
                // The sizes for 004 and 033 apply with or without a logo; for other banks the size
                // changes just when the name has to stand in for a missing logo.
                if (banco_ == "004")
                    nomeBanco->Font.Size = 8;
                else if (banco_ == "033")
                    nomeBanco->Font.Size = 15;
                else if (!temLogo)
                    nomeBanco->Font.Size = 10;
                // on the delivery receipt these banks have no logo and show no name
                if (entrega && (banco_ == "707" || banco_ == "224")) nomeBanco->Caption.clear();
            }
        }
        Escreve("txtCodigoBanco" + s, RotuloCodigoBanco());
        auto* local = l_.Rotulo("lblLocalPagamento" + s);
        if (local) {
            switch (m_) {
                case TModelo::Boleto: local->Caption = LegendaLocalPagamento(nomeBanco ? nomeBanco->Caption : ""); break;
                case TModelo::B104: local->Caption = "Local de Pagamento"; break;
                case TModelo::B021: break;  // the layout's own caption
                case TModelo::SemRegistro:
                    local->Caption = "Local de Pagamento (Pagar preferencialmente em agência do HSBC)";
                    break;
            }
        }
        // Bank 001 gets a smaller letter here. The delivery receipt and the layout of bank 104
        // keep their designed size.
        if (!entrega && m_ != TModelo::B104)
            if (auto* texto = l_.Rotulo("txtLocalPagamento" + s)) texto->Font.Size = banco_ == "001" ? 7 : 8;
    }

    std::string RotuloCodigoBanco() const {
        const TBolBanco& b = t_.Cedente.ContaBancaria.Banco;
        if (m_ == TModelo::Boleto || m_ == TModelo::SemRegistro) {
            // These labels replace the code and digit of the bank's record. For bank 237 the digit
            // depends on the correspondent: 229 prints "237-2" and 707 prints "237-4", while
            // another correspondent falls through to the record's own digit.
            if (banco_ == "237" && correspondente_ == "229") return "237-2";
            if (banco_ == "094") return "094-1";
            if (banco_ == "237" && correspondente_ == "707") return "237-4";
            if (banco_ == "748") return "748-X";
            if (banco_ == "329") return "329-8";
        }
        return b.Codigo() + "-" + b.Digito();
    }

    std::string LegendaLocalPagamento(const std::string& nomeBanco) const {
        // The banks with a fixed caption must be caught before the last return, which builds the
        // text from the bank name it is given. Bank 237 is among them just with correspondents 229
        // and 707.
        if (banco_ == "341") return "Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)";
        if (banco_ == "399") return "Local de Pagamento (Pagar preferencialmente em agência do HSBC)";
        if (banco_ == "409") return "Local de Pagamento:   Até o vencimento pagável em qualquer Banco.";
        if (banco_ == "001" || banco_ == "329" ||
            (banco_ == "237" && (correspondente_ == "229" || correspondente_ == "707")))
            return "Local de Pagamento";
        return "Local de Pagamento (Pagável preferencialmente em qualquer Agência " + nomeBanco + ")";
    }

    std::string LocalPagamento() const {
        // Bank 409 prints the title's text in its own case, the others in capitals.
        return banco_ == "409" ? t_.LocalPagamento : rtl::UpperCase(t_.LocalPagamento);
    }
    std::string EspecieMoeda() const { return SemRegistro() || Banco399() ? "REAL" : "R$"; }

    // 6. The delivery receipt, when it prints.
    void Entrega() {
        // The band is switched both ways, so a receipt that is not wanted disappears from the
        // report; its labels are then left untouched because nothing prints them.
        l_.QRBandComprovanteEntrega.Visible = t_.ImprimeComprovanteEntrega == aSim;
        if (t_.ImprimeComprovanteEntrega != aSim) return;
        IdentidadeBanco("Entrega");
        Escreve("txtLocalPagamentoEntrega", LocalPagamento());
        Escreve("txtDataVencimentoEntrega", Data(t_.DataVencimento));
        Escreve("txtNomeCedenteEntrega", NomeCedente(true));
        Escreve("txtAgenciaCodigoCedenteEntrega", agencia_);
        Escreve("txtNumeroDocumentoEntrega", t_.NumeroDocumento);
        // The processing date is the day the slip is made, not a date of the title.
        Escreve("txtDataProcessamentoEntrega", SemRegistro() ? "" : Data(rtl::Date()));
        Escreve("txtNossoNumeroEntrega", nossoNumero_);
        Escreve("txtEspecieMoedaEntrega", EspecieMoeda());
        Escreve("txtValorDocumentoEntrega", Valor(t_.ValorDocumento));
        Escreve("txtSacadoNomeEntrega", rtl::UpperCase(t_.Sacado.Nome));
    }

    // 7, 9, 10. The payer's receipt (""), the registration slip ("2") and the
    // compensation slip ("3").
    void Ficha(const std::string& s) {
        // The registration slip alone is optional here; the payer's receipt and the compensation
        // slip are filled on every run.
        if (s == "2") {
            l_.QRFichaRegistro.Visible = t_.ImprimeFichaRegistro == tSim;
            if (t_.ImprimeFichaRegistro != tSim) return;
        }
        IdentidadeBanco(s);
        Escreve("txtLocalPagamento" + s, LocalPagamento());
        Escreve("txtDataVencimento" + s, Data(t_.DataVencimento));
        Escreve("txtNomeCedente" + s, NomeCedente(false));
        EnderecoCedente(s);
        Escreve("txtAgenciaCodigoCedente" + s, agencia_);
        Escreve("txtDataDocumento" + s, Data(t_.DataDocumento));
        Escreve("txtNumeroDocumento" + s, t_.NumeroDocumento);
        // Bank 399 has the fixed kind "PD"; for the others the text is what FormatarBoleto left in
        // especie_, empty if the rule did not set it.
        Escreve("txtEspecieDocumento" + s, SemRegistro() ? "" : Banco399() ? "PD" : especie_);
        Escreve("txtAceite" + s, SemRegistro() ? "" : t_.AceiteDocumento == adSim ? "S" : "N");
        Escreve("txtDataProcessamento" + s, SemRegistro() ? "" : Data(rtl::Date()));
        Escreve("txtNossoNumero" + s, nossoNumero_);
        Escreve("txtUsoBanco" + s, usoBanco_);
        Escreve("txtCIP" + s, t_.Cedente.ContaBancaria.CIP);
        Escreve("txtEspecieMoeda" + s, EspecieMoeda());
        Escreve("txtQuantidadeMoeda" + s, "");
        Escreve("txtValorMoeda" + s, "");
        Escreve("txtValorDocumento" + s, Valor(t_.ValorDocumento));
        Escreve("txtValorDescontoAbatimentoB" + s, "");
        Escreve("txtValorMoraMulta" + s, "");
        // Without registration bank 341 leaves these boxes empty, and the last two names are
        // captions, so the headings for other deductions and additions vanish as well.
        if (banco_ == "341" && t_.CobrancaRegistrada == 0) {
            for (const char* nome : {"txtCarteira", "txtValorDescontoAbatimento", "txtValorCobrado", "txtValorMoraMultaB",
                                     "lblOutrasDeducoes", "lblOutrosAcrescimos"})
                Escreve(nome + s, "");
        } else {
            // The test looks at the working text, which the bank's rules may have rewritten, and
            // not at the title's own wallet.
            Escreve("txtCarteira" + s, banco_ == "033" && carteira_ == "101" ? "RCR" : carteira_);
            Escreve("txtValorDescontoAbatimento" + s, ValorSePositivo(t_.DescontoAbatimento));
            Escreve("txtValorCobrado" + s, ValorSePositivo(t_.ValorCobrado));
            Escreve("txtValorMoraMultaB" + s, ValorSePositivo(t_.ValorOutrosCreditos));
        }
        Escreve("lblInstrucoes" + s, TituloInstrucoes(s));
        if (auto* memo = l_.Memo("txtInstrucoes" + s)) {
            memo->Text.clear();
            // The break goes between lines, not after the last: "a" and "b" give "a\nb". GerarPDF
            // splits the text of the payer's receipt back into lines, so a change of separator has
            // to be made there too.
            for (size_t i = 0; i < instrucoes_.size(); ++i) memo->Text += (i ? "\n" : "") + instrucoes_[i];
        }
        Escreve("txtSacadoNome" + s, rtl::UpperCase(t_.Sacado.Nome));
        Escreve("txtSacadoCPFCGC" + s, InscricaoFormatada(t_.Sacado));
        const TBolEndereco& e = t_.Sacado.Endereco;
        Escreve("txtSacadoRuaNumeroComplemento" + s, rtl::UpperCase(e.Rua + ", " + e.Numero + "   " + e.Complemento));
        // The mask puts the hyphen into the bare postal code: 01234567 prints as 01234-567.
        Escreve("txtSacadoCEPBairroCidadeEstado" + s,
                rtl::UpperCase(FormatarMascara("00000-000;0; ", e.CEP()) + "    " + e.Bairro + "    " + e.Cidade +
                               "    " + e.Estado()));
        // The CobrancaRegistrada test is needed besides SemRegistro because the pictures put an
        // unregistered title of bank 399 into the general layout.
        Escreve("txtCodigoBaixa" + s, SemRegistro() || (Banco399() && t_.CobrancaRegistrada == 0) ? "" : nossoNumero_);
        // The registration slip is left out, so its guarantor labels, where a layout has them,
        // keep their designed text.
        if (s != "2") Avalista(s);
        if (s.empty()) CabecalhoRecibo();
        // The bars and this digitable line belong to the compensation slip; the layout of bank 104
        // shows the line a second time under the ending "4".
        if (s == "3") {
            Escreve("txtLinhaDigitavel3", CodigoBarra().LinhaDigitavel());
            if (l_.imgCodigoBarras3) l_.imgCodigoBarras3->Digits = CodigoBarra().Codigo;
            if (m_ == TModelo::B104) Escreve("txtLinhaDigitavel4", CodigoBarra().LinhaDigitavel());
        }
        // The payer's receipt, whose names have no ending elsewhere, is "1" for this label.
        if (m_ == TModelo::B021) {
            const std::string n = s.empty() ? "1" : s;
            // The result is dropped: the call stands here for its effect on the title and has to
            // come before ChaveASBACE is read.
            CodigoBarra();  // the key is the bar code's free field
            Escreve("txtChaveASBACE" + n, "CHAVE ASBACE: " + t_.ChaveASBACE);
        }
        // The parcel goes into each section that prints, the assignor's address lines into the
        // payer's receipt alone.
        if (SemRegistro()) {
            Escreve("txtParcela" + s, t_.Parcela);
            if (s.empty()) {
                Escreve("txtCedenteRuaNumeroComplementoBairro", t_.Cedente.Endereco.Rua);
                Escreve("txtCedenteCEPEstado", t_.Cedente.Endereco.Complemento);
            }
        }
    }

    std::string TituloInstrucoes(const std::string& s) const {
        // Only "S" names the guarantor as the one answering for the text; any other value, the
        // empty one included, names the beneficiary.
        const bool avalista = t_.Cedente.ContaBancaria.BoletoResponsabilidade == "S";
        if (m_ == TModelo::B104) {
            if (!avalista) return "Instruções (Texto de Responsabilidade do Beneficiário)";
            return s == "2" ? "Instruções (Texto de Responsabilidade do Sacador/Avalista.)"
                            : "Instruções (Texto de Responsabilidade do Sacador/Avalista)";
        }
        return avalista
                   ? "Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do Sacador/Avalista.)"
                   : "Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do beneficiário.)";
    }

    // The guarantor's number follows its own kind of registration, as the
    // payer's does: a CPF is never printed as a CNPJ.
    void Avalista(const std::string& s) {
        const TBolPessoa& a = t_.SacadoAvalista;
        if (!a.Nome.empty()) {
            Escreve("txtSacadoAvalistaNome" + s, rtl::UpperCase(a.Nome));
            Escreve("txtSacadoAvalistaCPFCGC" + s, InscricaoFormatada(a));
        } else {
            // The caption is emptied along with the two texts, so that no heading is left standing
            // without a name.
            Escreve("lblSacadoAvalista" + s, "");
            Escreve("txtSacadoAvalistaNome" + s, "");
            Escreve("txtSacadoAvalistaCPFCGC" + s, "");
        }
    }

    void CabecalhoRecibo() {
        // The layouts of bank 104 and of the slip without registration keep their designed
        // heading.
        if (m_ == TModelo::B104 || SemRegistro()) return;
        auto* linha = l_.Rotulo("txtLinhaDigitavel");
        auto* pagador = l_.Rotulo("lblReciboPagador");
        // With "1" the receipt shows the digitable line under the heading "Recibo Pagador";
        // otherwise the line is hidden and lblReciboSacado returns. Each branch sets both
        // headings, so that they do not appear together.
        if (t_.Cedente.LinhaDigitavelRecibPagador == "1") {
            if (linha) {
                linha->Caption = CodigoBarra().LinhaDigitavel();
                linha->Visible = true;
            }
            Mostra("lblReciboSacado", false);
            if (pagador) {
                pagador->Caption = "Recibo Pagador";
                pagador->Visible = true;
            }
        } else {
            if (linha) {
                linha->Caption.clear();
                linha->Visible = false;
            }
            Mostra("lblReciboSacado", true);
            if (pagador) {
                pagador->Caption.clear();
                pagador->Visible = false;
            }
        }
    }

    TBolTitulo& t_;
    TBoletoLayout& l_;
    TModelo m_;
    std::string banco_, correspondente_;
    // Working copies for this one slip: TextosDeTrabalho sets them and the sections read them,
    // while the title's own fields stay as they were.
    std::string agencia_, nossoNumero_, carteira_, especie_, usoBanco_;
    // Gathered once by Instrucoes, then written alike into each section that prints.
    std::vector<std::string> instrucoes_;
    std::optional<TBolCodBar> codigo_;
};

// Writes the document into folder under name, or name + "-2", "-3" ... when
// the name is taken: the file appears complete, never replaces another and
// never follows a link planted under its name.
std::string GravarExclusivo(const print::TDocument& doc, const std::string& pasta, const std::string& nome) {
    // Made in memory and written in one go, then linked under a free name: a
    // file renamed over another makes the file system flush it at once. The
    // folder is the process's own temporary one, gone when it ends, so the
    // bytes are not flushed to the disk either (a run of many slips would wait
    // on each).
    const std::string pdf = print::PdfBytes(doc);
    // The temporary file has to lie in the same folder, because a hard link cannot cross file
    // systems.
    const std::string temporario = rtl::WriteFileBeside(pasta + "/" + nome, pdf, 0666, false);
    // Whatever fails from here on, the temporary file is removed before the exception goes to the
    // caller.
    try {
        // The number goes before the extension: "Tit1.pdf" becomes "Tit1-2.pdf". A name without
        // ".pdf" gets it at the end, as in "Tit1-2".
        const std::string base = nome.size() > 4 && nome.ends_with(".pdf") ? nome.substr(0, nome.size() - 4) : nome;
        const std::string extensao = nome.size() > base.size() ? ".pdf" : "";
        for (int n = 1;; ++n) {
            const std::string caminho = pasta + "/" + (n == 1 ? nome : base + "-" + std::to_string(n) + extensao);
            // The link call tests the name and creates it in one step, so two processes cannot
            // both win the same name. A separate test for existence would leave a gap between the
            // two.
            if (::link(temporario.c_str(), caminho.c_str()) == 0) {
                ::unlink(temporario.c_str());
                return caminho;
            }
            // Kept at once, since building the message below may change errno.
            const int erro = errno;
            // A taken name leads to the next number; any other error would come back for each
            // number, so it ends the search. The limit of 10000 keeps the loop finite.
            if (erro != EEXIST || n >= 10000)
                throw rtl::Exception("Não foi possível gravar o arquivo " + caminho + ": " + std::strerror(erro));
        }
    } catch (...) {
        ::unlink(temporario.c_str());
        throw;
    }
}

void MostrarPreview(print::TReport& relatorio) {
    auto preview = ui::MakeOwned<TF_Preview>("F_Preview");
    preview->SetCaption(relatorio.ReportTitle);
    // the slip opens fitted whole into the window
    TF_Preview* janela = preview.get();
    // The handler the form already had is copied into the capture before the assignment replaces
    // it, and it runs first so that the choice made here prevails. The window pointer is a plain
    // one because `preview` owns the form until this function ends; capturing the owner would make
    // the form hold itself.
    preview->OnShow = [janela, mostrar = preview->OnShow](ui::TObject* sender) {
        if (mostrar) mostrar(sender);
        janela->RaruzoComboBox1->SetItemIndex(1);
        // The change handler is called by hand so that the new choice takes effect at once.
        janela->RaruzoComboBox1Change(sender);
    };
    preview->Execute(relatorio);
}

void ImprimirRelatorio(print::TReport& relatorio) {
    // The pages are generated anew from the report, and all of them go to the printer the report
    // names.
    const print::TPreviewModel modelo(relatorio.Generate());
    modelo.PrintRange(1, modelo.PageCount(), relatorio.PrinterName);
}

}  // namespace

// Each fill gets a fresh TPreenchimento, so instruction lines and the kept bar code do not pass
// from one slip to the next.
void TBolTitulo::PrepararBoleto(TBoleto& Boleto) { TPreenchimento(*this, Boleto, TModelo::Boleto).Executar(); }
void TBolTitulo::PrepararBoleto021(TBoleto021& Boleto) { TPreenchimento(*this, Boleto, TModelo::B021).Executar(); }
void TBolTitulo::PrepararBoleto104(TBoleto104& Boleto) { TPreenchimento(*this, Boleto, TModelo::B104).Executar(); }
void TBolTitulo::PrepararBoletoSemRegistro(TBoletoSemRegistro& Boleto) {
    TPreenchimento(*this, Boleto, TModelo::SemRegistro).Executar();
}

std::unique_ptr<TBoletoLayout> TBolTitulo::PrepararLayout() {
    const std::string& banco = Cedente.ContaBancaria.Banco.Codigo();
    // The bank alone does not decide: a registered title of bank 399 falls through to the general
    // layout at the end. Each branch fills its layout before returning it, so the caller can
    // generate the report straight away, and a title that is refused raises here.
    if (banco == "399" && CobrancaRegistrada == 0) {
        auto layout = std::make_unique<TBoletoSemRegistro>();
        PrepararBoletoSemRegistro(*layout);
        return layout;
    }
    if (banco == "104") {
        auto layout = std::make_unique<TBoleto104>();
        PrepararBoleto104(*layout);
        return layout;
    }
    if (banco == "021") {
        auto layout = std::make_unique<TBoleto021>();
        PrepararBoleto021(*layout);
        return layout;
    }
    return PrepararLayoutImagem();
}

// The general layout whatever the bank: the pictures call this directly, so titles of banks 104,
// 021 and 399 come out in it too.
std::unique_ptr<TBoletoLayout> TBolTitulo::PrepararLayoutImagem() {
    auto layout = std::make_unique<TBoleto>();
    PrepararBoleto(*layout);
    return layout;
}

print::TDocument TBolTitulo::DocumentoBoleto() { return PrepararLayout()->Report.Generate(); }

void TBolTitulo::Visualizar() {
    // The report belongs to the layout, so the layout is held in a variable until the preview is
    // done. The same holds for printing.
    auto layout = PrepararLayout();
    MostrarPreview(layout->Report);
}

void TBolTitulo::Imprimir() {
    auto layout = PrepararLayout();
    ImprimirRelatorio(layout->Report);
}

std::string TBolTitulo::NomeArquivoPDF() const {
    std::string digitos;
    // Keeping the digits alone drops the separators of the date and time: a clock text of
    // 08/04/2009 10:20:30 adds 08042009102030. Two files of one title made within the same second
    // can get the same name, which GravarExclusivo then resolves with a number.
    for (char c : rtl::DateTimeToStr(rtl::Now()))
        if (c >= '0' && c <= '9') digitos += c;
    return NomeArquivoValido("Tit" + NossoNumero + NumeroDocumento + digitos + ".pdf");
}

std::string TBolTitulo::GerarPDF(const std::string& Operacao, const std::string& OrigemGeracao,
                                 rtl::TStringList& MensagemInstrucao) {
    const std::string pasta = PastaTemporaria();
    const std::string nome = NomeArquivoPDF();
    // Filled before the caller's list is cleared, so a title refused by Validar leaves that list
    // as it was.
    auto layout = PrepararLayout();
    MensagemInstrucao.Clear();
    // The control without an ending is the one of the payer's receipt. Its text already holds the
    // generated lines together with the title's own, in the order they print; with no text the
    // caller's list stays empty.
    if (auto* memo = layout->Memo("txtInstrucoes"); memo && !memo->Text.empty()) {
        rtl::TStringList linhas;
        linhas.SetText(memo->Text);
        for (int i = 0; i < linhas.Count(); ++i) MensagemInstrucao.Add(linhas[i]);
    }
    print::TReport& relatorio = layout->Report;
    // The origin "A" keeps the printer the report already names. The choice has to come before the
    // report is generated and before PrintFile reads the name.
    if (OrigemGeracao != "A") SelecionarImpressoraPDF(relatorio);
    const std::string caminho = GravarExclusivo(relatorio.Generate(), pasta, nome);
    // Just the first letter counts, and it must be a capital: "I" prints the file written above,
    // "V" previews the report. Any other text, the empty one included, writes the file and nothing
    // more, and the path is returned in each case.
    const char operacao = Operacao.empty() ? ' ' : Operacao[0];
    if (operacao == 'I')
        print::PrintFile(caminho, relatorio.PrinterName);
    else if (operacao == 'V')
        MostrarPreview(relatorio);
    return caminho;
}

print::TRaster TBolTitulo::ImagemBoleto() {
    auto layout = PrepararLayoutImagem();
    const print::TDocument doc = layout->Report.Generate();
    // Only the first page is drawn; `at` raises an exception if the report has none.
    return print::Monochrome(print::RenderPage(doc.Pages.at(0), 1.0));
}

print::TRaster TBolTitulo::ImagemFichaCompensacao() {
    auto layout = PrepararLayoutImagem();
    const print::TDocument doc = layout->Report.Generate();
    // Page and position of the band are read after Generate, because they describe where it
    // printed. A negative page number is taken as the first page.
    const int pagina = std::max(0, layout->bandDetalhe.PrintedPage);
    const print::TRaster imagem = print::Monochrome(print::RenderPage(doc.Pages.at(pagina), 1.0));
    const int w = imagem.Width, h = imagem.Height;
    // With the registration slip and without the delivery receipt the slip
    // starts at y 720; otherwise it is cut where it printed on its own page.
    int topo = 720;
    // The factor turns millimetres into pixels at 96 to the inch: a band printed 100 mm down
    // starts at row 378.
    if (!(ImprimeFichaRegistro == tSim && ImprimeComprovanteEntrega == aNao))
        topo = static_cast<int>(std::lround(layout->bandDetalhe.PrintedTop * 96.0 / 25.4));
    // The part is brought back to the full width of the page, with h - topo + 1 rows: for a height
    // of 1123 and a start at 720 that is 404.
    return print::StretchRegion(imagem, 35, topo, 762, h, w, h - topo + 1);
}

void SelecionarImpressoraPDF(print::TReport& Relatorio) {
    // The first installed printer with "PDF" in its name, in capitals or not, is taken. When there
    // is none the report keeps its printer and no error is raised.
    for (const std::string& impressora : print::InstalledPrinters()) {
        if (rtl::UpperCase(impressora).find("PDF") == std::string::npos) continue;
        if (impressora != Relatorio.PrinterName) Relatorio.PrinterName = impressora;
        return;
    }
}
