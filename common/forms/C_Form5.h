#pragma once
// TF_Single_Form5: the fifth-generation single window; memos keep Enter.
#include "common/forms/C_Global_Form5.h"
#include "common/forms/SingleFormBase.h"

class TF_Single_Form5 : public forms::TSingleFormOf<TF_Global_Form5> {
public:
    TF_Single_Form5() : TSingleFormOf({"Fechar a tela", "&Sair", false, true}) {}
};
