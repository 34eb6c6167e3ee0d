#include "returnfiles/U_ProcessarRetornoSantander.h"

#include "returnfiles/HostReturnScreen.h"

#include "returnfiles/Cnab240Return.h"

namespace {
Cnab240Member SantanderMember() {
    using T = Cnab240Segment::Total;
    auto segments = GenericCnab240Segments();
    Cnab240Segment& a = SegmentOf(segments, 'A');
    a.docAmount = {120, 134};
    Cnab240Segment& j = SegmentOf(segments, 'J');
    // Positions 1 to 3 are the bank number that opens the record.
    j.bank = {1, 3};
    j.docAmount = {100, 114};
    Cnab240Segment& o = SegmentOf(segments, 'O');
    o.bank = {1, 3};
    o.total = T::BankName;
    // Add segments only after the changes above: growing the list may move its elements and leave
    // a, j and o dangling. The values follow the member order of Cnab240Segment.
    segments.push_back({'I', {136, 155}, {33, 72}, {1, 3}, {}, {}, {}, {},
                        {113, 127}, {113, 127}, {128, 135}, {128, 135}, T::BankName, 0});
    // Both queries test for null separately because in SQL a null `retorno` is not "<> 'O'", and
    // items with no return yet would otherwise never be found.
    return {"Santander", Cnab240Kind::Santander, "033", ItemKey::Digits, J52Rule::BlankAt15And52, false,
            "select rownum, sequencial_titulo_pagar, id_titulo_pagar_modalidade \n"
            " from korva_fin.item_pagamento_eletronico \n"
            "where sequencial_item_pagamento = :sequencial \n"
            "   and (retorno <> 'O' or retorno is null) ",
            "select rownum, id_item_pagamento_transf \n"
            " from korva_fin.item_pagamento_transferencia \n"
            "where id_item_pagamento_transf = :sequencial \n"
            "   and (retorno <> 'O' or retorno is null) ",
            segments};
}
}  // namespace

void ProcessarRetornoSantander(ReturnScreen& tela) {
    static const Cnab240Member member = SantanderMember();
    ProcessarRetornoCnab240Member(tela, member);
}

void ProcessarRetornoSantander(hostscreens::TF_Processar_Retorno& tela) {
    ProcessarRetornoNaTela(tela, static_cast<ReturnRoutine>(&ProcessarRetornoSantander));
}
