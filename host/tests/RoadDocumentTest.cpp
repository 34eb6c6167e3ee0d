// Every sanitary certificate and transit guide export through erphost on the
// demo's orders (the stand-alone ones on typed items), on the roads' day:
// each exits 0, prints its pages, and its PDF reads as its reviewed golden
// text. The session's company is erphost's; nothing else is set.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "host/tests/RoadHost.h"
#include "platform/print/tests/TestFiles.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"

using namespace erphost::testing_support;

namespace {

using RoadDocuments = RoadHost;

// A day as a token relative to `today`: {hoje}, {hoje+3}, {hoje-1}, with the
// form it was printed in after "|" when it is not dd/mm/yyyy.
std::string Token(rtl::TDateTime day, rtl::TDateTime today, const std::string& form = "") {
    const int n = static_cast<int>(std::lround(day - today));
    return "{hoje" + (n == 0 ? std::string() : (n > 0 ? "+" : "") + std::to_string(n)) +
           (form.empty() ? "" : "|" + form) + "}";
}

// The month of a printed name (1-12), 0 for a word that is none; "Mês",
// "mês" or "MÊS" in `form` after how it was written.
int Month(const std::string& word, std::string& form) {
    const std::string lower = rtl::LowerCase(word);
    for (int m = 1; m <= 12; ++m) {
        if (lower != rtl::FormatDateTime("mmmm", rtl::EncodeDate(2000, m, 1))) continue;
        form = word == lower ? "mês" : word == rtl::UpperCase(word) ? "MÊS" : "Mês";
        return m;
    }
    return 0;
}

// The year nearest to `today` for a day and month printed without one.
int NearestYear(int month, int day, rtl::TDateTime today) {
    int year, m, d;
    rtl::DecodeDate(today, year, m, d);
    int best = year;
    for (int y : {year - 1, year + 1}) {
        rtl::TDateTime a, b;
        if (rtl::TryEncodeDate(y, month, day, a) &&
            (!rtl::TryEncodeDate(best, month, day, b) || std::abs(a - today) < std::abs(b - today)))
            best = y;
    }
    return best;
}

// A print's text with its dates as tokens relative to the clock's day, so
// that a demo made on another day (its dates moved by the same days) reads
// the same: dd/mm/yyyy and dd/mm/yy, and the day, month name and year the
// prints lay in fields of their own (a year on a line of its own follows a
// day and month without one; a year the page cuts short keeps its first
// digits). Runs of blanks become two: the widths of names and numbers of
// another day move what follows them.
std::string TextOfTheDay(const std::string& text, rtl::TDateTime today) {
    static const std::regex date(
        R"((^|[^0-9])(\d{2})/(\d{2})/(\d{4}|\d{2})(?![0-9]))"
        R"(|(^|[^0-9])(\d{1,2})(\s+(?:de\s+)?)((?:[A-Za-z]|\xC3[\x80-\xBF])+)(?:(\s+(?:de\s+)?)(\d{2,4})(?![0-9]))?)"
        R"(|(^|[^0-9])(\d{4})(?![0-9]))");
    std::string out;
    int pendingYear = 0;  // of a day and month printed without one
    rtl::TDateTime pendingDay = 0;
    auto at = text.cbegin();
    std::smatch m;
    for (; std::regex_search(at, text.cend(), m, date,
                             at == text.cbegin() ? std::regex_constants::match_default
                                                 : std::regex_constants::match_prev_avail);) {
        out.append(at, m[0].first);
        at = m[0].second;
        rtl::TDateTime day;
        if (m[2].matched) {
            const int yy = std::stoi(m[4]);
            const bool shortYear = m[4].length() == 2;
            if (rtl::TryEncodeDate(shortYear ? 2000 + yy : yy, std::stoi(m[3]), std::stoi(m[2]), day)) {
                out += m[1].str() + Token(day, today, shortYear ? "dd/mm/aa" : "");
                continue;
            }
        } else if (m[6].matched) {
            std::string monthForm;
            const int month = Month(m[8], monthForm);
            const int d = std::stoi(m[6]);
            const std::string printed = m[10];
            int year = NearestYear(month, d, today);
            if (printed.size() == 4) year = std::stoi(printed);
            if (printed.size() == 2) year = 2000 + std::stoi(printed);
            const std::string full = std::to_string(year);
            if (month > 0 && rtl::TryEncodeDate(year, month, d, day) &&
                (printed.empty() || full.substr(printed.size() == 2 ? 2 : 0, printed.size()) == printed)) {
                out += m[5].str() + Token(day, today, "dia") + m[7].str() + Token(day, today, monthForm);
                if (printed.empty()) {
                    pendingYear = year;
                    pendingDay = day;
                } else {
                    out += m[9].str() +
                           Token(day, today, printed.size() == 4 ? "ano" : printed.size() == 2 ? "aa" : "ano3");
                }
                continue;
            }
            // a number and a word: what follows the word is read again
            out.append(m[0].first, m[8].second);
            at = m[8].second;
            continue;
        } else if (pendingYear > 0 && std::stoi(m[12]) == pendingYear) {
            out += m[11].str() + Token(pendingDay, today, "ano");
            pendingYear = 0;
            continue;
        }
        out += m[0].str();
    }
    out.append(at, text.cend());
    // the blanks
    std::string normal;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        static const std::regex blanks(" {2,}");
        line = std::regex_replace(rtl::Trim(line), blanks, "  ");
        normal += line + "\n";
    }
    return normal;
}

