#pragma once
// The batch of the cheque-printing tool and its three print runs: the batch
// table (WORK_CHEQUE, private to the connection), its numbering and next
// number, the fronts on the bank's continuous form (numbers and payees
// claimed in one write transaction committed once the job reached the port),
// the backs with the titles paid, and the text copies sent to the printer
// port. The screen (U_Impressao_Cheque_Tirvane) calls these.
#include <string>
#include <utility>
#include <vector>

#include "platform/print/RDprint.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"

namespace chequelote {

// A refusal shown to the user; nothing was written.
class EChequeLote : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// The bank's cheque form (KORVA_FIN.BANCO), lines and columns from 1.
struct TLeiauteCheque {
    bool Oitavos = false;  // lines of 1/8 inch (fronts only)
    int Largura = 0, Quantidade = 0, Linhas = 0;
    int LinhaValor = 0, ColunaValor = 0, LinhaExtenso1 = 0, ColunaExtenso1 = 0, LinhaExtenso2 = 0,
        ColunaExtenso2 = 0, LinhaNominal = 0, ColunaNominal = 0, LinhaData = 0, ColunaData = 0, LinhaAno = 0,
        ColunaAno = 0;
};
// Raises EChequeLote when the bank does not exist or has no form (no cheque
// per sheet or no width).
TLeiauteCheque LeiauteBanco(int Banco);

// A row of the batch.
struct TCheque {
    double Movimento = 0, Conta = 0;
    std::string Documento, Nominal;
    double Valor = 0;
    rtl::TDateTime Data = 0;
    int Recibo = 0;
};

// Empties the batch table of this connection and fills it with every
// unprinted cheque ('CHE', number "-") of every account.
void CarregaLote();
void EsvaziaLote();
// The account's batch (IMPRIME 1): with a limit, at most that many rows in
// the print order (DOCUMENTO, NOMINAL, movement); without, in DOCUMENTO order.
std::vector<TCheque> Lote(double Conta, int Limite = 0);
double TotalLote(double Conta);

// The highest number of the account's numbered cheques, read as a number, plus 1.
int ProximoNumero(double Conta);

// "Impressos" and "Não Impressos" of the add dialog: the account's cheques
// not in the batch (period only for the printed ones), in DOCUMENTO order.
std::vector<TCheque> ChequesParaAdicionar(double Conta, bool Impressos, rtl::TDateTime De, rtl::TDateTime Ate);
// Puts the movement (back) into the batch; "Este registro já existe !" when it is there.
void AdicionaAoLote(double Movimento);
void ExcluiDoLote(double Movimento);
void AlteraNominal(double Movimento, const std::string& Nominal);

// Checks the range ("Número inicial e/ou final não pode ser ZERO !", "Número
// inicial não pode ser maior que o final !").
void VerificaFaixa(int Inicial, int Final);
// Numbers the first Final - Inicial + 1 rows of the batch from Inicial in the
// batch table; their movement keys, comma-separated.
std::string NumeraLote(double Conta, int Inicial, int Final);
// Takes the keys out of the batch (IMPRIME 0).
void RetiraDoLote(const std::string& Chaves);

// The two lines of the amount in words on the front: W the words in upper
// case; with the value, line 1 starts with "(" + the amount + ")".
std::pair<std::string, std::string> LinhasExtenso(const std::string& W, bool ComValor, double Valor);
// The payee followed by "*" up to 55 characters.
std::string NominalCheque(const std::string& Nominal);
// "###,###,##0.00".
std::string FormataValor(double Valor);

// Fronts of the cheques from Inicial on. Each movement's number and payee are
// claimed in one write transaction (a movement numbered meanwhile elsewhere,
// or a number the account already has, refuses the whole run); it is
// committed only after the job reached the port, so a failed job numbers
// nothing. The number of fronts printed.
int ImprimeFrentes(print::TRDprint& RD, const TLeiauteCheque& Leiaute, const std::vector<TCheque>& Cheques,
                   int Inicial, const std::string& Cidade);
// Backs: the titles each cheque pays; a cheque without titles prints nothing.
void ImprimeVersos(print::TRDprint& RD, const TLeiauteCheque& Leiaute, const std::vector<TCheque>& Cheques);
// The text of the copies (UTF-8, lines ended by CR LF), pages of 34 lines.
std::string TextoCopias(const std::vector<TCheque>& Cheques, int Banco, const std::string& Agencia,
                        int PrimeiraCopia);
// Sends the copies, in Windows-1252, to the workstation's "PRN" (the
// KORVA_PRN setting, else "LPT1") through the printer port.
void EnviaCopias(const std::string& Texto);

// One receipt of a cheque: a group of its paid titles alike in accounts,
// description, supplier and company, or the cheque itself when it pays none.
struct TRecibo {
    double Movimento = 0;
    std::string Especie, Documento;
    rtl::TDateTime Data = 0;
    std::string DescricaoAcrescimo1, DescricaoAcrescimo2, DescricaoDesconto1, DescricaoDesconto2;
    double ValorBruto = 0, Acrescimo1 = 0, Acrescimo2 = 0, Desconto1 = 0, Desconto2 = 0, ValorLiquido = 0;
    double Liquido = 0;  // the cheque's amount
    std::string RazaoSocial, Endereco, UF, Cidade, CGC, RazaoSocialEmpresa, CidadeEmpresa, RelacaoTitulos, NomeBanco;
};
// The receipts of the selected cheques of the account, ordered by number and
// date: titles of the current company, of species other than "REC" unless of
// origin "F", and with a bank when "obrigatorio_banco_pagar" is 1.
std::vector<TRecibo> RecibosCheques(double Conta, const std::vector<double>& Movimentos);

// The month names in upper case of the receipts; "" outside 1..12.
std::string NomeMesRecibo(int Mes);
// "GOIÂNIA, 05 de MARÇO de 2024".
std::string LocalDataRecibo(const std::string& Cidade, rtl::TDateTime Data);
// The amount in words in upper case, as the receipts print it.
std::string ExtensoMaiusculo(double Valor);

}  // namespace chequelote
