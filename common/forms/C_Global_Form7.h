#pragma once
// TCF_Global_Form7: the seventh-generation template frame, with the provider
// flags that steer the generated UPDATE and DELETE statements of a dataset.
#include <string>
#include <vector>

#include "common/forms/FormHelpers.h"
#include "platform/ui/Forms.h"

class TCF_Global_Form7 : public ui::TForm, public forms::TToolBarFrame {
public:
    TCF_Global_Form7();

    ui::TPanel* Panel_Separator_1 = nullptr;
    ui::TToolButton* Template_Separator1 = nullptr;

    virtual void FormKeyPress(ui::TObject* Sender, char32_t& Key);

    // Each named field gets exactly Flags and is no longer required.
    void SetFlagField(db::TDataSet& DataSet, const std::vector<std::string>& Field, db::TProviderFlags Flags);
    // The named fields become the key (in-update, in-where, in-key); every
    // other field leaves the WHERE. Names compared exactly.
    void SetFlagKey(db::TDataSet& DataSet, const std::vector<std::string>& Keys);
};
