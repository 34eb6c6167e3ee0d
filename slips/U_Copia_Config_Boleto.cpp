/*
 * Asks for a destination bank and copies one bar-code type with its field rows to it through a
 * single PL/SQL block. Whoever opens the form must fill idTipoCodBarOrigem, since it is read here
 * but not set. Leaving the edit or picking a bank in the search just refreshes the name label;
 * B_OKClick checks the typed code again before it runs the copy, in a transaction of its own or
 * inside one that is already open.
 */
#include "slips/U_Copia_Config_Boleto.h"

#include <cstdlib>

#include "common/forms/C_PesquisaGlobal.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/db/Database.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace {

const char* const kAdvertencia = ".:: Advertência ::.";

// The origin type and its fields under new keys; the default mark stays behind.
const char* const kExecCopia =
    "BEGIN /*PRG #3564*/\n"
    "  INSERT INTO KORVA_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO, CODIGO_BARRA_PADRAO)\n"
    "  SELECT KORVA_FIN.SQ_TIPO_CODBAR.NEXTVAL, :Codigo_Banco_Destino, T.DESCRICAO, 0\n"
    "    FROM KORVA_FIN.TIPO_CODBAR T\n"
    "   WHERE T.ID_TIPO_CODBAR = :id_tipo_codbar_origem;\n"
    "  IF SQL%FOUND THEN\n"
    "    INSERT INTO KORVA_FIN.CONFIG_BOLETO (SEQUENCIAL_CONFIG_BOLETO, ID_TIPO_CODBAR, CODIGO_BANCO, ORDEM,\n"
    "           DESCRICAO, NOME_CAMPO, POSICAO, TAMANHO, TIPO)\n"
    "    SELECT KORVA_FIN.SQ_CONFIG_BOLETO.NEXTVAL, KORVA_FIN.SQ_TIPO_CODBAR.CURRVAL, :Codigo_Banco_Destino, C.ORDEM,\n"
    "           C.DESCRICAO, C.NOME_CAMPO, C.POSICAO, C.TAMANHO, C.TIPO\n"
    "      FROM KORVA_FIN.CONFIG_BOLETO C\n"
    "     WHERE C.ID_TIPO_CODBAR = :id_tipo_codbar_origem\n"
    "     ORDER BY C.TIPO, C.ORDEM;\n"
    "  END IF;\n"
    "END;";

}  // namespace

TF_Copia_Config_Boleto::TF_Copia_Config_Boleto() {
    SetCaption("Copiar Configuração do Boleto de um Banco para Outro");
    ui::CreateControl<ui::TLabel>(*this, "L_Origem", this).SetCaption("Banco Origem");
    L_BancoOrigem = &ui::CreateControl<ui::TLabel>(*this, "L_BancoOrigem", this);
    ui::CreateControl<ui::TLabel>(*this, "L_Tipo", this).SetCaption("Tipo de CodBar");
    L_TipoCodBarOrigem = &ui::CreateControl<ui::TLabel>(*this, "L_TipoCodBarOrigem", this);
    ui::CreateControl<ui::TLabel>(*this, "L_Destino", this).SetCaption("Banco Destino");
    edtBanco = &ui::CreateControl<ui::TEdit>(*this, "edtBanco", this);
    edtBanco->SetTabStop(true);
    B_PesquisaBanco = &ui::CreateControl<ui::TSpeedButton>(*this, "B_PesquisaBanco", this);
    L_NomeBancoDestino = &ui::CreateControl<ui::TLabel>(*this, "L_NomeBancoDestino", this);
    edtBanco->OnExit = [this](ui::TObject* s) { edtBancoExit(s); };
    edtBanco->OnKeyPress = [this](ui::TObject* s, char32_t& k) { edtBancoKeyPress(s, k); };
    edtBanco->OnKeyDown = [this](ui::TObject*, ui::Word& key, ui::TShiftState) {
        if (key == ui::VK_F3) B_PesquisaBanco->Click();
    };
    B_PesquisaBanco->OnClick = [this](ui::TObject* s) { B_PesquisaBancoClick(s); };
}

void TF_Copia_Config_Boleto::edtBancoKeyPress(ui::TObject*, char32_t& Key) {
    forms::DigitKeyRule(Key);
}

