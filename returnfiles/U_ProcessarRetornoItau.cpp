/*
 * Describes Itau's files to the shared CNAB 240 reader by taking the generic segments and moving
 * the fields of A, J, O and N that stand elsewhere.
 */
#include "returnfiles/U_ProcessarRetornoItau.h"

#include "returnfiles/HostReturnScreen.h"

#include "returnfiles/Cnab240Return.h"

namespace {
Cnab240Member ItauMember() {
    auto segments = GenericCnab240Segments();
    // A reference, so the change lands in the list that is returned; a copy would leave it with
    // the generic positions.
    Cnab240Segment& a = SegmentOf(segments, 'A');
    a.docAmount = {120, 134};
    Cnab240Segment& j = SegmentOf(segments, 'J');
    // Only the document amount moves; the paid amount keeps its generic place.
    j.docAmount = {100, 114};
    Cnab240Segment& o = SegmentOf(segments, 'O');
    o.item = {175, 194};
    o.name = {66, 95};
    o.accountBank = 341;
    o.docAmount = o.paidAmount = {122, 136};
    o.dueDate = {96, 103};
    o.payDate = {137, 144};
    // The tax segment's amounts stand where the remittance writes them: 14 digits each.
    Cnab240Segment& n = SegmentOf(segments, 'N');
    n.item = {196, 215};
    n.name = {166, 195};
    n.docAmount = {44, 57};
    n.paidAmount = {86, 99};
    // One date, at 100 to 107, serves as both due and payment date.
    n.dueDate = n.payDate = {100, 107};
    return {"Itau", Cnab240Kind::Itau, "341", ItemKey::Whole, J52Rule::Only52, false,
            ItemQuery("/*PRG# 7327*/"), TransferQuery("/*PRG# 7327*/"), segments};
}
}  // namespace

void ProcessarRetornoItau(ReturnScreen& tela) {
    static const Cnab240Member member = ItauMember();
    ProcessarRetornoCnab240Member(tela, member);
}

void ProcessarRetornoItau(hostscreens::TF_Processar_Retorno& tela) {
    ProcessarRetornoNaTela(tela, static_cast<ReturnRoutine>(&ProcessarRetornoItau));
}
