/*
 * Builds a toolbar frame that applies the Enter rule to keystrokes, and offers two helpers that
 * set provider flags on a dataset's fields. SetFlagField touches just the fields it is given,
 * while SetFlagKey walks the whole dataset.
 */
#include "common/forms/C_Global_Form7.h"

#include <algorithm>

TCF_Global_Form7::TCF_Global_Form7() {
    SetCaption("<Inserir um Título>");
    SetKeyPreview(true);
    forms::TToolBarFrame::operator=(forms::CreateToolBarFrame(*this));
    Panel_Separator_1 = &ui::CreateControl<ui::TPanel>(*this, "Panel_Separator_1", this);
    Panel_Separator_1->SetAlign(ui::TAlign::alTop);
    Panel_Separator_1->SetHeight(5);
    Template_Separator1 = &forms::AddDivider(*this, *ToolBar1, "Template_Separator1");
    Template_Separator1->Style = ui::TToolButtonStyle::tbsSeparator;
    OnKeyPress = [this](ui::TObject* s, char32_t& k) { FormKeyPress(s, k); };
}

void TCF_Global_Form7::FormKeyPress(ui::TObject*, char32_t& Key) { forms::EnterKeyRule(*this, Key, false); }

void TCF_Global_Form7::SetFlagField(db::TDataSet& DataSet, const std::vector<std::string>& Field,
                                    db::TProviderFlags Flags) {
    for (const std::string& name : Field) {
        db::TField& f = DataSet.FieldByName(name);
        f.SetProviderFlags(Flags);
        f.SetRequired(false);
    }
}

// Key fields have their flags replaced, while the others lose just the pfInWhere bit: pfInUpdate |
// pfInWhere becomes pfInUpdate. An empty Keys therefore leaves no field in the WHERE, and a name
// that matches no field is passed over silently.
void TCF_Global_Form7::SetFlagKey(db::TDataSet& DataSet, const std::vector<std::string>& Keys) {
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        db::TField& f = DataSet.Fields()[i];
        if (std::find(Keys.begin(), Keys.end(), f.FieldName()) != Keys.end())
            f.SetProviderFlags(db::pfInUpdate | db::pfInWhere | db::pfInKey);
        else
            f.SetProviderFlags(f.ProviderFlags() & ~db::pfInWhere);
    }
}
