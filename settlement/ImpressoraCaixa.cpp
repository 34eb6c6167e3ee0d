/*
 * Formats fixed-width cashier text, sends it to the printer port and records cashier events in the
 * database. Port output goes through Escreve, which converts to cp1252 and turns a port failure
 * into one fixed message. LinhaCaixa only builds a string and InsereCaixaFinanceira only stores
 * the one it is given, so a caller that needs both paper and record must do both.
 */
#include "settlement/ImpressoraCaixa.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "common/routines/Rotinas.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/devices/PrinterPort.h"
#include "platform/print/RDprint.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "settlement/Controles.h"

namespace settlement {

TImpressoraCaixa::TImpressoraCaixa() {
    const char* p = std::getenv("KORVA_PORTA_CAIXA");
    // The null test comes first because getenv returns null for an unset variable. The value is
    // read once, so a later change does not reach an existing object.
    porta_ = print::TRDprint::CaminhoPorta(p && *p ? p : "LPT1");
}

void TImpressoraCaixa::Abre() { Escreve({}); }

void TImpressoraCaixa::AbreOuAvisa() {
    try {
        Abre();
    } catch (const rtl::Exception&) {
        ui::MessageDlg(kErroImpressoraCaixa, ui::TMsgDlgType::mtError, ui::mbOK);
        // Abort unwinds the caller after the box, so nothing is printed or recorded past this
        // point.
        rtl::Abort();
    }
}

void TImpressoraCaixa::Escreve(std::string_view texto) {
    try {
        devices::EnviaParaPorta(porta_, rtl::ToCp1252(texto));
    } catch (const devices::EPortaImpressora&) {
        throw rtl::Exception(kErroImpressoraCaixa);
    }
}

void TImpressoraCaixa::Reinicia() {
    Escreve("\x1B@");
    // The hex escape stops at y because y is not a hex digit; a digit or a letter from A to F
    // there would be absorbed into it.
    Escreve("\x1By0");
}

void EsperaImpressoraCaixa() { std::this_thread::sleep_for(std::chrono::milliseconds(500)); }

std::string SeparadorCaixa() { return "\x1BP" + std::string(40, '-') + "\n"; }

std::string ValorCaixa(double Valor) { return AlinhaDireita(rtl::FormatFloat("$0.00", Valor), 14); }

namespace {
std::string Digitos(double v, int largura) { return ZerosEsquerda(rtl::FormatFloat("0", v), largura); }
}  // namespace

std::string LinhaCaixa(int Empresa, double Transacao, int64_t Sequencial, rtl::TDateTime Data,
                       const std::string& Usuario, double Cliente, double Titulo, double Valor, char Tipo) {
    // With every number inside its field the printable part is 60 characters: 12 digits, a bar, 8
    // for the date, 10 for the user, 6, a bar, 7, 14 for the amount and 1 for the kind.
    return std::string("\x1B\x0F") + Digitos(Empresa, 2) + Digitos(Transacao, 7) +
           Digitos(static_cast<double>(Sequencial), 3) + "|" + rtl::FormatDateTime("ddmmyyyy", Data) +
           AlinhaEsquerdaTrunca(rtl::Trim(Usuario), 10) + Digitos(Cliente, 6) + "|" + Digitos(Titulo, 7) +
           ValorCaixa(Valor) + std::string(1, Tipo) + "\x1BP";
}

void InsereCaixaFinanceira(const rtl::Variant& Conta, double Valor, const std::string& Tipo,
                           const std::string& Linha, int64_t Sequencial) {
    Executa("INSERT /*PRG #6025*/ INTO korva_fin.caixa_financeira (id_caixa_financeira, sequencial_conta_corrente, "
            "valor, tipo, linha_impressa, sequencial, usuario, data) VALUES (korva_fin.sq_caixa_financeira.NEXTVAL, "
            ":conta, :valor, :tipo, :linha, :sequencial, :usuario, SYSDATE)",
            {{"conta", Conta},
             {"valor", rtl::Variant(Valor)},
             {"tipo", rtl::Variant(Tipo)},
             {"linha", rtl::Variant(Linha)},
             {"sequencial", rtl::Variant(Sequencial)},
             {"usuario", rtl::Variant(UsuarioBanco())}});
}

}  // namespace settlement
