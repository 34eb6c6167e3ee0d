// Collection bar codes (bills and taxes): the four typeable-line blocks with
// their check digits, the value and the due date a free field may hold; and
// the bills pages where they are typed as a bar code or as four blocks.
#include <vector>

#include "common/forms/EditorHelpers.h"
#include "common/routines/Rotinas.h"
#include "common/routines/U_RotinasGlobais.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_Interno.h"
#include "payables/U_Titulo_Pagar_Modalidade.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/ui/Dialogs.h"

namespace {

std::string Parte(const std::string& s, size_t posicao, size_t tamanho) {
    return posicao - 1 < s.size() ? s.substr(posicao - 1, tamanho) : std::string();
}

// Value identifiers 6 and 7 are checked modulo 10, the others modulo 11.
int ModuloArrecadacao(const std::string& codigo) {
    const std::string identificador = Parte(codigo, 3, 1);
    return identificador == "6" || identificador == "7" ? 10 : 11;
}

}  // namespace

rtl::TDateTime TF_Titulo_Pagar_Detalhe_Modalidade::VencimentoArrecadacao(const std::string& CodBarra,
                                                                         rtl::TDateTime Emissao) {
    // segment 6 carries eight more characters before its free field
    const std::string livre = Parte(CodBarra, Parte(CodBarra, 2, 1) == "6" ? 24 : 20, 25);
    rtl::TDateTime data = 0;
    if (livre.size() < 8 ||
        !rtl::TryStrToDate(livre.substr(6, 2) + "/" + livre.substr(4, 2) + "/" + livre.substr(0, 4), data))
        return 0;
    // a date before the title was emitted is no due date (the field holds something else)
    if (Emissao > 0 && Emissao > data) return 0;
    return data;
}

bool TF_Titulo_Pagar_Detalhe_Modalidade::DataVencimentoCodBarra(const std::string& CodBarra,
                                                                rtl::TDateTime Emissao) {
    return CodBarra.size() == 44 && VencimentoArrecadacao(CodBarra, Emissao) != 0;
}