// The tokens of a golden text written back as dates of `today`, as a print
// of a demo made on that day shows them.
std::string DatesOfTheDay(const std::string& golden, rtl::TDateTime today) {
    static const std::regex token(R"(\{hoje([+-]\d+)?(?:\|([^}]*))?\})");
    std::string out;
    auto at = golden.cbegin();
    for (std::sregex_iterator it(golden.begin(), golden.end(), token), end; it != end; ++it) {
        const std::smatch& m = *it;
        out.append(at, m[0].first);
        at = m[0].second;
        const rtl::TDateTime day = today + (m[1].matched ? std::stoi(m[1]) : 0);
        const std::string form = m[2];
        const std::string year = rtl::FormatDateTime("yyyy", day);
        const std::string month = rtl::FormatDateTime("mmmm", day);
        out += form.empty()          ? rtl::FormatDateTime("dd/mm/yyyy", day)
               : form == "dd/mm/aa" ? rtl::FormatDateTime("dd/mm/yy", day)
               : form == "dia"      ? rtl::FormatDateTime("d", day)
               : form == "mês"      ? month
               : form == "MÊS"      ? rtl::UpperCase(month)
               : form == "Mês"      ? rtl::UpperCase(month.substr(0, 1)) + month.substr(1)
               : form == "ano"      ? year
               : form == "aa"       ? year.substr(2)
               : form == "ano3"     ? year.substr(0, 3)
                                    : m[0].str();
    }
    out.append(at, golden.cend());
    return out;
}

// The golden text of a print, under host/tests/golden/prints.
std::string GoldenPrint(const std::string& exportName) {
    return ReadFile(std::filesystem::path(KORVA_SOURCE_DIR) / "host/tests/golden/prints" / (exportName + ".txt"));
}

