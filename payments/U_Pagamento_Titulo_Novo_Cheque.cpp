// The cheque of one bank movement on the workstation's cheque printer: TSP
// printers take escape sequences on their port; BEMATECH and SCHALTER
// printers are driven through their makers' drivers, which lay the cheque
// out themselves.
#include <string>

#include "payments/U_Impressora_Cheque_Driver.h"
#include "payments/U_Pagamento_Titulo_Novo.h"
#include "platform/devices/PrinterPort.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Dialogs.h"

namespace {

void Erro(const std::string& texto) { ui::MessageDlg(texto, ui::TMsgDlgType::mtError, ui::mbOK); }

// The city of the company chosen in a look-up (empty for "<Todas>").
std::string Cidade(db::TQuery& empresa) {
    // The order of the tests matters: the field is read only once the look-up is known to be open
    // and to have a row.
    if (!empresa.Active() || empresa.IsEmpty() || empresa.FieldByName("CODIGO_EMPRESA").AsInteger() == 0) return {};
    return empresa.FieldByName("CIDADE").AsString();
}

// TSP: reset, currency names, the bank's layout, payee, city, date, amount;
// "$" ends a field of variable length.
std::string ComandosTSP(const std::string& digito, const std::string& nominal, const std::string& cidade,
                        const std::string& data, int64_t centavos) {
    // The escape character is kept in its own string because a hex escape in a literal takes in
    // every hex digit after it: written together with "B", "C" or "D" it would become a different
    // character. An amount of 1234.50 arrives here as 123450 and is sent as ESC, "v123450$".
    const std::string esc = "\x1B";
    return esc + "@" + esc + "m" + "REAL$REAIS$" + esc + "B" + digito + esc + "N" + rtl::ToCp1252(nominal) + "$" + esc +
           "C" + rtl::ToCp1252(cidade) + "$" + esc + "D" + data + esc + "v" + std::to_string(centavos) + "$";
}

}  // namespace