void TF_Titulo_Pagar_Detalhe_Modalidade::DecodificaCodBarraArrecadacao(const std::string& CodBarra,
                                                                       TCodBarFEBRABAN& r,
                                                                       rtl::TDateTime Emissao) {
    r = TCodBarFEBRABAN{};
    if (CodBarra.size() > 44) {
        ui::MessageDlg("Atenção! Quantidade de dígitos do Código de Barra Incorreta!",
                       ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    }
    r.codigoBarra = CodBarra;
    std::string blocos[4] = {Parte(CodBarra, 1, 11), Parte(CodBarra, 12, 11), Parte(CodBarra, 23, 11),
                             Parte(CodBarra, 34, 11)};
    double valor = 0;
    r.Valor = rtl::TryStrToFloat(Parte(CodBarra, 5, 11), valor) ? valor / 100 : 0;
    r.DataVencimento = VencimentoArrecadacao(CodBarra, Emissao);
    const int modulo = ModuloArrecadacao(CodBarra);
    const std::string digito = Parte(CodBarra, 4, 1);
    const int informado = digito.size() == 1 && digito[0] >= '0' && digito[0] <= '9' ? digito[0] - '0' : 0;
    if (DigitoModulo(Parte(CodBarra, 1, 3) + Parte(CodBarra, 5, 40), modulo) != informado) {
        ui::MessageDlg("Atenção! Dígito Verificador não confere!", ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    }
    for (std::string& b : blocos) b += std::to_string(DigitoModulo(b, modulo));
    r.linhaDigitavelBloco1 = blocos[0];
    r.linhaDigitavelBloco2 = blocos[1];
    r.linhaDigitavelBloco3 = blocos[2];
    r.linhaDigitavelBloco4 = blocos[3];
}

// ------------------------------------------------------------------ bills pages

namespace {

// The bills page of each bank: its controls and clear buttons.
struct EntradaConta {
    int banco;
    bool cnab240;
    int subpagina;
    const char* codBar;
    const char* blocos[4];
    const char* tipoLayout;
    const char* vencimento;
    const char* valor;
    std::vector<const char*> limpaCodBar;
    const char* limpaBlocos;
    bool focoBloco1;  // Sofisa and Banrisul
};

const std::vector<EntradaConta>& EntradasConta() {
    static const std::vector<EntradaConta> e = {
        {237,
         true,
         4,
         "edtCodBarraBradescoCtaTriComCodigoBarra",
         {"edtLinDig1BradescoCtaTriComCodigoBarra", "edtLinDig2BradescoCtaTriComCodigoBarra",
          "edtLinDig3BradescoCtaTriComCodigoBarra", "edtLinDig4BradescoCtaTriComCodigoBarra"},
         "rgTipoLayoutBradescoCtaTriComCodigoBarra",
         "edtDataVencimentoCtaTriComCodigoBarra",
         "edtValorBradescoCtaTriComCodigoBarra",
         {"SpeedButton27"},
         "SpeedButton13",
         false},
        {33,
         false,
         4,
         "edtCodBarraSantanderCtaTriComCodigoBarra",
         {"edtLinDig1SantanderCtaTriComCodigoBarra", "edtLinDig2SantanderCtaTriComCodigoBarra",
          "edtLinDig3SantanderCtaTriComCodigoBarra", "edtLinDig4SantanderCtaTriComCodigoBarra"},
         "rgTipoLayoutSantanderCtaTriComCodigoBarra",
         "edtDataVencimentoSantanderCtaTriComCodigoBarra",
         "edtValorSantanderCtaTriComCodigoBarra",
         {"SpeedButton24"},
         "SpeedButton28",
         false},
        {756,
         false,
         2,
         "EdtCodBarraSicoobCtaTriComCodigoBarra",
         {"EdtLinDig1SicoobCtaTriComCodigoBarra", "EdtLinDig2SicoobCtaTriComCodigoBarra",
          "EdtLinDig3SicoobCtaTriComCodigoBarra", "EdtLinDig4SicoobCtaTriComCodigoBarra"},
         "RdGTipoLayoutTributosSicoob",
         "EdtDataVencimentoSicoobCtaTriComCodigoBarra",
         "EdtValorSicoobCtaTriComCodigoBarra",
         {},
         "SpeedButton32",
         false},
        {637,
         false,
         2,
         "EdtCodBarraSofisaCtaTriComCodigoBarra",
         {"EdtLinDig1SofisaCtaTriComCodigoBarra", "EdtLinDig2SofisaCtaTriComCodigoBarra",
          "EdtLinDig3SofisaCtaTriComCodigoBarra", "EdtLinDig4SofisaCtaTriComCodigoBarra"},
         "RdGTipoLayoutTributosSofisa",
         "EdtDataVencimentoSofisaCtaTriComCodigoBarra",
         "EdtValorSofisaCtaTriComCodigoBarra",
         {"SpeedButton30", "btnCodBarraSofisaCtaTriComCodigoBarra"},
         "btnSofisaCodBrrasLimpaLinhaDigitavel",
         true},
        {41,
         false,
         2,
         "EdtCodBarraBanrisulCtaTriComCodigoBarra",
         {"EdtLinDig1BanrisulCtaTriComCodigoBarra", "edtLinDig2BanrisulCtaTriComCodigoBarra",
          "edtLinDig3BanrisulCtaTriComCodigoBarra", "edtLinDig4BanrisulCtaTriComCodigoBarra"},
         "RdGTipoLayoutTributosBanrisul",
         "edtDataVencimentoBanrisulCtaTriComCodigoBarra",
         "edtValorBanrisulCtaTriComCodigoBarra",
         {"SpeedButton39"},
         "btnBanrisulCodBrrasLimpaLinhaDigitavel",
         true},
    };
    return e;
}

const char* const ColunasBloco[4] = {"LINHA_DIGITAVEL_BLOCO1", "LINHA_DIGITAVEL_BLOCO2",
                                     "LINHA_DIGITAVEL_BLOCO3", "LINHA_DIGITAVEL_BLOCO4"};

}  // namespace

void TF_Titulo_Pagar_Detalhe_Modalidade::CriaEntradasConta() {
    for (const EntradaConta& e : EntradasConta()) {
        PaginaBanco& p = PaginaDoBanco(e.banco, e.cnab240);
        ui::TWinControl* pai = p.Subpaginas[e.subpagina];
        PaginaBanco* pp = &p;
        p.FocoContaBloco1 = e.focoBloco1;
        p.CodBarConta = &ui::CreateControl<ui::TDBEdit>(*this, e.codBar, pai);
        p.CodBarConta->SetDataField("CODIGO_BARRA_BOLETO");
        p.CodBarConta->OnExit = [this, pp](ui::TObject*) { CodBarContaExit(*pp); };
        for (int i = 0; i < 4; ++i) {
            ui::TDBEdit* b = &ui::CreateControl<ui::TDBEdit>(*this, e.blocos[i], pai);
            b->SetDataField(ColunasBloco[i]);
            b->SetMaxLength(12);
            b->OnExit = [this, pp, b](ui::TObject*) { BlocoContaExit(*pp, *b); };
            p.BlocosConta[i] = b;
        }
        p.TipoLayoutConta = &ui::CreateControl<ui::TRadioGroup>(*this, e.tipoLayout, pai);
        p.TipoLayoutConta->SetCaption(" Tipo Lay-Out ");
        p.TipoLayoutConta->Items().Add("Código de Barra");
        p.TipoLayoutConta->Items().Add("Linha Digitável");
        p.TipoLayoutConta->SetItemIndex(0);
        p.TipoLayoutConta->OnClick = [this, pp](ui::TObject*) {
            AlternaCodBarraLinhaDigitavel(pp->TipoLayoutConta->ItemIndex() == 0 ? "B" : "L");
        };
        p.VencimentoConta = &ui::CreateControl<ui::TDBEdit>(*this, e.vencimento, pai);
        p.VencimentoConta->SetDataField("DATA_VENCIMENTO_BOLETO");
        p.ValorConta = &ui::CreateControl<ui::TDBEdit>(*this, e.valor, pai);
        p.ValorConta->SetDataField("VALOR");
        HabilitaEdicaoControle(*p.ValorConta, false);
        // the bar code's clear buttons clear its column too; the blocks' keep the focus where it is
        for (const char* nome : e.limpaCodBar)
            ui::CreateControl<ui::TSpeedButton>(*this, nome, pai).OnClick = [this, pp](ui::TObject*) {
                pp->CodBarConta->Clear();
                if (MainTable && modalidade::Editando(Linha()))
                    Linha().FieldByName("CODIGO_BARRA_BOLETO").Clear();
                modalidade::Foca(*pp->CodBarConta);
            };
        ui::CreateControl<ui::TSpeedButton>(*this, e.limpaBlocos, pai).OnClick = [this, pp](ui::TObject*) {
            for (ui::TDBEdit* b : pp->BlocosConta) b->Clear();
            if (MainTable && modalidade::Editando(Linha()))
                Linha().FieldByName("LINHA_DIGITAVEL_BOLETO").Clear();
        };
    }
}

rtl::TDateTime TF_Titulo_Pagar_Detalhe_Modalidade::EmissaoTitulo() const {
    if (!Pagina) return 0;
    try {
        const db::TField* f = Pagina->T().FindField("DATA_EMISSAO");
        return f && !f->IsNull() ? f->AsDateTime() : 0;
    } catch (const rtl::Exception&) {
        return 0;  // no title open
    }
}

TF_Titulo_Pagar_Detalhe_Modalidade::PaginaBanco* TF_Titulo_Pagar_Detalhe_Modalidade::PaginaConta() {
    if (!MainTable || !MainTable->Active()) return nullptr;
    const int banco = modalidade::Banco(Linha());
    for (PaginaBanco& p : Bancos)
        if (p.Banco == banco && p.CodBarConta && (banco != 237 || p.Cnab240)) return &p;
    return nullptr;
}

void TF_Titulo_Pagar_Detalhe_Modalidade::AlternaCodBarraLinhaDigitavel(const std::string& Modo) {
    PaginaBanco* p = PaginaConta();
    if (!p) return;
    const bool codBar = Modo == "B";
    HabilitaEdicaoControle(*p->CodBarConta, codBar);
    for (ui::TDBEdit* b : p->BlocosConta) HabilitaEdicaoControle(*b, !codBar);
    HabilitaEdicaoControle(
        *p->VencimentoConta,
        !DataVencimentoCodBarra(modalidade::Texto(Linha(), "CODIGO_BARRA_BOLETO"), EmissaoTitulo()));
    HabilitaEdicaoControle(*p->ValorConta, false);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::CodBarContaExit(PaginaBanco& p) {
    if (!MainTable) return;
    const std::string codigo = p.CodBarConta->Text();
    if (codigo.empty()) return;
    TCodBarFEBRABAN r;
    DecodificaCodBarraArrecadacao(codigo, r, EmissaoTitulo());
    db::TDataSet& d = Linha();
    forms::PoeEmEdicao(d);
    if (r.DataVencimento != 0) d.FieldByName("DATA_VENCIMENTO_BOLETO").SetAsDateTime(r.DataVencimento);
    const std::string blocos[4] = {r.linhaDigitavelBloco1, r.linhaDigitavelBloco2, r.linhaDigitavelBloco3,
                                   r.linhaDigitavelBloco4};
    for (int i = 0; i < 4; ++i) d.FieldByName(ColunasBloco[i]).SetAsString(blocos[i]);
    d.FieldByName("LINHA_DIGITAVEL_BOLETO").SetAsString(blocos[0] + blocos[1] + blocos[2] + blocos[3]);
    d.FieldByName("VALOR").SetAsFloat(r.Valor);
    if (p.Banco == 33) d.FieldByName("VALOR_DOCUMENTO").SetAsFloat(r.Valor);
    HabilitaEdicaoControle(*p.VencimentoConta, r.DataVencimento == 0);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::BlocoContaExit(PaginaBanco& p, ui::TDBEdit& Bloco) {
    if (!MainTable || p.TipoLayoutConta->ItemIndex() != 1) return;
    const std::string bloco = Bloco.Text();
    if (bloco.empty()) return;
    // A refusal keeps the focus on the block left, or sends it to the control
    // the page names (a focus asked for inside an exit moves there, unaborted).
    auto recusa = [&Bloco](const std::string& texto, ui::TMsgDlgType tipo, ui::TWinControl& foco) {
        ui::MessageDlg(texto, tipo, ui::mbOK);
        modalidade::Foca(foco);
        if (&foco == &Bloco) rtl::Abort();
    };
    if (bloco.size() != 12) {
        recusa("Atenção! O Bloco da Linha digitável deverá conter 12 dígitos. Por favor verifique.",
               ui::TMsgDlgType::mtWarning, Bloco);
    }
    const std::string primeiro = p.BlocosConta[0]->Text();
    if (primeiro.size() < 12) {
        recusa(
            "Atenção! O Bloco 1 deve ser preenchido antes de preencher os demais blocos. Por favor "
            "verifique.",
            ui::TMsgDlgType::mtWarning,
            p.FocoContaBloco1 ? static_cast<ui::TWinControl&>(*p.CodBarConta) : Bloco);
        return;
    }
    const char informado = bloco[11];
    if (informado < '0' || informado > '9' ||
        DigitoModulo(bloco.substr(0, 11), ModuloArrecadacao(primeiro)) != informado - '0') {
        recusa("Atenção! Dígito Verificardo não confere!", ui::TMsgDlgType::mtError,
               p.FocoContaBloco1 ? *p.BlocosConta[0] : Bloco);
        return;
    }
    std::string linha, codigo;
    for (ui::TDBEdit* b : p.BlocosConta) {
        linha += b->Text();
        codigo += b->Text().substr(0, 11);
    }
    if (linha.size() != 48) return;
    forms::PoeEmEdicao(Linha());
    Linha().FieldByName("CODIGO_BARRA_BOLETO").SetAsString(codigo);
    CodBarContaExit(p);
}