TEST_F(RoadDocuments, EveryCertificateAndGuidePrintsItsDemoOrders) {
    struct Caso {
        const char* exportName;
        const char* pedidos;  // nullptr: typed items
        int paginas;
    } casos[] = {
        {"ex_impressao_certificado_sanitario_resquino", "5901,5902,5903", 2},
        {"ex_impressao_certificado_sanitario_vastrupe", "5901,5902,5903", 1},
        {"ex_impressao_certificado_sanitario_vastrupe_dobrenta", "5901,5902,5903", 2},
        {"ex_impressao_certificado_sanitario_vastrupe_selvorim", "5901,5902,5903", 1},
        {"ex_ImpressaoCertificadoSanitarioVastrupeWelbrun", "5901,5902,5903", 1},
        {"ex_impressao_certificado_sanitario_corvedo", "5901,5902,5903", 1},
        {"ex_impressao_certificado_sanitario_belfrido", "5901,5902,5903", 1},
        {"ex_impressao_guia_transito_vastrupe", "5901,5902,5903", 1},
        {"ex_impressao_guia_transito_vastrupe_dobrenta", "5901,5902,5903", 2},
        {"ex_ImpressaoGuiaTransitoVastrupeWelbrun", "5901,5902,5903", 1},
        {"ex_impressao_guia_transito_fenwaro", "5901,5902,5903", 1},
        {"ex_impressao_certificado_sanitario_ostravel", "5901,5902,5903", 1},
        {"ex_impressao_certificado_sanitario_ostravelnorte", "5901,5902,5903", 3},
        {"ex_impressao_certificado_sanitario_morvenel", "5901,5902,5903", 3},
        {"ex_impressao_certificado_sanitario_avulso_morvenel", nullptr, 1},
        {"ex_impressao_guia_transito_ostravel", "5901,5902,5903", 1},
        {"ex_impressao_guia_transito_ostravelnorte", "5901,5902,5903", 2},
        {"ex_impressao_guia_transito_morvenelbeef", "5901,5902,5903", 3},
        {"ex_impressao_guia_transito_avulso_morvenel", nullptr, 1},
        {"ex_impressao_certificado_sanitario_keldrin", "5901,5902,5903", 2},
        {"ex_ImpressaoGuiaTransitoKeldrin", "5901,5902,5903", 2},
        {"ex_impressao_certificado_sanitario_tramonel", "5901,5902,5903", 2},
        {"ex_impressao_guia_transito_tramonel", "5901,5902,5903", 2},
        {"ex_impressao_certificado_sanitario_hadrolin", "5901,5902,5903", 2},
        {"ex_impressao_certificado_sanitario_zefrano_alimentos", "5901,5902,5903", 2},
        {"ex_impressao_guia_transito_hadrolin", "5901,5902,5903", 2},
        {"ex_ImpressaoGuiaTransitoVinquesa", "5901,5902,5903", 1},
        {"ex_impressao_guia_transito_resquino", "5901,5902,5903", 2},
        {"ex_impressao_guia_transito_welbrun", "5901,5902,5903", 2},
        {"ex_impressao_guia_transito_vinquesa_pemburo", "5901,5902,5903", 1},
        {"ex_impressao_guia_transito_dremalto", "5901,5902,5903", 2},
        {"ex_impressao_guia_transito_antrevo", "5901,5902,5903", 2},
        {"ex_impressao_guia_transito_antrevo_para", "5901,5902,5903", 1},
        {"ex_impressao_guia_transito_yostrela", "5901,5902,5903", 1},
        {"ex_impressao_certificado_sanitario_antrevo", "5901,5902,5903", 2},
        {"ex_impressao_certificado_sanitario_antrevo_para", "5901,5902,5903", 1},
        {"ex_impressao_certificado_sanitario_pirendo", "5901,5902,5903", 2},
        {"ex_impressao_guia_transito_zefrano_alimentos", "5901,5902,5903", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.exportName);
        // each document stamps the batches it prints anew
        Execute("UPDATE KORVA_PCP.LOTE_ENTRADA SET TIPO_DOCUMENTO = NULL, NUMERO_DOCUMENTO = NULL");
        std::vector<std::string> args = {"certificate", c.exportName};
        const std::string pdf = (dir / (std::string(c.exportName) + ".pdf")).string();
        args.insert(args.end(), {"--pdf", pdf});
        if (c.pedidos) args.insert(args.end(), {"--orders", c.pedidos, "--set", "edCertificado=4490"});
        else args.insert(args.end(), {"--item", "5901:100.5:4:CAIXA", "--item", "5902:80:3:CAIXA"});
        EXPECT_EQ(Erphost(args), 0) << err;
        int paginas = 0;
        for (size_t at = out.find("---- página "); at != std::string::npos; at = out.find("---- página ", at + 1))
            ++paginas;
        EXPECT_EQ(paginas, c.paginas) << out;
        EXPECT_NE(out.find("---- página 1\n"), std::string::npos);
        // what the pages say, from the PDF as it is printed
        const std::string text = print::testing::RunCommand("pdftotext -layout '" + pdf + "' -");
        EXPECT_FALSE(text.empty()) << pdf;
        // the day erphost printed on: the demo's, as the walk runs
        ExpectGolden(TextOfTheDay(text, demoDay), std::string("prints/") + c.exportName + ".txt");
    }
}

// A demo made on another day, its dates moved with it, prints the same
// golden text: each print's text written with the dates of that day (across
// a year's end, a leap day) reads back as the same tokens.
TEST(RoadDocumentsText, ThePrintsOfAnotherDayReadAsTheSameText) {
    const char* exports[] = {"ex_impressao_certificado_sanitario_resquino", "ex_impressao_certificado_sanitario_morvenel",
                             "ex_impressao_certificado_sanitario_tramonel", "ex_impressao_guia_transito_vinquesa_pemburo",
                             "ex_impressao_guia_transito_antrevo"};
    const rtl::TDateTime days[] = {rtl::EncodeDate(2026, 12, 18), rtl::EncodeDate(2026, 12, 31),
                                   rtl::EncodeDate(2027, 1, 1),   rtl::EncodeDate(2027, 6, 4),
                                   rtl::EncodeDate(2028, 2, 29),  rtl::EncodeDate(2029, 3, 1)};
    for (const char* e : exports) {
        SCOPED_TRACE(e);
        const std::string golden = GoldenPrint(e);
        ASSERT_NE(golden.find("{hoje"), std::string::npos) << "no date in the golden text of " << e;
        for (rtl::TDateTime day : days) {
            SCOPED_TRACE(rtl::FormatDateTime("dd/mm/yyyy", day));
            EXPECT_EQ(TextOfTheDay(DatesOfTheDay(golden, day), day), golden);
        }
    }
}

}  // namespace
