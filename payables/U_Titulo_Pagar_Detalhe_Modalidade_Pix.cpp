// Pix keys of the modality editor: the key field's limit per key type, what
// may be typed into a telephone or CPF/CNPJ key, and the check on leaving it.
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_Interno.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Dialogs.h"

using modalidade::Editando;
using modalidade::Texto;

namespace {

bool Digito(char32_t c) { return c >= U'0' && c <= U'9'; }

// The key-press rule on a key field: the field's text as the rule leaves it, the caret at its end.
void FiltraTecla(ui::TCustomEdit& chave, const std::string& tipo, char32_t& Key) {
    std::string texto = chave.Text();
    const std::string antes = texto;
    TF_Titulo_Pagar_Detalhe_Modalidade::FiltraChavePix(tipo, texto, Key);
    if (texto != antes) {
        chave.SetText(texto);
        chave.SetSelStart(static_cast<int>(texto.size()));
    }
}

}  // namespace

int TF_Titulo_Pagar_Detalhe_Modalidade::LimiteChavePix(const std::string& TipoChave) {
    if (TipoChave == "01" || TipoChave == "03") return 14;
    if (TipoChave == "02") return 77;
    return 40;
}

void TF_Titulo_Pagar_Detalhe_Modalidade::FiltraChavePix(const std::string& TipoChave, std::string& Texto,
                                                         char32_t& Key) {
    if (TipoChave != "01" && TipoChave != "03") return;
    if (!Digito(Key) && Key != U'\b') {
        Key = 0;
        return;
    }
    // a telephone key starts with the country code: the first digit typed lands after "+55"
    if (TipoChave == "01" && Texto.size() == 1 && Digito(static_cast<unsigned char>(Texto[0])))
        Texto = "+55" + Texto;
}

void TF_Titulo_Pagar_Detalhe_Modalidade::ValidaChavePix() {
    if (!MainTable) return;
    db::TDataSet& d = Linha();
    const std::string tipo = Texto(d, "TIPO_CHAVE");
    const std::string chave = Texto(d, "CHAVE_PIX");
    const bool vazia = rtl::Trim(chave).empty();
    auto recusa = [](const std::string& m) {
        ui::MessageDlg(m, ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    };
    if (tipo == "02" && !vazia && chave.find('@') == std::string::npos)
        recusa("O padrão do Tipo Chave E-mail está incorreto\r\nFavor verificar.");
    if (tipo == "03" && !vazia && chave.size() != 11 && chave.size() != 14)
        recusa("Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!\r\nFavor verificar.");
    const std::string maiuscula = rtl::UpperCase(chave);
    if (maiuscula != chave && Editando(d)) d.FieldByName("CHAVE_PIX").SetAsString(maiuscula);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::TipoChavePixChange(ui::TCustomEdit& Chave, const std::string& TipoChave,
                                                             bool Esvazia) {
    Chave.SetMaxLength(LimiteChavePix(TipoChave));
    if (Esvazia && MainTable && Editando(Linha())) Linha().FieldByName("CHAVE_PIX").Clear();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::DBM_chave_pixExit(ui::TObject*) { ValidaChavePix(); }

void TF_Titulo_Pagar_Detalhe_Modalidade::LigaChavesPix() {
    struct Par {
        const char* tipo;
        const char* chave;
        bool esvazia;  // Itaú empties the key on a new type
    };
    for (const Par& par : {Par{"cxTipoChave", "memoChave", true}, Par{"cxDBRG_tipo_chave_pix", "DBM_chave_pix", false}}) {
        auto* tipo = &C<ui::TDBRadioGroup>(par.tipo);
        auto* chave = &C<ui::TDBMemo>(par.chave);
        const bool esvazia = par.esvazia;
        // the group also clicks when a row is loaded: only the user's choice empties the key
        tipo->OnClick = [this, tipo, chave, esvazia](ui::TObject*) {
            TipoChavePixChange(*chave, tipo->Value(), esvazia && tipo->Focused());
        };
        chave->OnKeyPress = [tipo, chave](ui::TObject*, char32_t& Key) { FiltraTecla(*chave, tipo->Value(), Key); };
        chave->OnExit = [this](ui::TObject* s) { DBM_chave_pixExit(s); };
    }
    // Banrisul's key type is a plain group: its position is the type.
    static const char* const tipos[] = {"01", "02", "03", "04", "05"};
    auto tipoBanrisul = [this]() -> std::string {
        const int i = ckb_Banrisul_tipo_chave_pix->ItemIndex();
        return i >= 0 && i < 5 ? tipos[i] : "";
    };
    ui::TNotifyEvent escolhe = ckb_Banrisul_tipo_chave_pix->OnClick;
    ckb_Banrisul_tipo_chave_pix->OnClick = [this, tipoBanrisul, escolhe](ui::TObject* s) {
        if (escolhe) escolhe(s);
        ckb_Banrisul_tipo_chave_pixClick();
        TipoChavePixChange(*edt_Banrisul_chave_pix, tipoBanrisul(), false);
    };
    edt_Banrisul_chave_pix->OnKeyPress = [this, tipoBanrisul](ui::TObject*, char32_t& Key) {
        FiltraTecla(*edt_Banrisul_chave_pix, tipoBanrisul(), Key);
    };
    edt_Banrisul_chave_pix->OnExit = [this](ui::TObject* s) { DBM_chave_pixExit(s); };
    // Sofisa's key type is a data-aware group: its value is the type.
    ckb_Sofisa_tipo_chave_pix->OnClick = [this](ui::TObject*) {
        TipoChavePixChange(*edt_Sofisa_chave_pix, ckb_Sofisa_tipo_chave_pix->Value(), false);
    };
    edt_Sofisa_chave_pix->OnKeyPress = [this](ui::TObject*, char32_t& Key) {
        FiltraTecla(*edt_Sofisa_chave_pix, ckb_Sofisa_tipo_chave_pix->Value(), Key);
    };
    edt_Sofisa_chave_pix->OnExit = [this](ui::TObject* s) { DBM_chave_pixExit(s); };
}