// Accepts one to nine digits and then looks the code up in the bank table, so "0012" is searched
// as 12. codigo stays as it was when the text is malformed, but already holds the number when the
// lookup finds no bank.
bool TF_Copia_Config_Boleto::BancoDestinoExiste(double& codigo) const {
    const std::string texto = rtl::Trim(edtBanco->Text());
    if (texto.empty() || texto.find_first_not_of("0123456789") != std::string::npos || texto.size() > 9) return false;
    codigo = std::atof(texto.c_str());
    return !BuscaValorCampo("KORVA_FIN.BANCO", "CODIGO_BANCO", "CODIGO_BANCO", "", rtl::Variant(codigo)).IsNull();
}

void TF_Copia_Config_Boleto::edtBancoExit(ui::TObject*) {
    double codigo = 0;
    const std::string texto = rtl::Trim(edtBanco->Text());
    std::string nome;
    // Text made of zeros alone leaves the name empty without a lookup. B_OKClick has no such
    // shortcut and does look the code up.
    if (!texto.empty() && texto.find_first_not_of("0") != std::string::npos && BancoDestinoExiste(codigo))
        nome = BuscaValorCampo("KORVA_FIN.BANCO", "NOME", "CODIGO_BANCO", "", rtl::Variant(codigo)).AsString();
    // An empty name is written too, so the label does not keep showing the previous bank.
    L_NomeBancoDestino->SetCaption(nome);
}

void TF_Copia_Config_Boleto::B_PesquisaBancoClick(ui::TObject*) {
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    p.Query->SQL().SetText(
        "SELECT /*PRG #3564*/ Nome \"Nome\", codigo_banco \"Código\" FROM KORVA_FIN.BANCO\n"
        " WHERE UPPER(Nome) LIKE :WordSearch ORDER BY Nome");
    // Column 2 is the bank code, while the name in column 1 is what the user searches by;
    // WordSearch is on because the SQL takes :WordSearch.
    p.ResultField = 2;
    p.WordSearch = true;
    const rtl::Variant codigo = p.Open();
    if (codigo.IsNull()) return;
    edtBanco->SetText(codigo.AsString());
    // OnExit belongs to leaving the edit, so after setting the text in code the label is refreshed
    // by a direct call.
    edtBancoExit(edtBanco);
}

void TF_Copia_Config_Boleto::B_OKClick(ui::TObject* Sender) {
    TFilter::B_OKClick(Sender);
    double destino = 0;
    if (!BancoDestinoExiste(destino)) {
        ui::MessageBox("Banco Destino informado (" + edtBanco->Text() + ") não encontrado !\nInforme um Banco válido!",
                       kAdvertencia, ui::MB_OK | ui::MB_ICONWARNING);
        // Abort raises EAbort, so nothing below runs and no copy is started for an unknown bank.
        rtl::Abort();
    }
    db::TQuery Q_ExecCopia("Q_ExecCopia");
    Q_ExecCopia.SetDatabaseName("Data_Base");
    // The field rows take CURRVAL, the key the first INSERT drew in the same session. When the
    // origin type does not exist, SQL%FOUND is false and the block ends without copying or raising
    // an error.
    Q_ExecCopia.SQL().SetText(kExecCopia);
    Q_ExecCopia.ParamByName("id_tipo_codbar_origem").SetValue(rtl::Variant(idTipoCodBarOrigem));
    Q_ExecCopia.ParamByName("Codigo_Banco_Destino").SetValue(rtl::Variant(destino));
    db::TDatabase& base = *Q_ExecCopia.Database();
    // A transaction the caller opened is neither committed nor rolled back here.
    const bool propria = !base.InTransaction();
    if (propria) base.StartTransaction();
    try {
        Q_ExecCopia.ExecSQL();
        if (propria) base.Commit();
    } catch (const rtl::EAbort&) {
        // EAbort is caught apart so that a silent cancel travels on without a message; the handler
        // below shows any other standard exception and ends it here.
        if (propria) base.Rollback();
        throw;
    } catch (const std::exception& e) {
        if (propria) base.Rollback();
        ui::MessageBox(std::string("Problemas ao Copiar Tipo. Processo Cancelado!\n\n") + e.what(), kAdvertencia,
                       ui::MB_OK | ui::MB_ICONWARNING);
    }
}