// Reads the movement once, then branches on the configured printer make. False means that a driver
// could not be obtained, the SCHALTER port is not usable or the driver reported one of the error
// codes tested below; in those cases the user has already seen a message. A movement that is not
// found, or a make other than the three, prints nothing and returns true.
bool TF_Pagamento_Titulo_Novo::Impressao_Cheque(double seqMovimentoBancario) {
    // The bank comes from the account's agency and, where there is none, from the account itself.
    // TO_CHAR with '000' puts a blank in front for the sign, hence the TRIM: bank 1 becomes "001".
    // DATA is the movement date, while DATA_SCHALTER prefers the due date.
    db::TQuery q("Q_Cheque");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "SELECT /*PRG# 3739*/ TRIM(TO_CHAR(B.CODIGO_BANCO, '000')) CODIGO_BANCO, B.DIGITO_IMPRESSORA_CHEQUE,\n"
        "       M.NOMINAL, TO_CHAR(M.DATA_MOVIMENTO, 'DDMMYY') DATA,\n"
        "       TO_CHAR(NVL(M.DATA_VENCIMENTO, M.DATA_MOVIMENTO), 'DDMMYYYY') DATA_SCHALTER, M.VALOR VALOR_DECIMAL\n"
        "  FROM KORVA_FIN.MOVIMENTO_BANCARIO M\n"
        "  JOIN KORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = M.SEQUENCIAL_CONTA_CORRENTE\n"
        "  LEFT JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA\n"
        "  JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = NVL(A.CODIGO_BANCO, C.CODIGO_BANCO)\n"
        " WHERE M.SEQUENCIAL_MOVIMENTO = :sequencial");
    q.ParamByName("sequencial").SetAsFloat(seqMovimentoBancario);
    q.Open();
    if (q.IsEmpty()) return true;
    const std::string marca = vParametrizacaoImpressoraCheque.MarcaImpressora;
    const std::string porta = vParametrizacaoImpressoraCheque.PortaImpressao;
    const std::string banco = q.FieldByName("CODIGO_BANCO").AsString();
    const std::string nominal = q.FieldByName("NOMINAL").AsString();
    const std::string data = q.FieldByName("DATA").AsString();
    // cents before text: the amount never reaches a printer as "123456,7"
    const int64_t centavos = rtl::AmountToCents(q.FieldByName("VALOR_DECIMAL").AsFloat());
    // Taken back from the whole cents, so the BEMATECH text and the other printers' digits come
    // from the same rounded amount: 123450 gives 1234.50.
    const double valor = static_cast<double>(centavos) / 100.0;

    if (marca == "TSP") {
        // the port must exist: a port name or a device or file already there
        devices::EnviaParaPorta(porta, ComandosTSP(q.FieldByName("DIGITO_IMPRESSORA_CHEQUE").AsString(), nominal,
                                                   Cidade(*Q_Empresa), data, centavos));
        return true;
    }
    if (marca == "BEMATECH") {
        // Declared outside the try so that it can be used after it. A driver that cannot be
        // obtained ends as a message and false, and the exception does not reach the caller.
        const pagamento::TDriverBematech* d = nullptr;
        try {
            d = &pagamento::DriverBematech();
        } catch (const pagamento::EDriverCheque& e) {
            Erro(e.what());
            return false;
        }
        pagamento::UltimoResultadoDriverCheque = d->IniciaPorta(rtl::ToCp1252(porta).c_str());
        if (pagamento::UltimoResultadoDriverCheque == 0) Erro("ERRO ao abrir a Porta " + porta + ". Verifique!");
        const std::string cidade = rtl::ToCp1252(Cidade(*Q_Local));
        const std::string ansiNominal = rtl::ToCp1252(nominal);
        const std::string texto = rtl::FormatFloat("#,##0.00", valor);
        const int r = d->ImprimeCheque(banco.c_str(), texto.c_str(), ansiNominal.c_str(), cidade.c_str(), data.c_str(),
                                       nullptr);
        // The result is kept before the port is closed, and the messages come after, so the port
        // is not held while the user reads them. FechaPorta may be null and is tested first.
        pagamento::UltimoResultadoDriverCheque = r;
        // the driver never closes its port itself
        if (d->FechaPorta) d->FechaPorta();
        if (r == 0) Erro("Erro de comunicação com a Impressora. Verifique!");
        if (r == -2) Erro("Parâmetro Inválido. Verifique!");
        if (r == -3) Erro("Banco não encontrado no arquivo de bancos. Verifique!");
        // Only the three codes reported above count as failure.
        return r != 0 && r != -2 && r != -3;
    }
    if (marca == "SCHALTER") {
        // The driver takes the port as an index from zero: "COM1" is 0 and "COM3" is 2. The
        // comparison is exact, so the setting must be spelled as in this list.
        static const char* const portas[] = {"COM1", "COM2", "COM3", "COM4"};
        int numero = -1;
        for (int i = 0; i < 4; ++i)
            if (porta == portas[i]) numero = i;
        if (numero < 0) {
            Erro("A impressora de cheques SCHALTER trabalha nas portas COM1 a COM4; porta configurada: " + porta + ".");
            return false;
        }
        const pagamento::TDriverSchalter* d = nullptr;
        try {
            d = &pagamento::DriverSchalter();
        } catch (const pagamento::EDriverCheque& e) {
            Erro(e.what());
            return false;
        }
        // Cleared first so that a result left by an earlier cheque is not taken for this one.
        pagamento::UltimoResultadoDriverCheque = 0;
        const std::string cidade = rtl::ToCp1252(rtl::Copy(Cidade(*Q_Local), 1, 20));
        const std::string ansiNominal = rtl::ToCp1252(nominal);
        const std::string dataSchalter = q.FieldByName("DATA_SCHALTER").AsString();
        // Cuts DDMMYYYY into two-digit parts, skipping the century: "05032024" gives "05", "03"
        // and "24".
        const std::string dia = dataSchalter.substr(0, 2), mes = dataSchalter.substr(2, 2), ano = dataSchalter.substr(6, 2);
        // The amount goes as cents, filled with zeros on the left to 14 digits: 123450 becomes
        // "00000000123450".
        std::string valorSchalter = std::to_string(centavos);
        if (valorSchalter.size() < 14) valorSchalter.insert(0, 14 - valorSchalter.size(), '0');
        // The port is chosen before anything is sent. SendValor comes last, and its return value
        // is the only one kept and tested.
        d->ChangePort(numero);
        d->SendBank(banco.c_str());
        d->SendCity(cidade.c_str());
        d->SendDate(0, dia.c_str(), mes.c_str(), ano.c_str());
        d->SendName(ansiNominal.c_str());
        pagamento::UltimoResultadoDriverCheque = d->SendValor(valorSchalter.c_str());
        if (pagamento::UltimoResultadoDriverCheque == 0) {
            Erro("Erro de comunicação com a Impressora. Verifique!");
            return false;
        }
        return true;
    }
    return true;
}
