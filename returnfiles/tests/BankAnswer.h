// The bank's answer to a CNAB 240 remittance: the file header marked as a
// return (and, for a bank that gives it, the return mode at 181), every A, J,
// N and O detail paid with the occurrence "00" (an A on its date, the file's
// when it has none, for its amount).
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace bank_answer {

inline std::vector<std::string> Cnab240ComoPago(const std::vector<std::string>& remessa, char modo = '\0') {
    std::vector<std::string> retorno = remessa;
    if (!retorno.empty() && retorno[0].size() == 240) {
        retorno[0].replace(142, 1, "2");
        if (modo) retorno[0][180] = modo;
    }
    for (std::string& line : retorno) {
        if (line.size() != 240 || line[7] != '3') continue;
        if (line[13] == 'A') {
            // A record without a date of its own is paid on the file's date.
            const std::string data = line.substr(93, 8) != "00000000" ? line.substr(93, 8) : retorno[0].substr(143, 8);
            line.replace(93, 8, data);  // where some banks echo the date paid
            line.replace(154, 8, data);
            line.replace(162, 15, line.substr(119, 15));
        }
        if (line[13] == 'A' || line[13] == 'J' || line[13] == 'N' || line[13] == 'O')
            line.replace(230, 10, "00        ");
    }
    return retorno;
}

// The answer to a PAGFOR remittance (500 positions): the header of a payments
// return (68 "2", 106 "1"), every detail paid ("BW") on its payment date.
inline std::vector<std::string> PagforComoPago(const std::vector<std::string>& remessa, char = '\0') {
    std::vector<std::string> retorno = remessa;
    for (size_t i = 0; i < retorno.size(); ++i) {
        std::string& line = retorno[i];
        if (line.size() != 500) continue;
        if (i == 0) {
            line[67] = '2';
            line[105] = '1';
        } else if (line[0] == '1') {
            line.replace(278, 10, "BW        ");
        }
    }
    return retorno;
}

// The answer to a Safra 400 remittance: the header marked as a return
// ("02RETORNO"), every detail paid with the occurrence "00" on its payment
// date for its amount: a bar-code payment ("COB", "CAB") as a kind "K" line,
// any other as a kind "L" line with the payee's bank, branch and account.
inline std::vector<std::string> SafraComoPago(const std::vector<std::string>& remessa, char = '\0') {
    std::vector<std::string> retorno = remessa;
    for (size_t i = 0; i < retorno.size(); ++i) {
        std::string& line = retorno[i];
        if (line.size() != 400) continue;
        if (i == 0) {
            line.replace(1, 8, "2RETORNO");
            continue;
        }
        if (line[0] != '1') continue;
        const std::string& r = remessa[i];
        // The payment date and amount of every kind of detail stand at 361-379;
        // a transfer has no due date (121-126 "000000").
        const std::string data = r.substr(360, 6), valor = r.substr(366, 13), modalidade = r.substr(139, 3);
        std::string ret(400, ' ');
        ret.replace(0, 107, r.substr(0, 107));  // marker, payment number, payee, title number
        ret.replace(108, 2, "00");
        ret.replace(120, 15, r.substr(47, 15));  // the transfer's number, read on "T" lines
        ret.replace(146, 6, r.substr(120, 6));
        ret.replace(152, 13, valor);
        ret.replace(295, 30, r.substr(263, 30));
        if (modalidade == "COB" || modalidade == "CAB") {
            ret[107] = 'K';
            ret.replace(357, 13, valor);
            ret.replace(370, 6, data);
        } else {
            ret[107] = 'L';
            ret.replace(217, 13, valor);
            ret.replace(246, 3, r.substr(142, 3));
            ret.replace(249, 7, r.substr(145, 7));
            ret.replace(259, 10, r.substr(155, 10));
            ret.replace(384, 6, data);
        }
        ret.replace(394, 6, r.substr(394, 6));
        line = ret;
    }
    return retorno;
}

// The answer to a Unibanco remittance (320 positions): the header marked as a
// return ("02RETORNO"), every type "2" detail
// answered by a type "2" record paid (status "52", no occurrence codes) on the
// batch's payment date, which stands as the due date too; a detail without
// the payee's branch and account (a boleto by its bar code) as a slip (kind
// "9"), any other as an account credit (kind "0"). The bank's records reach
// position 500.
inline std::vector<std::string> UnibancoComoPago(const std::vector<std::string>& remessa, char = '\0') {
    std::vector<std::string> retorno = remessa;
    if (!retorno.empty() && retorno[0].size() == 320) retorno[0].replace(1, 8, "2RETORNO");
    for (std::string& line : retorno) {
        if (line.size() != 320 || line[0] != '2') continue;
        const std::string r = line;
        const std::string chave = r.substr(67, 15), data = r.substr(88, 6);
        const bool boleto = r.substr(36, 14).find_first_not_of(' ') == std::string::npos;
        std::string ret(500, ' ');
        ret.replace(0, 12, r.substr(0, 12));  // the company's branch and account
        ret.replace(43, 4, r.substr(32, 4));
        ret[64] = boleto ? '9' : '0';
        ret.replace(65, 13, r.substr(54, 13));
        ret.replace(93, 12, r.substr(82, 12));  // the file's date, the payment date
        ret.replace(105, 30, r.substr(94, 30));
        ret.replace(252, 6, data);
        ret.replace(375, 2, "52");
        if (boleto) {
            ret.replace(230, 15, chave);
        } else {
            ret.replace(47, 4, r.substr(36, 4));
            ret.replace(51, 10, r.substr(40, 10));
            ret.replace(78, 15, chave);
            ret.replace(350, 6, data);
        }
        line = ret;
    }
    return retorno;
}

inline void Grava(const std::string& caminho, const std::vector<std::string>& linhas) {
    std::ofstream out(caminho, std::ios::binary);
    for (const auto& line : linhas) out << line << "\r\n";
}

}  // namespace bank_answer
