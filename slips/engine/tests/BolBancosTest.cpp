/*
 * Checks the slip engine's numbers for a range of banks by filling a title from a table row and
 * comparing what comes out with literal text. Fill copies a row into a TBolTitulo; the title then
 * gives its our-number digit, its bar code and its typeable line, while the free field is asked of
 * the bank's rule directly. The same Fill serves two tables: kBancos carries its expected results,
 * and kPublicados takes them from a text file matched to it by position. Two further tests cover
 * results a fixed row can't hold: a free field with the current year in it, and a digit pair that
 * needs a correction step. The tests share no changing state, since each title is built afresh.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>
#include <string>

#include "common/routines/Rotinas.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "slips/engine/BolModulos.h"
#include "slips/engine/BolRegraBanco.h"
#include "slips/engine/BolTitulo.h"

namespace {

// One slip per row: the assignor's fields, then the expected our-number digit,
// free field, bar code and typeable line. A row is due on 2024-05-10 for
// 1.234,56 unless it says otherwise.
struct BankCase {
    // Shown through SCOPED_TRACE when a check fails, so it has to tell two rows of the same bank
    // apart. Neither this field nor banco has a default: a row that left one out would hold a null
    // pointer.
    const char* nome;
    const char* banco;
    const char* agencia = "";
    const char* digitoAgencia = "";
    const char* conta = "";
    // Text and not a number because it can have two characters: the row "399 registered" uses 67,
    // and both go into its free field after the account 12345.
    const char* digitoConta = "";
    const char* cedente = "";
    const char* digitoCedente = "";
    const char* convenio = "";
    const char* empresa = "";
    const char* nossoNumero = "";
    const char* carteira = "";
    // Goes into the free field of bank 748 after the branch: 0710 and 05 appear together as 071005
    // in 1124000001507100512345100.
    const char* posto = "";
    const char* tipoContrato = "";
    const char* numeroContrato = "";
    const char* digitoContrato = "";
    // Changes the rules within one bank. With branch 1234, account 7654321, wallet 19 and our
    // number 123, correspondent 229 gives digit 7 and ends the free field with the assignor code
    // 1234567, while 320 gives digit 2 and keeps the account.
    const char* correspondente = "";
    const char* agenciaCorrespondente = "";
    // Written with or without leading zeros: the rows with 1 and 001 expect the same free field,
    // ending in 001.
    const char* parcela = "";
    // The value 1314 fits the default due date: 10 May is day 131 of the leap year 2024, followed
    // by the year's last digit 4. It is given apart from ano, mes and dia, so a row that changes
    // its date must change this text too.
    const char* dataJuliana = "";
    // Tested with 1 and 0 because it changes the free field: for bank 748 the registered row
    // begins with 1 and the unregistered one with 3.
    int registrada = 1;
    // Says that the assignor code already has seven digits. The row that sets it passes 1234567
    // and expects the same free field as the row with 123456 and digit 7, so digitoCedente must
    // not be added a second time.
    bool cedente7 = false;
    int ano = 2024, mes = 5, dia = 10;
    // Raw units of rtl::Currency: 12345600 / 10000 = 1234.56. The bar code holds it in cents,
    // padded to ten digits, as 0000123456.
    int64_t valor = 12345600;  // ten-thousandths
    // Compared as text because it is not always one digit: wallet 09 of bank 237 expects the
    // letter P, and bank 021 expects the pair 90.
    const char* digito = "";
    // Always 25 digits, the part of the bar code each bank lays out by its own rule; it is
    // repeated at the end of codigo.
    const char* campoLivre = "";
    // The 44 digits in order: bank 3, currency 1, general check digit 1, due-date factor 4, amount
    // 10, free field 25.
    const char* codigo = "";
    // Kept with its dots and spaces, so the comparison covers the punctuation as well as the 47
    // digits.
    const char* linha = "";
};

// The first row, traced: 001 9 7 9712 0000123456 1234561234512340012345618. Factor 9712 is the
// number of days from 1997-10-07 to 2024-05-10. The general digit weighs the other 43 digits by 2
// to 9 from the right: the sum is 730, the rest by 11 is 4, and 11 - 4 = 7. Designated
// initialisers have to follow the order of the members in BankCase, so a new member goes into the
// rows at its declared place.
const BankCase kBancos[] = {
    {.nome = "001 agreement of 6", .banco = "001", .agencia = "1234", .cedente = "123456", .convenio = "123456", .nossoNumero = "12345612345", .carteira = "18", .digito = "3", .campoLivre = "1234561234512340012345618", .codigo = "00197971200001234561234561234512340012345618", .linha = "00191.23454 61234.512343 00123.456188 7 97120000123456"},
    {.nome = "001 agreement of 7", .banco = "001", .agencia = "1234", .cedente = "123456", .convenio = "1234567", .nossoNumero = "12345671234567890", .carteira = "17", .digito = "5", .campoLivre = "0000001234567123456789017", .codigo = "00195971200001234560000001234567123456789017", .linha = "00190.00009 01234.567129 34567.890172 5 97120000123456"},
    {.nome = "004", .banco = "004", .agencia = "0016", .conta = "1234567", .digitoConta = "8", .nossoNumero = "7654321", .carteira = "21", .digito = "8", .campoLivre = "0016123456787654321821000", .codigo = "00494971200001234560016123456787654321821000", .linha = "00490.01613 23456.787656 43218.210003 4 97120000123456"},
    {.nome = "021", .banco = "021", .agencia = "0123", .conta = "1234567", .digitoConta = "8", .cedente = "12345", .nossoNumero = "12345678", .carteira = "11", .digito = "90", .campoLivre = "1234567800012345678402103", .codigo = "02191971200001234561234567800012345678402103", .linha = "02191.23452 67800.012345 56784.021034 1 97120000123456"},
    {.nome = "033 short our number", .banco = "033", .agencia = "1234", .cedente = "1234567", .nossoNumero = "1234567", .carteira = "101", .digito = "9", .campoLivre = "9123456700000123456790101", .codigo = "03395971200001234569123456700000123456790101", .linha = "03399.12347 56700.000120 34567.901011 5 97120000123456"},
    {.nome = "033 long our number", .banco = "033", .agencia = "1234", .cedente = "1234567", .nossoNumero = "123456789012", .carteira = "101", .digito = "3", .campoLivre = "9123456712345678901230101", .codigo = "03391971200001234569123456712345678901230101", .linha = "03399.12347 56712.345679 89012.301019 1 97120000123456"},
    {.nome = "094", .banco = "094", .cedente = "123456", .nossoNumero = "1234567890", .carteira = "09", .digito = "4", .campoLivre = "0000001234561234567890093", .codigo = "09494971200001234560000001234561234567890093", .linha = "09490.00004 01234.561239 45678.900932 4 97120000123456"},
    {.nome = "104", .banco = "104", .agencia = "1234", .cedente = "123456", .digitoCedente = "7", .nossoNumero = "14000000000000123", .digito = "1", .campoLivre = "1234567000100040000001231", .codigo = "10493971200001234561234567000100040000001231", .linha = "10491.23456 67000.100049 00000.012310 3 97120000123456"},
    {.nome = "104 assignor of 7", .banco = "104", .agencia = "1234", .cedente = "1234567", .digitoCedente = "7", .nossoNumero = "14000000000000123", .cedente7 = true, .digito = "1", .campoLivre = "1234567000100040000001231", .codigo = "10493971200001234561234567000100040000001231", .linha = "10491.23456 67000.100049 00000.012310 3 97120000123456"},
    {.nome = "212", .banco = "212", .agencia = "0001", .digitoAgencia = "1", .cedente = "12345678", .digitoCedente = "9", .convenio = "1234567", .nossoNumero = "1234567890", .carteira = "110", .digito = "9", .campoLivre = "0001110123456712345678909", .codigo = "21291971200001234560001110123456712345678909", .linha = "21290.00119 10123.456716 23456.789090 1 97120000123456"},
    {.nome = "224", .banco = "224", .agencia = "0001", .convenio = "1234567", .nossoNumero = "0000001234", .carteira = "110", .digito = "0", .campoLivre = "0001110123456700000012340", .codigo = "22494971200001234560001110123456700000012340", .linha = "22490.00114 10123.456708 00000.123406 4 97120000123456"},
    {.nome = "237 wallet 19", .banco = "237", .agencia = "1234", .conta = "7654321", .nossoNumero = "2", .carteira = "19", .digito = "8", .campoLivre = "1234190000000000276543210", .codigo = "23791971200001234561234190000000000276543210", .linha = "23791.23413 90000.000001 02765.432105 1 97120000123456"},
    {.nome = "237 wallet 09", .banco = "237", .agencia = "1234", .conta = "7654321", .nossoNumero = "2", .carteira = "09", .digito = "P", .campoLivre = "1234090000000000276543210", .codigo = "23797971200001234561234090000000000276543210", .linha = "23791.23405 90000.000001 02765.432105 7 97120000123456"},
    {.nome = "229 served by 237", .banco = "229", .agencia = "1234", .conta = "7654321", .nossoNumero = "123", .carteira = "09", .digito = "9", .campoLivre = "1234090000000012376543210", .codigo = "23796971200001234561234090000000012376543210", .linha = "23791.23405 90000.000019 23765.432101 6 97120000123456"},
    {.nome = "237 correspondent 229", .banco = "237", .agencia = "1234", .conta = "7654321", .cedente = "1234567", .nossoNumero = "123", .carteira = "19", .correspondente = "229", .digito = "7", .campoLivre = "1234190000000012312345670", .codigo = "23791971200001234561234190000000012312345670", .linha = "23791.23413 90000.000019 23123.456701 1 97120000123456"},
    {.nome = "237 correspondent 320", .banco = "237", .agencia = "1234", .conta = "7654321", .nossoNumero = "123", .carteira = "19", .correspondente = "320", .agenciaCorrespondente = "12", .digito = "2", .campoLivre = "1234190000000012376543210", .codigo = "23791971200001234561234190000000012376543210", .linha = "23791.23413 90000.000019 23765.432101 1 97120000123456"},
    {.nome = "246", .banco = "246", .agencia = "0001", .digitoAgencia = "1", .cedente = "12345678", .digitoCedente = "9", .convenio = "1234567", .nossoNumero = "1234567890", .carteira = "110", .digito = "9", .campoLivre = "0001110123456712345678909", .codigo = "24696971200001234560001110123456712345678909", .linha = "24690.00117 10123.456716 23456.789090 6 97120000123456"},
    {.nome = "275", .banco = "275", .agencia = "1234", .conta = "1234567", .digitoConta = "8", .nossoNumero = "1234567890123", .digito = "5", .campoLivre = "1234123456781234567890123", .codigo = "27596971200001234561234123456781234567890123", .linha = "27591.23413 23456.781238 45678.901237 6 97120000123456"},
    {.nome = "329", .banco = "329", .agencia = "0001", .conta = "1234567", .nossoNumero = "12345678901", .carteira = "01", .digito = "1", .campoLivre = "0001011234567890112345670", .codigo = "32991971200001234560001011234567890112345670", .linha = "32990.00103 11234.567896 01123.456707 1 97120000123456"},
    {.nome = "341", .banco = "341", .agencia = "0057", .conta = "12345", .nossoNumero = "12345678", .carteira = "110", .digito = "8", .campoLivre = "1101234567880057123457000", .codigo = "34191971200001234561101234567880057123457000", .linha = "34191.10121 34567.880058 71234.570001 1 97120000123456"},
    {.nome = "347", .banco = "347", .agencia = "1234", .cedente = "1234567", .nossoNumero = "1234567890123", .carteira = "01", .digito = "9", .campoLivre = "1234123456751234567890123", .codigo = "34796971200001234561234123456751234567890123", .linha = "34791.23410 23456.751231 45678.901237 6 97120000123456"},
    {.nome = "356", .banco = "356", .agencia = "1234", .conta = "1234567", .nossoNumero = "1234567890123", .digito = "5", .campoLivre = "1234123456751234567890123", .codigo = "35695971200001234561234123456751234567890123", .linha = "35691.23411 23456.751231 45678.901237 5 97120000123456"},
    {.nome = "399 registered", .banco = "399", .agencia = "1234", .conta = "12345", .digitoConta = "67", .nossoNumero = "1234567890", .digito = "3", .campoLivre = "1234567890312341234567001", .codigo = "39992971200001234561234567890312341234567001", .linha = "39991.23452 67890.312340 12345.670017 2 97120000123456"},
    {.nome = "399 correspondent 637", .banco = "399", .agencia = "1234", .conta = "123456", .digitoConta = "6", .nossoNumero = "1234567890", .correspondente = "637", .digito = "3", .campoLivre = "1234567890312341234566001", .codigo = "39997971200001234561234567890312341234566001", .linha = "39991.23452 67890.312340 12345.660018 7 97120000123456"},
    {.nome = "399 unregistered", .banco = "399", .cedente = "1234567", .nossoNumero = "1234567890123456", .dataJuliana = "1314", .registrada = 0, .digito = "5", .campoLivre = "1234567123456789012313142", .codigo = "39997971200001234561234567123456789012313142", .linha = "39991.23452 67123.456781 90123.131428 7 97120000123456"},
    {.nome = "409", .banco = "409", .agencia = "1234", .digitoAgencia = "5", .nossoNumero = "1234567890", .digito = "0", .campoLivre = "0424051012345123456789007", .codigo = "40997971200001234560424051012345123456789007", .linha = "40990.42402 51012.345123 34567.890073 7 97120000123456"},
    {.nome = "422", .banco = "422", .agencia = "12345", .conta = "12345678", .digitoCedente = "9", .nossoNumero = "12345678", .digito = "9", .campoLivre = "7123451234567891234567892", .codigo = "42298971200001234567123451234567891234567892", .linha = "42297.12346 51234.567892 12345.678929 8 97120000123456"},
    {.nome = "453", .banco = "453", .agencia = "1234", .nossoNumero = "1234567", .tipoContrato = "12", .numeroContrato = "1234567", .digitoContrato = "8", .digito = "2", .campoLivre = "0234121234567812345672000", .codigo = "45396971200001234560234121234567812345672000", .linha = "45390.23418 21234.567812 23456.720004 6 97120000123456"},
    {.nome = "457", .banco = "457", .agencia = "0001", .conta = "1234567", .nossoNumero = "12345678901", .carteira = "01", .digito = "1", .campoLivre = "0001011234567890112345670", .codigo = "45793971200001234560001011234567890112345670", .linha = "45790.00102 11234.567896 01123.456707 3 97120000123456"},
    {.nome = "479", .banco = "479", .cedente = "123456789", .nossoNumero = "12345678", .digito = "9", .campoLivre = "1234567890000001234567898", .codigo = "47995971200001234561234567890000001234567898", .linha = "47991.23452 67890.000002 12345.678986 5 97120000123456"},
    {.nome = "604", .banco = "604", .agencia = "0001", .digitoAgencia = "1", .cedente = "12345678", .digitoCedente = "9", .convenio = "1234567", .nossoNumero = "1234567890", .carteira = "110", .digito = "9", .campoLivre = "0001110123456712345678909", .codigo = "60496971200001234560001110123456712345678909", .linha = "60490.00117 10123.456716 23456.789090 6 97120000123456"},
    {.nome = "643", .banco = "643", .agencia = "0001", .digitoAgencia = "1", .cedente = "12345678", .digitoCedente = "9", .convenio = "1234567", .nossoNumero = "1234567890", .carteira = "110", .digito = "9", .campoLivre = "0001110123456712345678909", .codigo = "64397971200001234560001110123456712345678909", .linha = "64390.00115 10123.456716 23456.789090 7 97120000123456"},
    {.nome = "653", .banco = "653", .empresa = "12345678", .nossoNumero = "12345678", .digito = "2", .campoLivre = "3000012345678123456780000", .codigo = "65397971200001234563000012345678123456780000", .linha = "65393.00001 12345.678127 34567.800007 7 97120000123456"},
    {.nome = "707", .banco = "707", .agencia = "0001", .digitoAgencia = "1", .cedente = "12345678", .digitoCedente = "9", .convenio = "1234567", .nossoNumero = "1234567890", .carteira = "110", .digito = "9", .campoLivre = "0001110123456712345678909", .codigo = "70797971200001234560001110123456712345678909", .linha = "70790.00118 10123.456716 23456.789090 7 97120000123456"},
    {.nome = "745", .banco = "745", .convenio = "123456789", .nossoNumero = "12345678901", .carteira = "112", .digito = "0", .campoLivre = "3112123456789123456789010", .codigo = "74595971200001234563112123456789123456789010", .linha = "74593.11218 23456.789124 34567.890107 5 97120000123456"},
    {.nome = "748 registered", .banco = "748", .agencia = "0710", .cedente = "12345", .nossoNumero = "24000001", .carteira = "1", .posto = "05", .digito = "5", .campoLivre = "1124000001507100512345100", .codigo = "74896971200001234561124000001507100512345100", .linha = "74891.12404 00001.507102 05123.451006 6 97120000123456"},
    {.nome = "748 account for a zero code", .banco = "748", .agencia = "0710", .conta = "54321", .nossoNumero = "24000001", .carteira = "3", .posto = "05", .registrada = 0, .digito = "7", .campoLivre = "3324000001707100554321108", .codigo = "74899971200001234563324000001707100554321108", .linha = "74893.32408 00001.707108 05543.211089 9 97120000123456"},
    {.nome = "756 instalment 1 is a number", .banco = "756", .agencia = "3069", .cedente = "000123456", .digitoCedente = "7", .nossoNumero = "1234567", .carteira = "1", .parcela = "1", .digito = "3", .campoLivre = "1306901123456712345673001", .codigo = "75694971200001234561306901123456712345673001", .linha = "75691.30698 01123.456715 23456.730011 4 97120000123456"},
    {.nome = "756 instalment 001", .banco = "756", .agencia = "3069", .cedente = "000123456", .digitoCedente = "7", .nossoNumero = "1234567", .carteira = "1", .parcela = "001", .digito = "3", .campoLivre = "1306901123456712345673001", .codigo = "75694971200001234561306901123456712345673001", .linha = "75691.30698 01123.456715 23456.730011 4 97120000123456"},
    // The bank's own worked example: modality 01, agreement 0229385, our number 2.
    {.nome = "756 worked example", .banco = "756", .agencia = "4327", .cedente = "22938", .digitoCedente = "5", .nossoNumero = "2", .carteira = "1", .parcela = "1", .ano = 2016, .mes = 2, .dia = 18, .valor = 500000, .digito = "4", .campoLivre = "1432701022938500000024001", .codigo = "75692670800000050001432701022938500000024001", .linha = "75691.43279 01022.938508 00000.240010 2 67080000005000"},
    // Due after the factor's restart on 2025-02-22: the second cycle.
    {.nome = "237 second factor cycle", .banco = "237", .agencia = "1234", .conta = "7654321", .nossoNumero = "2", .carteira = "19", .ano = 2026, .mes = 3, .dia = 16, .digito = "8", .campoLivre = "1234190000000000276543210", .codigo = "23794138700001234561234190000000000276543210", .linha = "23791.23413 90000.000001 02765.432105 4 13870000123456"},
    {.nome = "104 second factor cycle", .banco = "104", .agencia = "1234", .cedente = "123456", .digitoCedente = "7", .nossoNumero = "14000000000000123", .ano = 2031, .mes = 12, .dia = 1, .valor = 9876500, .digito = "1", .campoLivre = "1234567000100040000001231", .codigo = "10491347300000987651234567000100040000001231", .linha = "10491.23456 67000.100049 00000.012310 1 34730000098765"},
};

// Writes each input of the row, blank ones included, and leaves the expected results alone. A new
// input in BankCase has no effect on the tests until it is copied here.
void Fill(TBolTitulo& t, const BankCase& c) {
    TBolContaBancaria& conta = t.Cedente.ContaBancaria;
    // The bank is set through its setter while the other account fields are plain assignments.
    // ChaveRegraBanco works from the filled title, so Fill must run before the rule is looked up.
    conta.Banco.SetCodigo(c.banco);
    conta.CodigoAgencia = c.agencia;
    conta.DigitoAgencia = c.digitoAgencia;
    conta.NumeroConta = c.conta;
    conta.DigitoConta = c.digitoConta;
    conta.PostoAgencia = c.posto;
    conta.TipoContrato = c.tipoContrato;
    conta.NumeroContrato = c.numeroContrato;
    conta.DigitoContrato = c.digitoContrato;
    conta.BancoCorrespondente = c.correspondente;
    conta.CodigoAgenciaCorrespondente = c.agenciaCorrespondente;
    t.Cedente.CodigoCedente = c.cedente;
    t.Cedente.DigitoCodigoCedente = c.digitoCedente;
    t.Cedente.CodigoConvenio = c.convenio;
    t.Cedente.CodigoEmpresaBanco = c.empresa;
    t.Cedente.Cedente7posicoes = c.cedente7;
    t.NossoNumero = c.nossoNumero;
    t.Carteira = c.carteira;
    t.Parcela = c.parcela;
    t.DataJuliana = c.dataJuliana;
    t.CobrancaRegistrada = c.registrada;
    t.DataVencimento = rtl::EncodeDate(c.ano, c.mes, c.dia);
    // FromRaw takes the ten-thousandths as they stand, so no rounding of a floating-point amount
    // can reach the bar code.
    t.ValorDocumento = rtl::Currency::FromRaw(c.valor);
}

// Drops the dots and spaces of a typeable line: 00191.23454 becomes 0019123454. Check digits stay,
// so a full line leaves 47 digits.
std::string OnlyDigits(const std::string& text) {
    std::string out;
    for (char ch : text)
        if (ch >= '0' && ch <= '9') out.push_back(ch);
    return out;
}

// The bar code a typeable line stands for, rebuilt from its 47 digits.
std::string BarCodeOfLine(const std::string& linha) {
    // In the digits, positions 9, 20 and 31 hold the check digits of the three fields. The bar
    // code has no place for them, so they are left out when the pieces are joined.
    const std::string d = OnlyDigits(linha);
    // A line of the wrong length returns a sentence in place of digits. It can't equal a bar code,
    // so the caller's comparison fails and shows the length, and the substr calls below never
    // start past the end.
    if (d.size() != 47) return "line of " + std::to_string(d.size()) + " digits";
    // The line carries the same data in another order: bank and currency, free field in pieces of
    // 5, 10 and 10, then general digit, factor and amount. For the first row this joins 0019, 7,
    // 97120000123456, 12345, 6123451234 and 0012345618.
    return d.substr(0, 4) + d.substr(32, 1) + d.substr(33, 14) + d.substr(4, 5) + d.substr(10, 10) + d.substr(21, 10);
}

TEST(BolBancosTest, BankByBank) {
    // The value checks are EXPECT, so one wrong bank doesn't hide the next. The ASSERT on the
    // length is different: it leaves the whole test, and the rows after it aren't tried.
    for (const BankCase& c : kBancos) {
        SCOPED_TRACE(c.nome);
        TBolTitulo t;
        Fill(t, c);
        // The key need not be the title's own bank code: the row "229 served by 237" has bank 229
        // and expects a bar code that begins with 237.
        const std::string chave = ChaveRegraBanco(t);
        EXPECT_EQ(t.DigitoNossoNumero(), c.digito);
        // Asks the rule itself, apart from the complete bar code. A failure here as well as in
        // codigo points to the bank's layout; a failure in codigo alone points to the factor, the
        // amount or the general digit.
        EXPECT_EQ(RegraBanco(chave)->GetCampoLivreCodigoBarra(t), c.campoLivre);
        const TBolCodBar codigo = t.CodigoBarra();
        EXPECT_EQ(codigo.Codigo, c.codigo);
        EXPECT_EQ(codigo.LinhaDigitavel(), c.linha);

        // Shape and consistency, checked through the routines of the whole system.
        ASSERT_EQ(codigo.Codigo.size(), 44u);
        // Position 4 is the general check digit. The modulo-11 rule for it writes 1 where 11 minus
        // the rest would give 0, 10 or 11, so 0 never appears there. The length check before it
        // keeps the index in range.
        EXPECT_NE(codigo.Codigo[4], '0');
        EXPECT_TRUE(ValidaCodigoBarras(codigo.Codigo));
        // The validator gets bare digits, so the punctuation is stripped first.
        EXPECT_TRUE(ValidaLinhaDigitavel(OnlyDigits(codigo.LinhaDigitavel())));
        // Ties the two outputs together: both could match their own literals while a row's
        // literals disagree with one another, and this comparison would show it.
        EXPECT_EQ(BarCodeOfLine(codigo.LinhaDigitavel()), codigo.Codigo);
    }
}

// With correspondent 422 the free field contains the two-digit year, so the expected text is built
// at run time and can't be a row of kBancos.
TEST(BolBancosTest, Bradesco422UsesTheCurrentYear) {
    // the year of the session's clock, which the slip reads
    int year, month, day;
    rtl::DecodeDate(rtl::Date(), year, month, day);
    const int yy = year % 100;
    // Pads to two characters, as 2007 would give 07. Without the zero the free field would be one
    // digit short.
    const std::string ano = (yy < 10 ? "0" : "") + std::to_string(yy);
    TBolTitulo t;
    t.Cedente.ContaBancaria.Banco.SetCodigo("237");
    // This choice brings the year and the extra check digit into bank 237's layout; the rows for
    // 237 with other correspondents have neither.
    t.Cedente.ContaBancaria.BancoCorrespondente = "422";
    t.Cedente.ContaBancaria.CodigoAgencia = "1234";
    t.Cedente.ContaBancaria.NumeroConta = "7654321";
    t.Carteira = "19";
    t.NossoNumero = "12345678";
    // Our number 12345678 has the Safra check 9 (rest 2).
    const std::string campoLivre = RegraBanco("237")->GetCampoLivreCodigoBarra(t);
    // The lengths add up to 25: branch 4, wallet 2, year 2, our number 8, its check digit 1,
    // account 7, final zero 1. Year, number and check together fill the 11 places that our number
    // has in the other rows of 237.
    EXPECT_EQ(campoLivre, "123419" + ano + "12345678" + "9" + "7654321" + "0");
    std::string agCed, nn, cart, esp, uso;
    // The five strings are output parameters. The two with text special to this correspondent, our
    // number and bank use, are checked below.
    RegraBanco("237")->FormatarBoleto(t, agCed, nn, cart, esp, uso);
    // The 15 characters are wallet and slash 3, year 2, number with its check 9, and dash 1. What
    // follows the dash is left out of the comparison.
    EXPECT_EQ(nn.substr(0, 15), "19/" + ano + "123456789-");
    EXPECT_EQ(uso, "CIP130");
}

// The 23 digits are laid out as in bank 021's free field: 00000004, 00012345678, 4 and 021, with
// the digit pair to follow. Rest 1 would ask for 11 - 1 = 10 as the second digit, which doesn't
// fit in one place. So the first digit steps from 0 to 1 and the second is worked out again, which
// gives 8.
TEST(BolBancosTest, AsbaceDoubleDigitStepsOnRestOne) {
    // Modulo 10 gives 0; with it the modulo-11 rest is 1, so the digit becomes 1.
    EXPECT_EQ(DuploDigitoAsbace("00000004000123456784021"), "18");
    // Shows that the step was really taken: the weighted sum is 50, so plain modulo 10 gives 0
    // while the pair above starts with 1.
    EXPECT_EQ(Modulo10("00000004000123456784021"), "0");
}

}  // namespace

namespace {

// The published slips: the file gives the typeable line and bar code the bank
// printed; the rows below give our title for each line's inputs, in file order.
struct PublicadoCase {
    // Compared with the first column of the file's line, so a row out of place stops the test
    // before it produces misleading differences.
    const char* banco;
    // Searched for within the second column, not compared with all of it. It is also what
    // separates the two rows of bank 341, whose first column is equal.
    const char* vencimentoNoTexto;  // the due date as the file's inputs write it
    // Only the inputs are filled in; digito, campoLivre, codigo and linha stay empty because this
    // table is checked against the file.
    BankCase titulo;
};

// Row i belongs to the i-th data line of the file, so a slip must be added to both at the same
// position. Amounts are in ten-thousandths here too: 7235600 is 723,56.
const PublicadoCase kPublicados[] = {
    {"001", "due 2008-02-03", {.nome = "001", .banco = "001", .convenio = "1238798", .nossoNumero = "12387987777700168", .carteira = "18", .ano = 2008, .mes = 2, .dia = 3, .valor = 7235600}},
    {"104", "due 2017-08-30", {.nome = "104", .banco = "104", .cedente = "200656", .digitoCedente = "1", .nossoNumero = "14000000099222698", .ano = 2017, .mes = 8, .dia = 30, .valor = 100000}},
    {"237", "due 2009-04-30", {.nome = "237", .banco = "237", .agencia = "1172", .conta = "0403005", .nossoNumero = "00075896452", .carteira = "06", .ano = 2009, .mes = 4, .dia = 30, .valor = 29529500}},
    {"341", "due 2002-05-01", {.nome = "341", .banco = "341", .agencia = "0057", .conta = "12345", .nossoNumero = "12345678", .carteira = "110", .ano = 2002, .mes = 5, .dia = 1, .valor = 1234500}},
    {"341", "due 2029-05-20", {.nome = "341 second cycle", .banco = "341", .agencia = "1248", .conta = "02124", .nossoNumero = "00010152", .carteira = "109", .ano = 2029, .mes = 5, .dia = 20, .valor = 67578700}},
    {"356", "due 2011-02-05", {.nome = "356", .banco = "356", .agencia = "0531", .conta = "5705853", .nossoNumero = "123", .ano = 2011, .mes = 2, .dia = 5, .valor = 3550000}},
    // Kind of collection 3 and simple wallet 1; the our number is year 16, byte 2, 08879.
    {"748", "due 2016-08-22", {.nome = "748", .banco = "748", .agencia = "0710", .cedente = "00129", .nossoNumero = "16208879", .carteira = "1", .posto = "65", .registrada = 0, .ano = 2016, .mes = 8, .dia = 22, .valor = 1955700}},
};

// Returns one list of columns per data line. A file that can't be opened gives no lines and no
// error here; the caller's count check turns that into a failure.
std::vector<std::vector<std::string>> LinhasPublicadas() {
    const char* caminho = std::getenv("KORVA_SLIP_VECTORS");
    // The environment variable wins when it is set and not empty; otherwise the path comes from
    // the macro of the same name, which the build has to define.
    std::ifstream arquivo(caminho && *caminho ? caminho : KORVA_SLIP_VECTORS);
    std::vector<std::vector<std::string>> linhas;
    std::string linha;
    while (std::getline(arquivo, linha)) {
        // Blank lines and lines that begin with # are skipped, so they don't shift the pairing
        // with kPublicados.
        if (linha.empty() || linha[0] == '#') continue;
        std::vector<std::string> campos;
        std::stringstream partes(linha);
        // An empty column in the middle is kept as an empty string, but one after a final tab is
        // not produced. A line with its last column empty therefore has three fields and fails the
        // check for four.
        for (std::string campo; std::getline(partes, campo, '\t');) campos.push_back(campo);
        linhas.push_back(campos);
    }
    return linhas;
}

TEST(BolBancosTest, SlipsTheBanksPublished) {
    const auto linhas = LinhasPublicadas();
    // Must come before the loop: the index runs over the file's lines and is also used on
    // kPublicados, so a longer file would read past the table.
    ASSERT_EQ(linhas.size(), std::size(kPublicados)) << "the published slips are missing or changed";
    for (size_t i = 0; i < linhas.size(); ++i) {
        const PublicadoCase& c = kPublicados[i];
        SCOPED_TRACE(c.titulo.nome);
        // The columns are bank, inputs, typeable line and bar code. The count is asserted because
        // indexes 0 to 3 are read below.
        ASSERT_EQ(linhas[i].size(), 4u);
        ASSERT_EQ(linhas[i][0], c.banco);
        ASSERT_NE(linhas[i][1].find(c.vencimentoNoTexto), std::string::npos) << linhas[i][1];
        TBolTitulo t;
        Fill(t, c.titulo);
        // The expected values are not produced by this engine, so a mistake shared by the engine
        // and the kBancos literals can still show up here.
        const TBolCodBar codigo = t.CodigoBarra();
        EXPECT_EQ(codigo.LinhaDigitavel(), linhas[i][2]);
        EXPECT_EQ(codigo.Codigo, linhas[i][3]);
    }
}

}  // namespace
