/*
 * Lays out text for printing, looks up a head office, moves the focus and picks between two
 * values. The functions share no state and do not call one another. EmpresaMatriz alone needs the
 * database.
 */
#include "salesplug/RotinasVendas.h"

#include <vector>

#include "platform/db/Query.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"

std::string NomePlataformaWindows() { return "Windows NT"; }

std::string JustificaTexto(const std::string& Texto, int Largura) {
    // Widths count code points, not bytes, so a precomposed accented letter takes one place. A
    // negative Largura gives an empty text.
    std::u32string texto = rtl::ToUtf32(Texto);
    const int n = static_cast<int>(texto.size());
    if (n >= Largura) return rtl::FromUtf32(texto.substr(0, static_cast<size_t>(std::max(Largura, 0))));
    if (texto.find(U' ') == std::u32string::npos) return Texto;
    size_t p = 0;  // 0-based search position
    // With "a b c" and Largura 8 three blanks are due: two go after the blanks found, giving "a  b
    // c", and the third finds no gap ahead and lands before "c".
    for (int falta = Largura - n; falta > 0; --falta) {
        const size_t achado = p < texto.size() ? texto.substr(p, static_cast<size_t>(n)).find(U' ') : std::u32string::npos;
        if (achado != std::u32string::npos) {
            texto.insert(p + achado + 1, 1, U' ');
            p += achado + 2;  // just after the blank inserted
        } else {
            texto.insert(std::min(p, texto.size()), 1, U' ');
            p += 1;
        }
    }
    return rtl::FromUtf32(texto);
}

std::string JuntaLinhas(const std::string& Texto) {
    rtl::TStringList linhas;
    linhas.SetText(Texto);
    std::string junto;
    for (int i = 0; i < linhas.Count(); ++i) junto += rtl::Trim(linhas[i]) + " ";
    return rtl::Trim(junto);
}

int EmpresaMatriz(double CodigoEmpresa) {
    db::TQuery q;
    q.SetDatabaseName("data_base");
    q.SQL().Add(" select codigo_empresa from ( ");
    q.SQL().Add("                   select codigo_empresa ");
    q.SQL().Add("                     from KORVA_fis.filial ");
    q.SQL().Add("                    where codigo_empresa_filial = :codigo_empresa ");
    q.SQL().Add("      union all ");
    q.SQL().Add("                   select codigo_empresa ");
    q.SQL().Add("                     from KORVA_fis.empresa ");
    q.SQL().Add("                    where codigo_empresa = :codigo_empresa ");
    // Both halves can match; rownum keeps a single row of them.
    q.SQL().Add(" ) where rownum = 1 ");
    q.ParamByName("codigo_empresa").SetAsFloat(CodigoEmpresa);
    q.Open();
    return q.IsEmpty() ? 0 : q.FieldByName("codigo_empresa").AsInteger();
}

void FocaControle(ui::TWinControl& Controle) {
    std::vector<ui::TWinControl*> cadeia;
    for (ui::TWinControl* c = &Controle; c && !dynamic_cast<ui::TCustomForm*>(c); c = c->Parent()) cadeia.push_back(c);
    // Goes from the outermost parent inwards, since a page within a hidden page cannot take the
    // focus until the outer one is active. Controle comes last, so the focus ends there if it can
    // take it.
    for (auto it = cadeia.rbegin(); it != cadeia.rend(); ++it) {
        if (auto* pagina = dynamic_cast<ui::TTabSheet*>(*it); pagina && pagina->PageControl() &&
                                                               pagina->Parent() == pagina->PageControl())
            pagina->PageControl()->SetActivePage(pagina);
        if ((*it)->CanFocus()) (*it)->SetFocus();
    }
}

// Both values are computed before the call, unlike with ?:, so neither may rely on Condicao to be
// valid.
rtl::Variant IIfVariant(const rtl::Variant& Condicao, const rtl::Variant& SeVerdadeiro, const rtl::Variant& SeFalso) {
    return Condicao.AsBoolean() ? SeVerdadeiro : SeFalso;
}
