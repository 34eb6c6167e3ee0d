// The bank's answer to a CNAB 240 remittance: the file header marked as a
// return (and, for a bank that gives it, the return mode at 181), every A and
// J detail paid on its date (the file's when it has none) for its amount with
// the occurrence "00".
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
        if (line[13] == 'A' || line[13] == 'J') line.replace(230, 10, "00        ");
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

inline void Grava(const std::string& caminho, const std::vector<std::string>& linhas) {
    std::ofstream out(caminho, std::ios::binary);
    for (const auto& line : linhas) out << line << "\r\n";
}

}  // namespace bank_answer
